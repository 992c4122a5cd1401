#include "controller_close.h"

#include "Logging_utilities.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "Shellvar.h"
#include "qvane_minimal.h"
#include "qvresourcestrings.h"
#include "qvsessionend.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <optional>

namespace controller_close {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {
// Help page on closing the controller while tools are open.
constexpr int kHelpClosing = 1350;
}  // namespace

QString ToolsOpenText(int count, int firstOpenTool)
{
    if (count == 1)
        return Text(RS::_QVToolStillOpen).arg(My_types::Tool_Name(quint8(firstOpenTool)));
    return Text(RS::_QVNToolsStillOpen).arg(count);
}

int FirstOpenToolIndex()
{
    for (int tool = 0; tool < My_types_mini::ToolCount; ++tool)
        if (Shellvar::IsCountedTool(tool) && Shellvar::program_tool_windows[size_t(tool)] &&
            Shellvar::program_tool_windows[size_t(tool)]->Count() > 0)
            return tool;
    return 3;
}

bool CloseToolsBeforeExit(const std::function<void(int)> &showWait, QWidget *window)
{
    // The wait for the tools runs the event loop: a second close asked for
    // meanwhile is refused, the first one decides.
    static Mykpsmall::TReentryFlag closing;
    Mykpsmall::TReentryGuard guard(closing);
    if (!guard.entered())
        return false;
    const int n = Shellvar::OpenToolWindowCount();
    if (n == 0)
        return true;
    const QString text = ToolsOpenText(n, FirstOpenToolIndex());
    Logging_utilities::LogIfKeeping(text);
    const int answer = Mykpsmall::MyPMsgDlg(
        text + u'\r' + Text(RS::_QVCloseAllTools), Qvane_error_dlgs::Caption(),
        Mykpsmall::MB_YESNO | Mykpsmall::MB_ICONQUESTION | Mykpsmall::MB_HELP, kHelpClosing, window);
    if (answer != Mykpsmall::mrYes)
        return false;
    QElapsedTimer clock;
    clock.start();
    Shellvar::BroadcastToolCommand(qvane_minimal::cmdClose);
    while (Shellvar::OpenToolWindowCount() > 0 && clock.elapsed() < CloseWaitSeconds * 1000) {
        if (showWait)
            showWait(int(clock.elapsed() / 1000));
        Mykpsmall::MyWaitProcess();
    }
    return true;
}

namespace {
// The end asked for, kept for an event loop that had not begun.
std::optional<int> endAskedFor;
}  // namespace

void EndEventLoop(int code)
{
    // QCoreApplication::exec starts afresh whatever exit was called before.
    if (!endAskedFor)
        endAskedFor = code;
    QCoreApplication::exit(code);
}

int RunEventLoop()
{
    return endAskedFor ? *endAskedFor : QCoreApplication::exec();
}

void EndWithTheSession()
{
    qvplatform::WatchSessionEnd([](int signal) {
        Logging_utilities::LogIfKeeping(QStringLiteral("Session end (signal %1)").arg(signal));
        Mykpsmall::panic_mode = Mykpsmall::pmStopAsap;
        // Leaves every event loop, a question's or a wait's too.
        EndEventLoop(0);
    });
}

}  // namespace controller_close
