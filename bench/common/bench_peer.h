#pragma once
// What every benchmark that names a peer shares, so that both sides are
// timed the same way in the same run: a program run to its end with its
// time and its own peak memory, and runs that take turns (the order swapped
// every time, so that neither side always meets a cold or a warm cache),
// the same number of runs for both, the median of each.
//
// Counters: ours_s and reference_s (median seconds) and vs_reference (ours
// over the peer's); with memory, peak_MB and reference_peak_MB.

#include <benchmark/benchmark.h>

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

namespace benchpeer {

struct TRun {
    bool ok = false;
    double seconds = 0;
    double peakMB = 0;
};

// Runs a program to its end (standard output to outFile, /dev/null by
// default); its time and its own peak resident memory, taken from the
// kernel when it ends (wait4), so that neither the benchmark's own memory
// nor another process's counts.
inline TRun runProcess(const QStringList &command, const QString &outFile = QStringLiteral("/dev/null"))
{
    std::vector<QByteArray> bytes;
    for (const QString &s : command)
        bytes.push_back(QFile::encodeName(s));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(outFile);
    TRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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

// A shell script run to its end; its arguments reach it as $1, $2...
inline TRun runShell(const QString &script, const QStringList &args = {})
{
    return runProcess(QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Sets the counters from the two sides' medians.
inline void report(benchmark::State &state, double ours, double reference)
{
    state.counters["ours_s"] = ours;
    state.counters["reference_s"] = reference;
    state.counters["vs_reference"] = reference > 0 ? ours / reference : 0;
}

// One run of each side per iteration, taking turns at going first. ours and
// peer each do their whole job once and give its run (seconds, and peak
// memory where it is a process of its own); a side that fails ends the
// benchmark with an error naming it. The benchmark's own time is ours
// (register it with UseManualTime()).
template <class Ours, class Peer>
void takeTurns(benchmark::State &state, Ours ours, Peer peer, const char *peerFailed)
{
    std::vector<double> a, b, peakA, peakB;
    bool peerFirst = false;
    for (auto _ : state) {
        TRun x, y;
        if (peerFirst) {
            y = peer();
            x = ours();
        } else {
            x = ours();
            y = peer();
        }
        peerFirst = !peerFirst;
        if (!x.ok || !y.ok) {
            state.SkipWithError(!x.ok ? "our side failed" : peerFailed);
            return;
        }
        state.SetIterationTime(x.seconds);
        a.push_back(x.seconds);
        b.push_back(y.seconds);
        peakA.push_back(x.peakMB);
        peakB.push_back(y.peakMB);
    }
    report(state, median(a), median(b));
    if (median(peakA) > 0 && median(peakB) > 0) {
        state.counters["peak_MB"] = median(peakA);
        state.counters["reference_peak_MB"] = median(peakB);
    }
}

// Times a piece of work done in this process.
template <class Work>
TRun timed(Work work)
{
    QElapsedTimer t;
    t.start();
    TRun run;
    run.ok = work();
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    return run;
}

}  // namespace benchpeer
