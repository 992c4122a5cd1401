// Listing one folder of 100,000 files as the chooser shows it (names, sizes,
// dates, types, sorted by name), against `ls -f` on the same folder.
// QV_BENCH_QUICK=1 shrinks the folder.

#include "allfiles_in_folderU.h"
#include "bench_files_common.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

struct Folder {
    QTemporaryDir dir;
    qint64 files = benchfiles::scaled(100000);
    Folder()
    {
        for (qint64 i = 0; i < files; ++i) {
            QFile file(dir.path() + QStringLiteral("/Text %1 of the corpus.txt").arg((i * 7919) % 1000003));
            file.open(QIODevice::WriteOnly);
        }
    }
};

}  // namespace

static void BM_ListFolder(benchmark::State &state)
{
    Folder folder;
    allfiles_in_folderU::TFileWideStringList list;
    double ours = 1e30;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        allfiles_in_folderU::ListFolder(folder.dir.path(), QStringLiteral("*.txt"), 7, list, false,
                                        allfiles_in_folderU::win_sort_nome);
        ours = std::min(ours, double(t.nsecsElapsed()) / 1e9);
        if (list.Count() != folder.files)
            state.SkipWithError("rows missing");
    }
    const double reference = benchfiles::timeShell(QStringLiteral("ls -f \"$1\" > /dev/null"), {folder.dir.path()});
    state.counters["vs_reference"] = ours / reference;
    state.SetItemsProcessed(state.iterations() * folder.files);
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
