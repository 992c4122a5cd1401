// Writing workbooks, whole process against whole process: our driver
// program (xls_write_driver, beside this benchmark) and a Perl script using
// the Perl writer of the same format write the same data in the same run.
// Each is timed from start to exit, and the peak memory of each process is
// taken from the kernel when it ends (wait4), so neither the benchmark's own
// memory nor the other writer's counts.
//
// Cases: 65,536 rows x 10 columns on one sheet; 1,000,000 rows x 6 columns
// over 16 sheets. QV_BENCH_QUICK=1 shrinks both.
// BENCH_XLS_OUT, when set, names a folder that receives our workbooks.

#include "bench_process.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

bool quick()
{
    return qEnvironmentVariableIntValue("QV_BENCH_QUICK") == 1;
}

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

// One Perl run per case, made once.
xlsbench::TRun perlRun(const char *script, const QString &name, int rows)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(name + QStringLiteral(".pl")));
    if (!file.open(QIODevice::WriteOnly) || file.write(script) < 0)
        return xlsbench::TRun();
    file.close();
    xlsbench::TRun run = xlsbench::runProcess({QStringLiteral("/usr/bin/perl"), file.fileName(),
                           dir.filePath(QStringLiteral("ref.xls")), QString::number(rows)});
    if (!run.ok)
        std::fprintf(stderr, "The Perl writer failed; install it with: apt-get install "
                             "libspreadsheet-writeexcel-perl\n");
    return run;
}

void writeCase(benchmark::State &state, const QString &name, int rows, qint64 cells,
               const char *script)
{
    const QString driver =
        QCoreApplication::applicationDirPath() + QStringLiteral("/xls_write_driver");
    QTemporaryDir dir;
    const QString out = dir.filePath(name + QStringLiteral(".xls"));
    double total = 0, peak = 0;
    for (auto _ : state) {
        const xlsbench::TRun run = xlsbench::runProcess({driver, name, QString::number(rows), out});
        if (!run.ok) {
            state.SkipWithError("xls_write_driver failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
        peak = std::max(peak, run.peakMB);
    }
    const QString keep = qEnvironmentVariable("BENCH_XLS_OUT");
    if (!keep.isEmpty()) {
        const QString target = QDir(keep).filePath(name + QStringLiteral(".xls"));
        QFile::remove(target);
        QFile::copy(out, target);
    }
    const xlsbench::TRun reference = perlRun(script, name, rows);
    const double ours = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * cells);
    state.counters["peak_MB"] = peak;
    state.counters["file_MB"] = double(QFileInfo(out).size()) / (1024.0 * 1024.0);
    state.counters["reference_s"] = reference.ok ? reference.seconds : 0;
    state.counters["reference_peak_MB"] = reference.ok ? reference.peakMB : 0;
    state.counters["vs_reference"] = reference.ok ? ours / reference.seconds : 0;
}

void BM_XlsWriteGrid(benchmark::State &state)
{
    const int rows = quick() ? 8192 : 65536;
    writeCase(state, QStringLiteral("grid"), rows, qint64(rows) * 10, xlsbench::PerlGrid);
}

void BM_XlsWriteMillion(benchmark::State &state)
{
    const int rows = quick() ? 100000 : 1000000;
    writeCase(state, QStringLiteral("million"), rows, qint64(rows) * 6, PerlMillion);
}

}  // namespace

BENCHMARK(BM_XlsWriteGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_XlsWriteMillion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
