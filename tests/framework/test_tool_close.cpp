// A tool built on the framework obeys the controller's close command.

#include "testtool/testtool_harness.h"

using namespace qvane_minimal;

// 1350 from the controller closes the tool's windows and ends its process;
// with logging on, the units' ends are in the log.
TEST(ToolProcess, CloseCommandEndsTheTool)
{
    testtool::Harness harness;
    const QString log = qvtest::scratchDir() + QStringLiteral("/tool log.txt");
    QFile(log).open(QIODevice::WriteOnly);
    VEDRIX5::SetLogFileName(log);
    VEDRIX5::SetLogging(true);
    const HWND window = harness.Launch(My_types_mini::tt_siftline);
    ASSERT_NE(window, 0u);
    const qint64 pid = VEDRIX5::WindowProcess(window);
    ASSERT_GT(pid, 0);
    qvplatform::PostMessage(window, WM_TOOL_COMMAND, (My_types_mini::tt_controller << 16) | cmdClose,
                            harness.shell);
    EXPECT_TRUE(testtool::Harness::WaitFor([&] { return !qvplatform::ProcessAlive(pid); }, 10000));
    EXPECT_FALSE(VEDRIX5::WindowAlive(window));
    VEDRIX5::SetLogging(false);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.contains("quit form_stuff2, ")) << written.constData();
    EXPECT_TRUE(written.contains("quit qvane_minimal_progress, ")) << written.constData();
}
