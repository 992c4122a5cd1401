// Reading a user tag file of 50,000 tags (25,000 opening and closing pairs)
// with the pairing of opening and closing tags.

#include "myTagSwapLists.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Set by main before the benchmarks run: the path of the tag file written there, and its size on
// disk with the two-byte mark.
QString tagFile;
qint64 tagFileBytes = 0;

void BM_ReadTagFileWithPairing(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh list per iteration, so that each read starts from an empty list and is counted
        // in full.
        myTagSwapLists::TTagsToKeepList list(0, 0x0409, 1252);
        // Each pair is written as two lines in a row, so 25,000 pairs give 50,000 tags, and tag 0
        // (the opening <tag0 …>) pairs with tag 1 (its closing </tag0>).
        if (!list.ReadFromUserSpecifiedFile(tagFile) || list.Count() != 50000 ||
            list.GetPartner(0) != 1) {
            state.SkipWithError("tag file not read and paired");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 50000);
    state.SetBytesProcessed(state.iterations() * tagFileBytes);
}
BENCHMARK(BM_ReadTagFileWithPairing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    setenv("XDG_RUNTIME_DIR", qPrintable(dir.path()), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QString text;
    // Each i adds an opening and a closing line ended by CR LF, for instance <tag0 /description
    // "d0"> and </tag0>.
    for (int i = 0; i < 25000; ++i)
        text += QStringLiteral("<tag%1 /description \"d%1\">\r\n</tag%1>\r\n").arg(i);
    tagFile = dir.path() + QStringLiteral("/tags.txt");
    QFile f(tagFile);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    // The bytes FF FE mark UTF-16 little-endian; the text's code units follow at two bytes each.
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    f.close();
    tagFileBytes = f.size();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
