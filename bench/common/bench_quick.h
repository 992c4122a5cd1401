#pragma once
// QV_BENCH_QUICK set (QV_BENCH_QUICK=1): the benchmarks run on less data
// and fewer turns, a quick check that they still work and report.

#include <cstdlib>

inline bool BenchQuick() { return std::getenv("QV_BENCH_QUICK") != nullptr; }
