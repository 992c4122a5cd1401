#pragma once
// What every benchmark that names a peer shares, so that both sides are
// timed the same way in the same run: a program run to its end with its
// time and its own peak memory, and runs that take turns (the order swapped
// every time, so that neither side always meets a cold or a warm cache),
// the same number of runs for both, the median of each.
//
// One way of timing for both sides: where the peer is a program of its
// own, ours runs as a whole process too (the real program or a small
// driver built beside the benchmark, found with ourProgram), each timed
// from its start to its exit in wall time; where the peer can time its own
// work inside its process, both sides are timed warm, in-process, in wall
// time. A peer that leaves its output in the page cache while ours makes
// it durable is given the same durability (runThenSync). Where what is
// asked is processor time (CPU per byte), two whole processes are compared
// in processor time instead (TMeasure::Cpu).
//
// Counters: ours_s and reference_s (median seconds, wall or processor as
// measured) and vs_reference (ours over the peer's); with memory, peak_MB
// and reference_peak_MB; where both are whole processes, also the other
// measure: ours_cpu_s and reference_cpu_s (median processor seconds, user
// and system, of the process and its children) when measured in wall time,
// ours_wall_s and reference_wall_s when measured in processor time.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
    double cpuSeconds = 0;  // a whole process's (and its children's); 0 in-process
};

// The path of a program built beside the benchmark (a driver of ours).
inline QString ourProgram(const QString &name)
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + u'/' + name;
}

// Runs a program to its end (standard output to outFile, /dev/null by
// default); its time from start to exit, and its processor time and its
// own peak resident memory, taken from the kernel when it ends (wait4,
// which counts the children it waited for), so that neither the
// benchmark's own memory nor another process's counts.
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
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

// A shell script run to its end; its arguments reach it as $1, $2...
inline TRun runShell(const QString &script, const QStringList &args = {})
{
    return runProcess(QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
}

// Runs command to its end, then makes files durable (sync writes them to
// the disk and waits), as ours does when it saves: for a peer that would
// otherwise leave its output in the page cache.
inline TRun runThenSync(const QStringList &command, const QStringList &files)
{
    TRun run = runProcess(command);
    if (!run.ok)
        return run;
    const TRun sync = runProcess(QStringList{QStringLiteral("sync"), QStringLiteral("--data"), QStringLiteral("--")} + files);
    run.ok = sync.ok;
    run.seconds += sync.seconds;
    run.cpuSeconds += sync.cpuSeconds;
    return run;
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

// What the two sides are compared in: wall time, or the processor time of
// two whole processes.
enum class TMeasure { Wall, Cpu };

// One run of each side per iteration, taking turns at going first. ours and
// peer each do their whole job once and give its run (seconds, and peak
// memory and processor time where it is a process of its own); a side that
// fails ends the benchmark with an error naming it. The benchmark's own
// time is ours in the measure chosen (register it with UseManualTime()).
template <class Ours, class Peer>
void takeTurns(benchmark::State &state, Ours ours, Peer peer, const char *peerFailed,
               TMeasure measure = TMeasure::Wall)
{
    const bool cpu = measure == TMeasure::Cpu;
    std::vector<TRun> ourRuns, peerRuns;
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
        state.SetIterationTime(cpu ? x.cpuSeconds : x.seconds);
        ourRuns.push_back(x);
        peerRuns.push_back(y);
    }
    // The median of one figure of every run of a side.
    auto med = [](const std::vector<TRun> &runs, double TRun::*figure) {
        std::vector<double> v;
        v.reserve(runs.size());
        for (const TRun &r : runs)
            v.push_back(r.*figure);
        return median(std::move(v));
    };
    if (cpu) {
        report(state, med(ourRuns, &TRun::cpuSeconds), med(peerRuns, &TRun::cpuSeconds));
        state.counters["ours_wall_s"] = med(ourRuns, &TRun::seconds);
        state.counters["reference_wall_s"] = med(peerRuns, &TRun::seconds);
    } else {
        report(state, med(ourRuns, &TRun::seconds), med(peerRuns, &TRun::seconds));
    }
    if (med(ourRuns, &TRun::peakMB) > 0 && med(peerRuns, &TRun::peakMB) > 0) {
        state.counters["peak_MB"] = med(ourRuns, &TRun::peakMB);
        state.counters["reference_peak_MB"] = med(peerRuns, &TRun::peakMB);
    }
    if (!cpu && med(ourRuns, &TRun::cpuSeconds) > 0 && med(peerRuns, &TRun::cpuSeconds) > 0) {
        state.counters["ours_cpu_s"] = med(ourRuns, &TRun::cpuSeconds);
        state.counters["reference_cpu_s"] = med(peerRuns, &TRun::cpuSeconds);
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
