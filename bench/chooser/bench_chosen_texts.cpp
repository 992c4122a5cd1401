// The chosen-texts model at corpus scale: storing 100,000 files in 1,000
// folders, removing duplicates over 200,000 entries, sorting 100,000 by
// name, and writing and reading the exchange file of 100,000 entries.
// QV_BENCH_QUICK=1 shrinks the data.

#include "bench_files_common.h"
#include "chosenfilesbaseU_new.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using chosenfilesbaseU_new::TQVFileDetails;

namespace {

// 1,000 folders of 100 small files each, made once.
struct Corpus {
    // The folder tree lives as long as this object, which is static (see corpus()), so it is
    // removed only when the program exits.
    QTemporaryDir dir;
    // Counts every file the constructor tried to write, whether or not its open succeeded;
    // BM_StoreFolders expects to store exactly this many.
    qint64 files = 0;
    Corpus()
    {
        const int folders = int(benchfiles::scaled(1000));
        for (int f = 0; f < folders; ++f) {
            const QString folder = dir.path() + QStringLiteral("/f%1").arg(f);
            QDir().mkpath(folder);
            for (int i = 0; i < 100; ++i) {
                QFile file(folder + QStringLiteral("/text%1.txt").arg(i));
                file.open(QIODevice::WriteOnly);
                file.write("a text of the corpus");
                ++files;
            }
        }
    }
};

// The function-local static builds the corpus on the first call only, and BM_StoreFolders makes
// that call before its timed loop, so building the files is never timed.
Corpus &corpus()
{
    static Corpus c;
    return c;
}

// A model of n entries in 1,000 folders, with varied names and sizes.
void fill(TQVFileDetails &m, qint64 n, qint64 distinct)
{
    for (qint64 i = 0; i < n; ++i) {
        // With distinct = n / 2, each k occurs twice: for n = 200,000, i = 5 and i = 100,005 both
        // give k = 5 and so the same name, size and folder.
        const qint64 k = i % distinct;
        Wdef::TChosenFile_BaseRec d;
        // k appears in the name itself, so different k always give different names, whatever the
        // first number works out to.
        d.short_name = QStringLiteral("Text_%1_%2.txt").arg(QString::number((k * 7919) % 100003),
                                                            QString::number(k));
        d.size = 1000 + (k * 31) % 5000;
        d.date = 40000.5;
        m.AddedAFile(d, QStringLiteral("/corpus/folder%1").arg(k % 1000));
    }
}

}  // namespace

static void BM_StoreFolders(benchmark::State &state)
{
    Corpus &c = corpus();
    for (auto _ : state) {
        TQVFileDetails m(false, 1);
        const qint64 added = m.AddedFolderContents(c.dir.path(), QStringLiteral("*.*"), true, false);
        // Marks the run as failed when the stored count differs from the number of files the
        // corpus created.
        if (added != c.files)
            state.SkipWithError("not every file was stored");
    }
    state.SetItemsProcessed(state.iterations() * c.files);
}
BENCHMARK(BM_StoreFolders)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_RemoveDuplicates(benchmark::State &state)
{
    const qint64 n = benchfiles::scaled(200000);
    for (auto _ : state) {
        // Building the model is excluded from the time, so only RemoveDuplicates is measured.
        state.PauseTiming();
        TQVFileDetails m(false, 1);
        fill(m, n, n / 2);
        state.ResumeTiming();
        m.RemoveDuplicates();
        // Exactly one entry per k must survive.
        if (m.FileCount() != n / 2)
            state.SkipWithError("duplicates left");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RemoveDuplicates)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SortByName(benchmark::State &state)
{
    const qint64 n = benchfiles::scaled(100000);
    for (auto _ : state) {
        state.PauseTiming();
        TQVFileDetails m(false, 1);
        fill(m, n, n);
        m.SetSortTo({chosenfilesbase_types::chosen_nome_arquivo, chosenfilesbase_types::chosen_caminho,
                     chosenfilesbase_types::chosen_caminho});
        // The sort keys are set while timing is paused, so only DoASort is measured.
        state.ResumeTiming();
        m.DoASort(true);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_WriteExchangeFile(benchmark::State &state)
{
    const qint64 n = benchfiles::scaled(100000);
    // One model is built outside the loop, and every iteration saves that same model again.
    TQVFileDetails m(false, 1);
    fill(m, n, n);
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!m.SavedToTempFile())
            state.SkipWithError("write failed");
        // Keeps the size from the last save for the bytes counter.
        bytes = QFileInfo(m.TempFilename()).size();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteExchangeFile)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ReadExchangeFile(benchmark::State &state)
{
    const qint64 n = benchfiles::scaled(100000);
    {
        TQVFileDetails m(false, 1);
        fill(m, n, n);
        m.SavedToTempFile();
    }
    TQVFileDetails back(false, 1);
    for (auto _ : state) {
        // The count must stay n on every iteration, so a load that added to the entries already
        // held would fail here.
        if (!back.LoadedFromTempFile() || back.FileCount() != n)
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * QFileInfo(back.TempFilename()).size());
}
BENCHMARK(BM_ReadExchangeFile)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
