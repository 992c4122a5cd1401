// Builds and saves a workbook of 65,536 rows by 10 columns (5 numbers, 5
// texts of which about a fifth are distinct, a bold filled heading row, a
// percent column, column widths), and has the Perl writer of the same format
// write the same data in the same run for comparison.
//
// BENCH_XLS_OUT, when set, names a file that receives the workbook.

#include "bench_xls_workbook.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using xlsbench::Columns;
using xlsbench::Rows;
using xlsbench::buildAndSave;
using xlsbench::texts;

const char *PerlScript = R"(use strict;
use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]);
my $ws = $wb->add_worksheet();
my $head = $wb->add_format(bold => 1, bg_color => 27, pattern => 1);
my $pct = $wb->add_format(num_format => '0%');
for my $c (0..9) { $ws->set_column($c, $c, $c < 5 ? 12 : 19.3); $ws->write_string(0, $c, 'Column ' . ($c + 1), $head); }
for my $r (1..65535) {
  for my $c (0..4) { $ws->write_number($r, $c, $r * 10 + $c + 0.25, $c == 4 ? $pct : undef); }
  for my $c (0..4) { $ws->write_string($r, $c + 5, 'text ' . (($r * 5 + $c) % 65536)); }
}
$wb->close();
)";

// Seconds the Perl writer takes for the same data, or 0 when it fails.
double referenceSeconds()
{
    static double seconds = -1;
    if (seconds >= 0)
        return seconds;
    seconds = 0;
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("write.pl")));
    if (!script.open(QIODevice::WriteOnly) || script.write(PerlScript) < 0)
        return seconds;
    script.close();
    QElapsedTimer timer;
    timer.start();
    QProcess perl;
    perl.start(QStringLiteral("perl"), {script.fileName(), dir.filePath(QStringLiteral("ref.xls"))});
    if (perl.waitForFinished(600000) && perl.exitCode() == 0)
        seconds = timer.nsecsElapsed() / 1e9;
    return seconds;
}

void BM_XlsWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("bench.xls"));
    texts();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        buildAndSave(out);
        total += timer.nsecsElapsed() / 1e9;
    }
    const QString keep = qEnvironmentVariable("BENCH_XLS_OUT");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(out, keep);
    }
    state.SetItemsProcessed(state.iterations() * qint64(Rows) * Columns);
    state.counters["file_MB"] = double(QFile(out).size()) / (1024.0 * 1024.0);
    xlsbench::reportAgainstReference(state, total / double(state.iterations()), referenceSeconds());
}

}  // namespace

BENCHMARK(BM_XlsWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
