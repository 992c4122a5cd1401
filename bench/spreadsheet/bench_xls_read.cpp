// Opens the 65,536 x 10 workbook of the writer's benchmark with the reader,
// and has python3-xlrd read the same file in the same run for comparison.

#include "bench_xls_workbook.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// Seconds python3-xlrd takes to open the file and touch every cell (the
// interpreter's start is timed apart and left out), or 0 when it fails.
double referenceSeconds(const QString &file)
{
    const QString script = QStringLiteral(
        "import sys, time\n"
        "t = time.perf_counter()\n"
        "import xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "n = sum(1 for r in range(s.nrows) for c in s.row(r))\n"
        "print(time.perf_counter() - t)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    if (!python.waitForFinished(600000) || python.exitCode() != 0)
        return 0;
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble();
}

// The counters of the benchmark: peak memory, the reference tool's
// seconds and our seconds per run over them.
void reportAgainstReference(benchmark::State &state, double oursSeconds, double referenceSeconds)
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["reference_s"] = referenceSeconds;
    state.counters["vs_reference"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0;
}

void BM_XlsRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.xls"));
    xlsbench::buildAndSave(file);
    double total = 0;
    qint64 cells = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        XLSFile::TXLSFile book;
        book.OpenFile(file);
        total += timer.nsecsElapsed() / 1e9;
        cells = book.Workbook()->Sheets()->GetSheet(0)->Cells()->Count();
    }
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
    reportAgainstReference(state, total / double(state.iterations()), referenceSeconds(file));
}

}  // namespace

BENCHMARK(BM_XlsRead)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
