// Reading workbooks, whole process against whole process: our driver
// program (xls_read_driver, beside this benchmark) and python3-xlrd each
// open the same file and touch every cell's value, in runs that take
// turns. Each run is timed from start to exit and its peak memory taken
// from the kernel; the counters are the medians.
//
// Files: the 65,536 x 10 grid of bench_xls_workbook.h as our writer saves
// it (xls_write_driver), and the same grid as the Perl writer of the
// format writes it (its texts are 8-bit); from the Perl writer too, 32,000
// notes on one sheet, 16,000 notes whose boxes span the whole sheet, and a
// sheet of 65,536 x 16 numbers under one link over all of them (a link over
// the whole sheet, A1:IV65536, costs xlrd a minute and 1.7 GB whatever the
// sheet holds, as it gives every cell of the area an entry of its own).
// QV_BENCH_QUICK=1 shrinks them and runs fewer turns.
//
// Many names: a workbook of 8,000 (or 2,000) defined names and 8,000
// formulas that use them, as our writer saves it (xls_write_driver names),
// which our driver opens and saves again while xlrd only opens it: the
// open and the save together are timed against xlrd's open. The same with
// names whose values are formulas (Name7 = 7*2), which the workbook keeps
// apart from the names over cells.
//
// Counters: ours_s and reference_s (median seconds), vs_reference (ours /
// xlrd's), peak_MB and reference_peak_MB (median peak resident memory).

#include "bench_peer.h"
#include "bench_quick.h"
#include "bench_xls_perl.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int rows()
{
    return BenchQuick() ? 8192 : 65536;
}

// xlrd opening the file and touching every cell's value of every sheet.
const char *XlrdRead = "import sys, xlrd\n"
                       "b = xlrd.open_workbook(sys.argv[1])\n"
                       "print(sum(1 for s in b.sheets() for r in range(s.nrows) for v in s.row_values(r)))\n";

// Writes notes with the Perl writer: perl - <file> <notes> <spanning>. Four
// notes to a row on every other row, each on a cell holding its number;
// spanning 1 gives every box the whole sheet, from A1 to IQ65001, placed
// for the writer, which would otherwise walk every row of each box.
const char *PerlNotes = R"(use strict;
use Spreadsheet::WriteExcel;
my ($file, $notes, $spanning) = @ARGV;
if ($spanning) {
    no warnings 'redefine';
    *Spreadsheet::WriteExcel::Worksheet::_position_object = sub { return (0, 0, 0, 0, 250, 512, 65000, 128) };
}
my $wb = Spreadsheet::WriteExcel->new($file);
my $ws = $wb->add_worksheet();
for my $i (0..$notes - 1) {
  my ($r, $c) = (int($i / 4) * 2, ($i % 4) * 2);
  $ws->write_number($r, $c, $i);
  $ws->write_comment($r, $c, "note $i", author => 'Bench');
}
$wb->close();
)";

// The workbook a Perl script writes into dir, given its arguments after
// the file; empty on failure.
QString perlFile(const QTemporaryDir &dir, const char *perl, const QStringList &args)
{
    const QString file = dir.filePath(QStringLiteral("perl.xls"));
    QFile script(dir.filePath(QStringLiteral("write.pl")));
    if (!script.open(QIODevice::WriteOnly) || script.write(perl) < 0)
        return QString();
    script.close();
    const benchpeer::TRun run = benchpeer::runProcess(
        QStringList{QStringLiteral("/usr/bin/perl"), script.fileName(), file} + args);
    if (!run.ok)
        std::fprintf(stderr, "The Perl writer failed; install it with: apt-get install "
                             "libspreadsheet-writeexcel-perl\n");
    return run.ok ? file : QString();
}

// The grid written by our writer (perlScript nullptr) or the workbook a
// Perl script writes into dir; empty on failure.
QString makeFile(const QTemporaryDir &dir, const char *perlScript)
{
    if (perlScript)
        return perlFile(dir, perlScript, {QString::number(rows())});
    const QString file = dir.filePath(QStringLiteral("ours.xls"));
    const benchpeer::TRun run =
        benchpeer::runProcess({benchpeer::ourProgram(QStringLiteral("xls_write_driver")),
                               QStringLiteral("grid"), QString::number(rows()), file});
    return run.ok ? file : QString();
}

// Our driver and xlrd reading file in turns; items are what it holds
// (cells, notes or names). Given saved, our driver saves the workbook
// there too.
void readFile(benchmark::State &state, const QString &file, qint64 items,
              const QString &saved = QString())
{
    if (file.isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    QStringList ours = {benchpeer::ourProgram(QStringLiteral("xls_read_driver")), file};
    if (!saved.isEmpty())
        ours << saved;
    const QStringList xlrd = {QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                              QString::fromLatin1(XlrdRead), file};
    benchpeer::takeTurns(state, [&] { return benchpeer::runProcess(ours); },
                         [&] { return benchpeer::runProcess(xlrd); },
                         "xlrd failed; install it with: apt-get install python3-xlrd");
    state.SetItemsProcessed(state.iterations() * items);
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

void readCase(benchmark::State &state, const char *perlScript, int columns)
{
    QTemporaryDir dir;
    readFile(state, makeFile(dir, perlScript), qint64(rows()) * columns);
}

void notesCase(benchmark::State &state, int notes, bool spanning)
{
    QTemporaryDir dir;
    readFile(state,
             perlFile(dir, PerlNotes, {QString::number(notes), QString::number(int(spanning))}),
             notes);
}

// The names workbook of state.range(0) names (of the driver's kind),
// opened and saved by ours.
void namesCase(benchmark::State &state, const char *kind)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("names.xls"));
    const int names = int(state.range(0));
    const benchpeer::TRun run = benchpeer::runProcess(
        {benchpeer::ourProgram(QStringLiteral("xls_write_driver")), QLatin1String(kind),
         QString::number(names), file});
    readFile(state, run.ok ? file : QString(), names, dir.filePath(QStringLiteral("saved.xls")));
}

void BM_XlsOpenAndSaveManyNames(benchmark::State &state)
{
    namesCase(state, "names");
}

void BM_XlsOpenAndSaveManyFormulaNames(benchmark::State &state)
{
    namesCase(state, "formula-names");
}

void BM_XlsReadOurFile(benchmark::State &state)
{
    readCase(state, nullptr, 10);
}

void BM_XlsReadWriteExcelFile(benchmark::State &state)
{
    readCase(state, xlsbench::PerlGrid, 10);
}

void BM_XlsReadNumbersUnderOneLink(benchmark::State &state)
{
    readCase(state, xlsbench::PerlNumbersUnderOneLink, 16);
}

void BM_XlsReadWriteExcelNotes(benchmark::State &state)
{
    notesCase(state, BenchQuick() ? 8000 : 32000, false);
}

void BM_XlsReadWriteExcelNotesSpanningTheSheet(benchmark::State &state)
{
    notesCase(state, BenchQuick() ? 4000 : 16000, true);
}

}  // namespace

BENCHMARK(BM_XlsReadOurFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchQuick() ? 3 : 9);
BENCHMARK(BM_XlsReadWriteExcelFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchQuick() ? 3 : 9);
BENCHMARK(BM_XlsReadNumbersUnderOneLink)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchQuick() ? 3 : 9);
BENCHMARK(BM_XlsOpenAndSaveManyNames)
    ->Arg(8000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchQuick() ? 3 : 9);
BENCHMARK(BM_XlsOpenAndSaveManyFormulaNames)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchQuick() ? 3 : 9);
BENCHMARK(BM_XlsReadWriteExcelNotes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchQuick() ? 3 : 9);
BENCHMARK(BM_XlsReadWriteExcelNotesSpanningTheSheet)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchQuick() ? 3 : 9);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
