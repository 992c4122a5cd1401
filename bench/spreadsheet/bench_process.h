#pragma once
// What the spreadsheet benchmarks share to time whole processes: running a
// program to its end with its time and its own peak memory, and the Perl
// script that writes the benchmarks' grid workbook with the Perl writer of
// the same format.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <vector>

extern char **environ;

namespace xlsbench {

struct TRun {
    bool ok = false;
    double seconds = 0;
    double peakMB = 0;
};

// The median of a list of measurements (0 for none).
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a program to its end; its time and its own peak resident memory,
// taken from the kernel when it ends (wait4), so that neither the
// benchmark's own memory nor another process's counts. Its output is
// discarded.
inline TRun runProcess(const QStringList &command)
{
    std::vector<QByteArray> bytes;
    for (const QString &s : command)
        bytes.push_back(QFile::encodeName(s));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    TRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

// Writes the grid workbook (bench_xls_workbook.h) with Spreadsheet::WriteExcel:
// perl - <file> <rows>.
inline const char *PerlGrid = R"(use strict;
use Spreadsheet::WriteExcel;
my ($file, $rows) = @ARGV;
my $wb = Spreadsheet::WriteExcel->new($file);
my $ws = $wb->add_worksheet();
my $head = $wb->add_format(bold => 1, bg_color => 27, pattern => 1);
my $pct = $wb->add_format(num_format => '0%');
for my $c (0..9) { $ws->set_column($c, $c, $c < 5 ? 12 : 19.3); $ws->write_string(0, $c, 'Column ' . ($c + 1), $head); }
for my $r (1..$rows - 1) {
  for my $c (0..4) { $ws->write_number($r, $c, $r * 10 + $c + 0.25, $c == 4 ? $pct : undef); }
  for my $c (0..4) { $ws->write_string($r, $c + 5, 'text ' . (($r * 5 + $c) % $rows)); }
}
$wb->close();
)";

}  // namespace xlsbench
