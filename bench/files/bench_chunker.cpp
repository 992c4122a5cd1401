// Splitting 1 GB into chunk files and restoring it, against split and cat
// over the same file with the same chunk size.

#include "Mykpsmall.h"
#include "bench_files_common.h"
#include "file_chunker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

static void BM_SplitAndRestore(benchmark::State &state)
{
    QTemporaryDir dir;
    const qint64 size = benchfiles::scaled(qint64(1) << 30);
    const int chunkSize = 100'000'000;
    const QString source = dir.path() + QStringLiteral("/source.bin");
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        std::vector<quint32> block(1 << 20);
        QRandomGenerator gen(1);
        for (qint64 done = 0; done < size; done += qint64(block.size()) * 4) {
            gen.fillRange(block.data(), qsizetype(block.size()));
            f.write(reinterpret_cast<const char *>(block.data()),
                    std::min<qint64>(qint64(block.size()) * 4, size - done));
        }
    }
    QDir().mkpath(dir.path() + QStringLiteral("/chunks"));
    QDir().mkpath(dir.path() + QStringLiteral("/out"));
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrYes); };

    // Ours and the reference take turns, so both meet the same state of the
    // disk cache, and the best run of each is compared (the page cache's
    // write-back makes single runs noisy). The chunks are deleted by the
    // caller, as rm does for split: DeleteAfterRestore would also wait for
    // the restored file to reach the disk before deleting them.
    double ours = 1e30, reference = 1e30;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        file_chunker::TFileChunker maker;
        maker.Sourcename = source;
        maker.ChunkSize = chunkSize;
        maker.DirCreating = dir.path() + QStringLiteral("/chunks");
        const int k = maker.MakeChunkFiles();
        file_chunker::TFileChunker restorer;
        restorer.Sourcename = maker.FirstFileInSet;
        restorer.DirRestoring = dir.path() + QStringLiteral("/out");
        const bool restored = restorer.RestoreAllChunks();
        const bool sizeOk = QFileInfo(restorer.RestoredName).size() == size;
        for (const QString &name : restorer.ChunkerFilenames())
            QFile::remove(name);
        QFile::remove(restorer.RestoredName);
        ours = std::min(ours, double(t.nsecsElapsed()) / 1e9);
        if (!restored || !sizeOk || k < 1)
            state.SkipWithError("round trip failed");
        state.PauseTiming();
        reference = std::min(reference, benchfiles::timeShell(
            QStringLiteral("split -b \"$2\" \"$1/source.bin\" \"$1/chunks/x\" && "
                           "cat \"$1\"/chunks/x* > \"$1/out/restored.bin\" && "
                           "rm -f \"$1\"/chunks/x* \"$1/out/restored.bin\""),
            {dir.path(), QString::number(chunkSize)}, 1));
        state.ResumeTiming();
    }
    Mykpsmall::MsgDlgHook = nullptr;
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["vs_reference"] = ours / reference;
}
BENCHMARK(BM_SplitAndRestore)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
