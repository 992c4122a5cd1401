#pragma once
// Shared by the file benchmarks: sizes (QV_BENCH_QUICK=1 shrinks them for a
// quick run), a temporary folder removed at the end, and timing a reference
// program.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>

namespace benchfiles {

inline bool quick() { return std::getenv("QV_BENCH_QUICK") != nullptr; }

// The stated size, or a sixteenth of it for a quick run.
inline qint64 scaled(qint64 full) { return quick() ? full / 16 : full; }

// Seconds a shell command takes, best of a few runs; arguments reach the
// script as $1, $2...
inline double timeShell(const QString &script, const QStringList &args, int runs = 3)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
        p.waitForFinished(-1);
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

}  // namespace benchfiles
