#pragma once
// The main of the grid benchmarks: a widget application (offscreen unless a
// platform is set) around Google Benchmark's run, and what the grid
// benchmarks share.

#include "bench_quick.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <sys/resource.h>

// The process's peak resident memory so far, in MB.
inline double PeakResidentMB()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline int RunGuiBenchmarks(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
