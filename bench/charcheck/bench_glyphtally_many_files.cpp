// Counting many small texts one after the other, as a folder count does:
// 250 files of 1 MB (UTF-8 without a signature, mostly ASCII) read by one
// analyser, the shown text of each taken over as the form takes it.
// One iteration is one file, so the CPU time shown is the CPU per file; the
// files are in the page cache after the first pass.

#include "glyph_counter.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int FileCount = 250;
constexpr qint64 FileBytes = qint64(1) << 20;

struct Files {
    QTemporaryDir dir;
    QStringList names;

    Files()
    {
        const QByteArray line = QStringLiteral(
            "The quick brown fox jumps over the lazy dog; caf\u00E9, na\u00EFve.\r\n").toUtf8();
        QByteArray text;
        while (text.size() < FileBytes)
            text += line;
        text.truncate(FileBytes - line.size());
        text += line;
        for (int i = 0; i < FileCount; ++i) {
            names << dir.filePath(QStringLiteral("text%1.txt").arg(i));
            QFile f(names.last());
            f.open(QIODevice::WriteOnly);
            f.write(text);
        }
    }
};

void BM_CountManyFiles(benchmark::State &state)
{
    static Files files;
    auto counts = std::make_unique<glyph_counter::TCodeCounts>();
    glyph_counter::TTextAnalyser analyser;
    QString lastText;
    int next = 0;
    for (auto _ : state) {
        QFile f(files.names[next]);
        next = (next + 1) % FileCount;
        f.open(QIODevice::ReadOnly);
        analyser.Analyse([&f](char *b, qint64 n) { return f.read(b, n); }, {}, *counts);
        analyser.TakeShown(lastText);
        benchmark::DoNotOptimize(lastText.size());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

}  // namespace

BENCHMARK(BM_CountManyFiles)->Unit(benchmark::kMicrosecond)->Iterations(4 * FileCount);

BENCHMARK_MAIN();
