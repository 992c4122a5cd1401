#pragma once
// Shared by the file benchmarks: sizes (QV_BENCH_QUICK=1 shrinks them for a
// quick run). Peers are timed by bench_peer.h.

#include "bench_quick.h"

#include <QtGlobal>

namespace benchfiles {

// The stated size, or a sixteenth of it for a quick run.
inline qint64 scaled(qint64 full) { return BenchQuick() ? full / 16 : full; }

}  // namespace benchfiles
