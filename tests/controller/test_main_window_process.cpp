// The controller's main window as tools see it: a real controller process,
// offscreen, with this test process playing a tool with two windows.

#include "../framework/testtool/testtool_harness.h"

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvprocess.h"
#include "qvtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

using namespace qvane_minimal;

namespace {

constexpr quint8 kTool = My_types_mini::tt_glyphtally;

bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    return testtool::Harness::WaitFor(done, ms);
}

class MainWindowProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(kTool)) << VEDRIX5::LastError().toStdString();
        ASSERT_TRUE(qvplatform::OpenEndpoint());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVANE_PROGRAM_DIR"), qvtest::scratchDir());
        controller.setProcessEnvironment(env);
        controller.setStandardOutputFile(QProcess::nullDevice());
        controller.setStandardErrorFile(QProcess::nullDevice());
        controller.start(qvtest::binDir() + QStringLiteral("/quorvane"), {});
        ASSERT_TRUE(controller.waitForStarted(qvtest::ProcessWaitMs));
        ASSERT_TRUE(waitFor([this] {
            const HWND shell = VEDRIX5::GetShellWnd();
            return shell && VEDRIX5::WindowProcess(shell) == controller.processId() &&
                   VEDRIX5::GetQShellInitialised();
        }, qvtest::ProcessWaitMs));
        shell = VEDRIX5::GetShellWnd();
        for (QWidget &w : windows) {
            w.resize(200, 150);
            w.show();
            const HWND hwnd = qvplatform::RegisterWindow(&w, [this, &w](TMessage &m) {
                if (m.Msg == WM_TOOL_COMMAND && (m.WParam & 0xFFFF) == cmdPassToActiveWindow)
                    pinged = &w;
            });
            handles << hwnd;
            qvplatform::PostMessage(shell, WM_TOOL_WINDOW_OPENED, kTool, hwnd);
        }
        own_main_window = handles.last();
        qvplatform::PostMessage(shell, WM_TOOL_ACTIVATED, kTool, own_main_window);
    }

    void TearDown() override
    {
        // 952 ends the controller; one that does not obey is killed.
        tell(cmdTerminateController);
        if (!controller.waitForFinished(qvtest::ProcessWaitMs)) {
            controller.kill();
            controller.waitForFinished(qvtest::ProcessWaitMs);
        }
        own_main_window = 0;
    }

    void tell(quint16 code)
    {
        qvplatform::PostMessage(shell, WM_TOOL_COMMAND, (kTool << 16) | code, own_main_window);
    }

    // Milliseconds until the controller passes 701 back to the active
    // window; -1 when it does not within the time.
    qint64 ping(int ms = qvtest::ProcessWaitMs)
    {
        pinged = nullptr;
        QElapsedTimer clock;
        clock.start();
        // A frame lost to a full queue is sent again.
        while (!qvplatform::PostMessage(shell, WM_TOOL_COMMAND, (kTool << 16) | cmdPassToActiveWindow,
                                        own_main_window))
            Mykpsmall::MyWaitProcess(1);
        return waitFor([this] { return pinged != nullptr; }, ms) ? clock.elapsed() : -1;
    }

    QProcess controller;
    HWND shell = 0;
    QWidget windows[2];
    QList<HWND> handles;
    QWidget *pinged = nullptr;
};

}  // namespace

TEST_F(MainWindowProcess, CommandsFromATable)
{
    ASSERT_GE(ping(), 0);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The sender's windows, front (last opened) first, side by side or
    // stacked: each window's owner (this process) is asked to move it.
    const struct { quint16 code; QRect first, second; } tiles[] = {
        {cmdTileToolVertically, QRect(0, 0, screen.width() / 2, screen.height()),
         QRect(screen.width() / 2, 0, screen.width() / 2, screen.height())},
        {cmdTileToolHorizontally, QRect(0, 0, screen.width(), screen.height() / 2),
         QRect(0, screen.height() / 2, screen.width(), screen.height() / 2)},
    };
    for (const auto &t : tiles) {
        tell(t.code);
        EXPECT_TRUE(waitFor([&] { return windows[1].frameGeometry() == t.first && windows[0].frameGeometry() == t.second; },
                            qvtest::ProcessWaitMs))
            << t.code << ": " << windows[1].frameGeometry().x() << ',' << windows[1].frameGeometry().width();
    }
    // An unknown code is dropped and the controller goes on.
    tell(9999);
    EXPECT_GE(ping(), 0);
}

// Thousands of progress reports a second leave the controller answering.
TEST_F(MainWindowProcess, ProgressFloodLeavesControllerAnswering)
{
    Wdef_mini::tProgressParams r{};
    QElapsedTimer clock, sincePing;
    clock.start();
    sincePing.start();
    qint64 reports = 0, worst = 0;
    int pings = 0;
    while (clock.elapsed() < 3000) {
        // About 5,000 reports a second.
        while (reports < clock.elapsed() * 5) {
            r.kind = 0;
            r.this_percent = qint32(reports % 101);
            VEDRIX5::SetProgressParams(r);
            qvplatform::PostMessage(shell, WM_TOOL_COMMAND, (kTool << 16) | cmdProgressThisPercent, own_main_window);
            ++reports;
        }
        if (sincePing.elapsed() >= 200) {
            const qint64 t = ping();
            ASSERT_GE(t, 0) << "no answer during the flood";
            worst = std::max(worst, t);
            ++pings;
            sincePing.restart();
        }
        Mykpsmall::MyWaitProcess(1);
    }
    EXPECT_GE(pings, 5);
    // Generous for a loaded machine; the benchmark measures the real figure.
    EXPECT_LT(worst, 1000);
}
