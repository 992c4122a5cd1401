// Reading workbooks, whole process against whole process: our driver
// program (xls_read_driver, beside this benchmark) and python3-xlrd each
// open the same file and touch every cell's value, in runs that take
// turns. Each run is timed from start to exit and its peak memory taken
// from the kernel; the counters are the medians.
//
// Files: the 65,536 x 10 grid of bench_xls_workbook.h as our writer saves
// it (xls_write_driver), the same grid as the Perl writer of the format
// writes it (its texts are 8-bit), and from the Perl writer a sheet of
// 65,536 x 16 numbers under one link over all of them (a link over the
// whole sheet, A1:IV65536, costs xlrd a minute and 1.7 GB whatever the
// sheet holds, as it gives every cell of the area an entry of its own).
// QV_BENCH_QUICK=1 shrinks them and runs fewer turns.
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

// The grid written by our writer (perlScript nullptr) or a workbook the
// Perl one writes with perlScript into dir; empty on failure.
QString makeFile(const QTemporaryDir &dir, const char *perlScript)
{
    const bool perl = perlScript != nullptr;
    const QString file = dir.filePath(perl ? QStringLiteral("perl.xls") : QStringLiteral("ours.xls"));
    benchpeer::TRun run;
    if (perl) {
        QFile script(dir.filePath(QStringLiteral("book.pl")));
        if (!script.open(QIODevice::WriteOnly) || script.write(perlScript) < 0)
            return QString();
        script.close();
        run = benchpeer::runProcess({QStringLiteral("/usr/bin/perl"), script.fileName(), file,
                                    QString::number(rows())});
        if (!run.ok)
            std::fprintf(stderr, "The Perl writer failed; install it with: apt-get install "
                                 "libspreadsheet-writeexcel-perl\n");
    } else {
        run = benchpeer::runProcess({benchpeer::ourProgram(QStringLiteral("xls_write_driver")),
                                    QStringLiteral("grid"), QString::number(rows()), file});
    }
    return run.ok ? file : QString();
}

void readCase(benchmark::State &state, const char *perlScript, int columns)
{
    QTemporaryDir dir;
    const QString file = makeFile(dir, perlScript);
    if (file.isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    const QStringList ours = {benchpeer::ourProgram(QStringLiteral("xls_read_driver")), file};
    const QStringList xlrd = {QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                              QString::fromLatin1(XlrdRead), file};
    benchpeer::takeTurns(state, [&] { return benchpeer::runProcess(ours); },
                         [&] { return benchpeer::runProcess(xlrd); },
                         "xlrd failed; install it with: apt-get install python3-xlrd");
    const qint64 cells = qint64(rows()) * columns;
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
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

}  // namespace

BENCHMARK(BM_XlsReadOurFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchQuick() ? 3 : 9);
BENCHMARK(BM_XlsReadWriteExcelFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchQuick() ? 3 : 9);
BENCHMARK(BM_XlsReadNumbersUnderOneLink)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchQuick() ? 3 : 9);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
