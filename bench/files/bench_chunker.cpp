// Splitting 1 GB into chunk files and restoring it, against split and cat
// over the same file with the same chunk size; as ours checks the data with
// its checksums, the peer takes a checksum (cksum, a CRC) of the source
// before splitting and of the restored file after joining. Both are whole
// processes (ours is files_driver) and take turns (bench_peer.h). Neither
// side waits for its files to reach the disk: the chunker writes its
// chunks and restored file without syncing here, as split and cat do.

#include "bench_files_common.h"
#include "bench_peer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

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
    const QStringList ours = {benchpeer::ourProgram(QStringLiteral("files_driver")), QStringLiteral("chunk"),
                              source, dir.path() + QStringLiteral("/chunks"), dir.path() + QStringLiteral("/out"),
                              QString::number(chunkSize)};
    auto splitAndCat = [&] {
        return benchpeer::runShell(
            QStringLiteral("cksum \"$1/source.bin\" && split -b \"$2\" \"$1/source.bin\" \"$1/chunks/x\" && "
                           "cat \"$1\"/chunks/x* > \"$1/out/restored.bin\" && cksum \"$1/out/restored.bin\" && "
                           "rm -f \"$1\"/chunks/x* \"$1/out/restored.bin\""),
            {dir.path(), QString::number(chunkSize)});
    };
    benchpeer::takeTurns(state, [&] { return benchpeer::runProcess(ours); }, splitAndCat,
                         "split, cat or cksum failed");
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_SplitAndRestore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
