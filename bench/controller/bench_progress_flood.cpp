// A tool floods the controller with 50,000 progress reports as fast as it
// can, while asking it every 500 reports for a round trip (command 701,
// passed back to the tool's active window). Reported: reports per second,
// the controller's processor time as a share of the wall time, the round
// trip at the 99th percentile, and the time from the last report until the
// controller has taken everything sent (the display then shows the last
// value within its 50 ms refresh). Offscreen, in private folders.

#include "Mykpsmall.h"
#include "bench_private_folders.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvmessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

using namespace qvane_minimal;

constexpr quint8 kTool = My_types_mini::tt_glyphtally;
constexpr int kReports = 50000;

QProcess *controller = nullptr;
HWND shell = 0, window = 0;
bool answered = false;

// Processor time of a process in seconds (user + system), from /proc.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the file (utime, stime) are 11 and 12 after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Round trip of one command in milliseconds, -1 when none came back.
double roundTrip()
{
    answered = false;
    QElapsedTimer clock;
    clock.start();
    while (!qvplatform::PostMessage(shell, WM_TOOL_COMMAND, (kTool << 16) | cmdPassToActiveWindow, window))
        Mykpsmall::MyWaitProcess(0);
    while (!answered) {
        if (clock.elapsed() > 10000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    return clock.nsecsElapsed() / 1e6;
}

void BM_ProgressFlood(benchmark::State &state)
{
    std::vector<double> trips;
    double cpu = 0, wall = 0, drain = 0;
    Wdef_mini::tProgressParams r{};
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds(controller->processId());
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= kReports; ++i) {
            r.kind = 0;
            r.this_percent = i % 101;
            VEDRIX5::SetProgressParams(r);
            qvplatform::PostMessage(shell, WM_TOOL_COMMAND, (kTool << 16) | cmdProgressThisPercent, window);
            if (i % 500 == 0)
                trips.push_back(roundTrip());
        }
        const qint64 lastReport = clock.nsecsElapsed();
        roundTrip();
        drain += (clock.nsecsElapsed() - lastReport) / 1e6;
        wall += clock.nsecsElapsed() / 1e9;
        cpu += cpuSeconds(controller->processId()) - cpuBefore;
    }
    std::sort(trips.begin(), trips.end());
    if (trips.empty() || trips.front() < 0) {
        state.SkipWithError("the controller did not answer");
        return;
    }
    state.counters["cpu_share"] = cpu / wall;
    state.counters["round_trip_p99_ms"] = trips[trips.size() * 99 / 100];
    state.counters["last_report_taken_ms"] = drain / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_ProgressFlood)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    const QString root = scratch.path();
    UsePrivateFolders(root);

    QCoreApplication app(argc, argv);
    if (!VEDRIX5::SetupVedrixSharing(kTool) || !qvplatform::OpenEndpoint())
        return 2;
    QProcess p;
    controller = &p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane"), {});
    QElapsedTimer clock;
    clock.start();
    while (!(VEDRIX5::GetShellWnd() && VEDRIX5::WindowProcess(VEDRIX5::GetShellWnd()) == p.processId() &&
             VEDRIX5::GetQShellInitialised())) {
        if (clock.elapsed() > 30000 || p.state() == QProcess::NotRunning)
            return 3;
        Mykpsmall::MyWaitProcess(10);
    }
    shell = VEDRIX5::GetShellWnd();
    QObject owner;
    window = qvplatform::RegisterWindow(&owner, [](TMessage &m) {
        if (m.Msg == WM_TOOL_COMMAND && (m.WParam & 0xFFFF) == cmdPassToActiveWindow)
            answered = true;
    });
    own_main_window = window;
    qvplatform::PostMessage(shell, WM_TOOL_WINDOW_OPENED, kTool, window);
    qvplatform::PostMessage(shell, WM_TOOL_ACTIVATED, kTool, window);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    qvplatform::PostMessage(shell, WM_TOOL_COMMAND, (kTool << 16) | cmdTerminateController, window);
    if (!p.waitForFinished(10000))
        p.kill();
    p.waitForFinished(5000);
    return 0;
}
