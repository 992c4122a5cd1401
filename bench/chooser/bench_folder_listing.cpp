// Listing one folder of 100,000 files as the chooser shows it (names, sizes,
// dates, types, sorted by name), against `ls -l` on the same folder, which
// also reads each file's size and time and sorts by name: both whole
// processes (ours is folder_listing_driver), taking turns (bench_peer.h).
// QV_BENCH_QUICK=1 shrinks the folder.

#include "bench_files_common.h"
#include "bench_peer.h"

#include <QFile>
#include <QTemporaryDir>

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
    const QStringList ours = {benchpeer::ourProgram(QStringLiteral("folder_listing_driver")), folder.dir.path(),
                              QString::number(folder.files)};
    auto ls = [&] { return benchpeer::runShell(QStringLiteral("ls -l --full-time \"$1\""), {folder.dir.path()}); };
    benchpeer::takeTurns(state, [&] { return benchpeer::runProcess(ours); }, ls, "ls failed");
    state.SetItemsProcessed(state.iterations() * folder.files);
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
