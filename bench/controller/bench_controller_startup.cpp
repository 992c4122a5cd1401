// Time from starting the controller process until the shared state says it
// is initialised, offscreen, with the user folder already filled by an
// earlier run, against a minimal Qt widgets program (minimal_qt_window: a
// main window with three tabs, ready at its first idle moment) started the
// same way. The two take turns; the medians are compared (bench_peer.h).
// Runs in a private run-time and home folder of its own.

#include "Mykpsmall.h"
#include "bench_peer.h"
#include "bench_private_folders.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvmessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString controllerProgram, minimalProgram;

// Starts the controller; returns the milliseconds until it is ready, or -1.
double startOnce(bool close = true)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(controllerProgram, {});
    if (!p.waitForStarted(10000))
        return -1;
    double ms = -1;
    while (clock.elapsed() < 30000) {
        const qvplatform::HWND shell = VEDRIX5::GetShellWnd();
        if (shell && VEDRIX5::WindowProcess(shell) == p.processId() && VEDRIX5::GetQShellInitialised()) {
            ms = clock.nsecsElapsed() / 1e6;
            break;
        }
        if (p.state() == QProcess::NotRunning)
            break;
        Mykpsmall::MyWaitProcess(1);
    }
    if (close && p.state() == QProcess::Running) {
        qvplatform::PostMessage(VEDRIX5::GetShellWnd(), qvane_minimal::WM_TOOL_COMMAND,
                                (13 << 16) | qvane_minimal::cmdClose, 0);
        if (!p.waitForFinished(10000))
            p.kill();
    }
    p.waitForFinished(5000);
    return ms;
}

// Starts the minimal Qt program; returns the milliseconds until it says it
// is ready, or -1.
double startMinimalOnce()
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(minimalProgram, {});
    double ms = -1;
    if (p.waitForStarted(10000) && p.waitForReadyRead(30000) && p.readLine().startsWith("ready"))
        ms = clock.nsecsElapsed() / 1e6;
    p.closeWriteChannel();
    if (!p.waitForFinished(10000))
        p.kill();
    p.waitForFinished(5000);
    return ms;
}

benchpeer::TRun asRun(double ms)
{
    benchpeer::TRun run;
    run.ok = ms >= 0;
    run.seconds = ms / 1000.0;
    return run;
}

void BM_ControllerStartup(benchmark::State &state)
{
    benchpeer::takeTurns(state, [] { return asRun(startOnce()); }, [] { return asRun(startMinimalOnce()); },
                         "the minimal Qt program did not become ready");
    state.counters["median_ms"] = state.counters["ours_s"] * 1000.0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ControllerStartup)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    const QString root = scratch.path();
    UsePrivateFolders(root);

    QCoreApplication app(argc, argv);
    controllerProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane");
    minimalProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/minimal_qt_window");
    if (!VEDRIX5::SetupVedrixSharing(13) || !qvplatform::OpenEndpoint())
        return 2;
    startOnce();  // the first run fills the user folder

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
