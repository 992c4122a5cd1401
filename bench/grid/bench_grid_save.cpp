// Saving a list of 1,000,000 rows x 6 columns (one a key-word-in-context
// line) as text and as XML through the grid's one cell path, our side a
// whole process (grid_driver, start-up included). Reports rows per second,
// bytes written per second, the peak memory of the saving process, and for
// text vs_reference: our time / the time python's csv module takes to
// write the same tab-separated rows, as a whole process too, and to sync
// the file to the disk as our save does (the two take turns, the medians
// compared: bench_peer.h).
//
// QV_BENCH_QUICK=1 saves 100,000 rows.

#include "bench_peer.h"
#include "bench_quick.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

int Rows() { return BenchQuick() ? 100000 : 1000000; }

// python's csv module writing the rows of grid_driver's text list (six
// tab-ended cells, CR LF) in the same 8-bit code page.
const char *PythonCsv = R"(import csv, sys
rows = int(sys.argv[2])
with open(sys.argv[1], "w", newline="", encoding="cp1252") as f:
    w = csv.writer(f, delimiter="\t", lineterminator="\r\n")
    for i in range(1, rows + 1):
        w.writerow((i, "word%d" % i, i * 7 % 100000,
                    "the left context of line %d runs on before the KEY word and after it" % i,
                    "text%d.txt" % (i % 500), i, ""))
)";

void BM_GridSave(benchmark::State &state)
{
    const bool xml = state.range(0) == 1;
    const int rows = Rows();
    QTemporaryDir dir;
    const QString file = dir.filePath(xml ? QStringLiteral("list.xml") : QStringLiteral("list.txt"));
    const QStringList ours = {benchpeer::ourProgram(QStringLiteral("grid_driver")),
                              xml ? QStringLiteral("xml") : QStringLiteral("text"), QString::number(rows), file};
    if (!xml) {
        const QString peerFile = dir.filePath(QStringLiteral("csv.txt"));
        const QStringList python = {QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                                    QString::fromLatin1(PythonCsv), peerFile, QString::number(rows)};
        benchpeer::takeTurns(state, [&] { return benchpeer::runProcess(ours); },
                             [&] { return benchpeer::runThenSync(python, {peerFile}); },
                             "python3's csv module failed");
    } else {
        // No peer: ours alone, its median as where it takes turns.
        std::vector<double> seconds, peaks;
        for (auto _ : state) {
            const benchpeer::TRun run = benchpeer::runProcess(ours);
            if (!run.ok) {
                state.SkipWithError("our side failed");
                return;
            }
            state.SetIterationTime(run.seconds);
            seconds.push_back(run.seconds);
            peaks.push_back(run.peakMB);
        }
        state.counters["ours_s"] = benchpeer::median(seconds);
        state.counters["peak_MB"] = benchpeer::median(peaks);
    }
    const qint64 bytes = QFileInfo(file).size() + (xml ? QFileInfo(dir.filePath(QStringLiteral("list.htm"))).size() : 0);
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace

// 0: text, 1: XML (with its browser page).
BENCHMARK(BM_GridSave)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_GridSave)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

BENCHMARK_MAIN();
