// Exporting a list of 1,000,000 rows x 6 columns to a spreadsheet workbook
// through the grid, against an outside writer of the format (the Perl
// module Spreadsheet::WriteExcel) writing the same workbook: the same
// sheets of 65,532 rows, heading rows, cells and formats. The two take
// turns and their medians are compared (bench_peer.h). Reports rows per
// second, the peak memory of the process after the export, and
// vs_reference: our seconds / the outside writer's seconds.
//
// Targets: under 3 s and under 400 MB peak. QV_BENCH_QUICK=1 exports
// 100,000 rows.

#include "MultiPurposeDrawgridU.h"
#include "Mykpsmall.h"
#include "Savasdlg.h"

#include "bench_grid_owner.h"
#include "bench_gui_main.h"
#include "bench_peer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

int Rows() { return BenchQuick() ? 100000 : 1000000; }
constexpr int Columns = 6;

// The cells of the list, shaped like the writer's own million-row
// benchmark: a row number, two numbers and three words of which about a
// fifth are distinct.
// The texts are made as a list's owner hands them over, by joining the
// parts (no format string parsed per cell).
QString TextOf(int row, int col, quint32 distinct)
{
    static const QString word = QStringLiteral("word ");
    return word + QString::number(quint32(row * 3 + col) * 2654435761u % distinct);
}
quint32 DistinctWords(int rows) { return quint32(std::max(1, rows * 3 / 5)); }
double NumberOf(int row, int col) { return col == 1 ? row * 0.5 : row % 977 * 1.25; }

// The same workbook written by the Perl writer: per band of rows a sheet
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
    const quint32 distinct = DistinctWords(rows);
    QTemporaryDir dir;
    TMultiOutputGrid grid;
    const TGrid_header_array headers = BenchHeadings(Columns, [](int c, grid_head_type32 &h) {
        h.width_px = 90;
        h.alignment = al_left;
        h.numeric = c == 1 || c == 2;
    });
    AttachBenchOwner(grid, headers, false, [distinct](int col, int row, drawgrid_data_rec &d) {
        if (col == 1 || col == 2) {
            d.cell_kind = ck_number;
            d.value = NumberOf(row, col);
        } else {
            d.text = col == 0 ? QString::number(row) : TextOf(row, col, distinct);
        }
    });
    grid.SetRowCount(rows + 1);
    grid.SetColCount(Columns);
    grid.SetupHeaderOriginalColumns();
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrNo); };

    TSaveAsChoice choice;
    choice.format = 2;
    choice.filename = dir.filePath(QStringLiteral("list.xls"));
    choice.rows_wanted = QList<bool>(rows + 1, true);
    choice.rows_wanted[0] = false;
    choice.cols_wanted = QList<bool>(Columns, true);
    choice.separate_thousands = false;

    QFile script(dir.filePath(QStringLiteral("workbook.pl")));
    if (!script.open(QIODevice::WriteOnly) || script.write(PerlWorkbook) < 0) {
        state.SkipWithError("the Perl script could not be written");
        return;
    }
    script.close();
    auto ours = [&] {
        return benchpeer::timed([&] {
            grid.SaveAsChosen(choice);
            return QFileInfo(choice.filename).size() > 0;
        });
    };
    const QStringList perl = {QStringLiteral("/usr/bin/perl"), script.fileName(),
                              dir.filePath(QStringLiteral("perl.xls")), QString::number(rows)};
    benchpeer::takeTurns(state, ours, [&] { return benchpeer::runProcess(perl); },
                         "the Perl writer failed; install it with: apt-get install libspreadsheet-writeexcel-perl");
    const double peak = PeakResidentMB();
    const qint64 bytes = QFileInfo(choice.filename).size();
    const double reference = state.counters["reference_s"];
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_MB"] = peak;
    state.counters["reference_rows_per_second"] = reference > 0 ? rows / reference : 0;
    Mykpsmall::MsgDlgHook = nullptr;
}

}  // namespace

BENCHMARK(BM_GridExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
