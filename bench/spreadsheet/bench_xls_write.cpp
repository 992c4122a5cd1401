// Writing workbooks, whole process against whole process: our driver
// program (xls_write_driver, beside this benchmark) and a Perl script using
// the Perl writer of the same format write the same data, in runs that take
// turns, as many of each. Our writer syncs the workbook to the disk when
// it saves; the Perl writer's workbook is synced too (bench_peer.h's
// runThenSync). Each run is timed from start to exit, and the
// peak memory of each process is taken from the kernel when it ends
// (wait4), so neither the benchmark's own memory nor the other writer's
// counts; the counters are the medians.
//
// Cases: 65,536 rows x 10 columns on one sheet; 1,000,000 rows x 6 columns
// over 16 sheets. QV_BENCH_QUICK=1 shrinks both and runs fewer turns.
// BENCH_XLS_OUT, when set, names a folder that receives our workbooks.
//
// Counters: ours_s and reference_s (median seconds), vs_reference (ours /
// the Perl writer's), peak_MB and reference_peak_MB (median peak resident
// memory), file_MB (our workbook).

#include "bench_peer.h"
#include "bench_quick.h"
#include "bench_xls_perl.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


namespace {

const char *PerlMillion = R"(use strict;
use Spreadsheet::WriteExcel;
my ($file, $rows) = @ARGV;
my $wb = Spreadsheet::WriteExcel->new($file);
my $per = int(($rows + 15) / 16);
my $distinct = int($rows * 3 / 5) || 1;
my @ws = map { $wb->add_worksheet() } 1..16;
for my $r (0..$rows - 1) {
  my $ws = $ws[int($r / $per)];
  my $row = $r % $per;
  $ws->write_number($row, 0, $r + 1);
  $ws->write_number($row, 1, $r * 0.5);
  $ws->write_number($row, 2, $r % 977 * 1.25);
  for my $c (0..2) { $ws->write_string($row, $c + 3, 'word ' . (((($r * 3 + $c) * 2654435761) % 4294967296) % $distinct)); }
}
$wb->close();
)";

void writeCase(benchmark::State &state, const QString &name, int rows, qint64 cells,
               const char *script)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(name + QStringLiteral(".xls"));
    QFile perlScript(dir.filePath(name + QStringLiteral(".pl")));
    if (!perlScript.open(QIODevice::WriteOnly) || perlScript.write(script) < 0) {
        state.SkipWithError("the Perl script could not be written");
        return;
    }
    perlScript.close();
    const QStringList ours = {benchpeer::ourProgram(QStringLiteral("xls_write_driver")),
                              name, QString::number(rows), out};
    const QString reference = dir.filePath(QStringLiteral("ref.xls"));
    const QStringList perl = {QStringLiteral("/usr/bin/perl"), perlScript.fileName(), reference,
                              QString::number(rows)};
    benchpeer::takeTurns(state, [&] { return benchpeer::runProcess(ours); },
                         [&] { return benchpeer::runThenSync(perl, {reference}); },
                         "the Perl writer failed; install it with: apt-get install libspreadsheet-writeexcel-perl");
    const QString keep = qEnvironmentVariable("BENCH_XLS_OUT");
    if (!keep.isEmpty()) {
        const QString target = QDir(keep).filePath(name + QStringLiteral(".xls"));
        QFile::remove(target);
        QFile::copy(out, target);
    }
    state.SetItemsProcessed(state.iterations() * cells);
    state.counters["file_MB"] = double(QFileInfo(out).size()) / (1024.0 * 1024.0);
}

void BM_XlsWriteGrid(benchmark::State &state)
{
    const int rows = BenchQuick() ? 8192 : 65536;
    writeCase(state, QStringLiteral("grid"), rows, qint64(rows) * 10, xlsbench::PerlGrid);
}

void BM_XlsWriteMillion(benchmark::State &state)
{
    const int rows = BenchQuick() ? 100000 : 1000000;
    writeCase(state, QStringLiteral("million"), rows, qint64(rows) * 6, PerlMillion);
}

}  // namespace

BENCHMARK(BM_XlsWriteGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchQuick() ? 3 : 5);
BENCHMARK(BM_XlsWriteMillion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchQuick() ? 1 : 3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
