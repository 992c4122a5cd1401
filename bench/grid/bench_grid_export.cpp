// Exporting a list of 1,000,000 rows x 6 columns to a spreadsheet workbook
// through the grid, against an outside writer of the format (the Perl
// module Spreadsheet::WriteExcel) writing the same workbook: the same
// sheets of 65,532 rows, heading rows, cells and formats. Both are whole
// processes (ours is grid_driver) and both files are synced to the disk,
// as our save does; the two take turns and their medians are compared
// (bench_peer.h). Reports rows per second, the peak memory of each
// process, and vs_reference: our seconds / the outside writer's seconds.
//
// Targets: under 3 s and under 400 MB peak. QV_BENCH_QUICK=1 exports
// 100,000 rows.

#include "bench_peer.h"
#include "bench_quick.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

int Rows() { return BenchQuick() ? 100000 : 1000000; }

// grid_driver's workbook written by the Perl writer: per band of rows a sheet
// with the title row, the heading row and the cells
// (perl - <file> <rows>).
const char *PerlWorkbook = R"(use strict;
use Spreadsheet::WriteExcel;
my ($file, $rows) = @ARGV;
my ($per, $cols) = (65532, 6);
my $distinct = int($rows * 3 / 5) || 1;
my $wb = Spreadsheet::WriteExcel->new($file);
my $head = $wb->add_format(bold => 1, pattern => 1);
my $left = $wb->add_format(align => 'left');
my $bands = int(($rows - 1) / $per) + 1;
for my $b (0 .. $bands - 1) {
  my $ws = $wb->add_worksheet($b == 0 ? 'wordlist' : "wordlist $b continued");
  $ws->write_string(0, 0, 'wordlist');
  for my $c (0 .. $cols - 1) { $ws->set_column($c, $c, 13); $ws->write_string(2, $c, "Column $c", $head); }
  my $first = $b * $per + 1;
  my $last = $first + $per - 1;
  $last = $rows if $last > $rows;
  for my $r ($first .. $last) {
    my $y = 3 + $r - $first;
    $ws->write_string($y, 0, "$r", $left);
    $ws->write_number($y, 1, $r * 0.5);
    $ws->write_number($y, 2, ($r % 977) * 1.25);
    for my $c (3 .. 5) {
      $ws->write_string($y, $c, 'word ' . ((($r * 3 + $c) * 2654435761) % 4294967296 % $distinct), $left);
    }
  }
}
$wb->close();
)";

void BM_GridExport(benchmark::State &state)
{
    const int rows = Rows();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.xls"));
    const QString peerFile = dir.filePath(QStringLiteral("perl.xls"));
    QFile script(dir.filePath(QStringLiteral("workbook.pl")));
    if (!script.open(QIODevice::WriteOnly) || script.write(PerlWorkbook) < 0) {
        state.SkipWithError("the Perl script could not be written");
        return;
    }
    script.close();
    const QStringList ours = {benchpeer::ourProgram(QStringLiteral("grid_driver")), QStringLiteral("xls"),
                              QString::number(rows), file};
    const QStringList perl = {QStringLiteral("/usr/bin/perl"), script.fileName(), peerFile, QString::number(rows)};
    benchpeer::takeTurns(state, [&] { return benchpeer::runProcess(ours); },
                         [&] { return benchpeer::runThenSync(perl, {peerFile}); },
                         "the Perl writer failed; install it with: apt-get install libspreadsheet-writeexcel-perl");
    const double reference = state.counters["reference_s"];
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
    state.counters["reference_rows_per_second"] = reference > 0 ? rows / reference : 0;
}

}  // namespace

BENCHMARK(BM_GridExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK_MAIN();
