#pragma once
// Shared by the file benchmarks: sizes (QV_BENCH_QUICK=1 shrinks them for a
// quick run). Peers are timed by bench_peer.h.

#include <QtGlobal>

#include <cstdlib>

namespace benchfiles {

inline bool quick() { return std::getenv("QV_BENCH_QUICK") != nullptr; }

// The stated size, or a sixteenth of it for a quick run.
inline qint64 scaled(qint64 full) { return quick() ? full / 16 : full; }

}  // namespace benchfiles
