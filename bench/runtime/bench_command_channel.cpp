// Median round trip of a command between two processes: this program plays
// the controller, posts a command to a tool program (the stand-in tool of the
// tests, started with LaunchTool) and waits for the tool's reply. A round
// trip is: post, dispatch in the tool, the tool's announcement and reply,
// dispatch here.
//
// The stand-in is looked for in $QV_TEST_BIN_DIR, else in ../tests beside
// this program. The benchmark runs in a private run-time folder of its own,
// so that it never meets a suite the user is running.

#include "My_types.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvruntimedir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

using namespace qvane_minimal;

namespace {

QString standInTool()
{
    QString dir = qEnvironmentVariable("QV_TEST_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../tests");
    return QDir::cleanPath(dir + QStringLiteral("/qvtesttool"));
}

struct Controller {
    QObject owner;
    HWND shell = 0;
    HWND tool = 0;
    quint64 replies = 0;
    QTemporaryDir programs;

    bool Start(QString *error)
    {
        My_types::SetCurrentTool(My_types_mini::tt_controller);
        if (!VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) {
            *error = VEDRIX5::LastError();
            return false;
        }
        shell = qvplatform::RegisterWindow(&owner, [this](TMessage &m) {
            if (m.Msg == WM_TOOL_WINDOW_OPENED) {
                tool = HWND(m.LParam);
                ToolWindowOpened(quint8(m.WParam & 0xFF));
            } else if (m.Msg == WM_TOOL_COMMAND) {
                ++replies;
            }
        });
        own_main_window = shell;
        VEDRIX5::SetShellWnd(shell);
        qputenv("QUORVANE_PROGRAM_DIR", programs.path().toLocal8Bit());
        const QString link = My_types::GetFullToolFilename(My_types_mini::tt_tallyset);
        if (!QFile::link(standInTool(), link)) {
            *error = QStringLiteral("cannot link %1").arg(standInTool());
            return false;
        }
        if (!LaunchTool(My_types_mini::tt_tallyset, {}, false) || tool == 0) {
            *error = QStringLiteral("the stand-in tool %1 did not start").arg(standInTool());
            return false;
        }
        return true;
    }

    void Stop()
    {
        PostToolCommand(tool, cmdClose);
        QElapsedTimer t;
        t.start();
        while (VEDRIX5::WindowAlive(tool) && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // One command there and its reply back.
    void RoundTrip()
    {
        const quint64 before = replies;
        PostToolCommand(tool, cmdWindowHasData);
        while (replies == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
};

void BM_CommandRoundTrip(benchmark::State &state)
{
    Controller c;
    QString error;
    if (!c.Start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (int i = 0; i < 100; ++i)  // warm up both sides
        c.RoundTrip();
    std::vector<double> micros;
    micros.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        c.RoundTrip();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    c.Stop();
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
    state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandRoundTrip)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VEDRIX5::CloseVedrixSharing();
    return 0;
}
