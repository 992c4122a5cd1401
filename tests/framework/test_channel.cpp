// The launcher and the command channel between real processes: the stand-in
// tool program is started by tool index and talks back to this process,
// which plays the controller.

#include "testtool/testtool_harness.h"

#include "qvnamedmutex.h"

#include <QFile>
#include <QScopeGuard>

#include <csignal>
#include <optional>
#include <utility>

using namespace qvane_minimal;
using testtool::Harness;

TEST(Channel, LaunchedToolReportsItsWindowAndPostsACommand)
{
    Harness h;
    const HWND tool = h.Launch(My_types_mini::tt_siftline, QStringLiteral("66"));
    ASSERT_NE(tool, 0u) << "the tool did not report its window";

    const auto opened = h.Received(WM_TOOL_WINDOW_OPENED);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].WParam & 0xFF, My_types_mini::tt_siftline);
    EXPECT_EQ(VEDRIX5::WindowTool(tool), int(My_types_mini::tt_siftline));
    // Recorded right after the report.
    EXPECT_TRUE(h.WaitFor(
        [&] { return VEDRIX5::GetActiveMainToolWindow(My_types_mini::tt_siftline) == tool; }));

    ASSERT_TRUE(h.WaitFor([&] { return !h.Received(WM_TOOL_COMMAND).isEmpty(); }));
    TMessage m = h.Received(WM_TOOL_COMMAND).first();
    TToolCommand command;
    ASSERT_TRUE(DecodeToolCommand(m, command));
    EXPECT_EQ(command.code, cmdShowToolSettings);
    EXPECT_EQ(command.sender_tool, My_types_mini::tt_siftline);
    EXPECT_EQ(command.sender_window, tool);
    // A tool announces itself before its command.
    const auto activated = h.Received(WM_TOOL_ACTIVATED);
    ASSERT_FALSE(activated.isEmpty());
    EXPECT_EQ(activated[0].WParam, My_types_mini::tt_siftline);
    EXPECT_EQ(HWND(activated[0].LParam), tool);
}

TEST(Channel, ToolAnswersACommandAndEndsOnClose)
{
    Harness h;
    const HWND tool = h.Launch(My_types_mini::tt_tallyset);
    ASSERT_NE(tool, 0u);
    ASSERT_TRUE(PostToolCommand(tool, cmdWindowHasData));
    ASSERT_TRUE(h.WaitFor([&] { return !h.Received(WM_TOOL_COMMAND).isEmpty(); }));
    TMessage reply = h.Received(WM_TOOL_COMMAND).first();
    TToolCommand command;
    DecodeToolCommand(reply, command);
    EXPECT_EQ(command.code, cmdWindowHasData);
    EXPECT_EQ(command.sender_window, tool);

    const qint64 pid = VEDRIX5::WindowProcess(tool);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(PostToolCommand(tool, cmdClose));
    ASSERT_TRUE(h.WaitFor([&] { return !h.Received(WM_TOOL_WINDOW_CLOSED).isEmpty(); }));
    EXPECT_EQ(HWND(h.Received(WM_TOOL_WINDOW_CLOSED).first().LParam), tool);
    EXPECT_TRUE(h.WaitFor([&] { return !qvplatform::ProcessAlive(pid); }));
    EXPECT_FALSE(VEDRIX5::WindowAlive(tool));
}

TEST(Channel, ParametersArriveAsArgumentsWithoutAShell)
{
    Harness h;
    const QString argsFile = h.programDir.path() + QStringLiteral("/args.txt");
    qputenv("QV_TESTTOOL_ARGS_FILE", argsFile.toLocal8Bit());
    struct Case {
        QString params;
        bool flag;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("\"my texts/a b.txt\" x"), false, {QStringLiteral("my texts/a b.txt"), QStringLiteral("x")}},
        {QString(), true, {QStringLiteral("1720")}},
        {QStringLiteral("x"), true, {QStringLiteral("x"), QStringLiteral("1720")}},
        {QStringLiteral("$(touch pwned) ;x"), false, {QStringLiteral("$(touch"), QStringLiteral("pwned)"), QStringLiteral(";x")}},
    };
    for (const Case &c : cases) {
        QFile::remove(argsFile);
        ASSERT_NE(h.Launch(My_types_mini::tt_file_viewer, c.params, c.flag), 0u) << qPrintable(c.params);
        QFile f(argsFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList got = QString::fromUtf8(f.readAll()).split(u'\n');
        got.removeAll(QString());
        EXPECT_EQ(got, c.expected) << qPrintable(c.params);
    }
    qunsetenv("QV_TESTTOOL_ARGS_FILE");
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST(Channel, LaunchRefusesWhatIsNotAProgram)
{
    Harness h;
    // Missing program file.
    EXPECT_FALSE(LaunchTool(My_types_mini::tt_scathefind, {}, false));
    // A file that is there but not executable.
    QFile plain(h.programDir.path() + u'/' + My_types::GetShortToolFilename(My_types_mini::tt_twinspell));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    plain.close();
    EXPECT_FALSE(LaunchTool(My_types_mini::tt_twinspell, {}, false));
    // No program for "none".
    EXPECT_FALSE(LaunchTool(My_types_mini::tt_none, {}, false));
    // The controller runs already: nothing is started.
    EXPECT_TRUE(LaunchTool(My_types_mini::tt_controller, {}, false));
    EXPECT_TRUE(h.OpenedWindows().isEmpty());
}

// A tool that starts the controller waits for the controller that comes to
// run: the one it started, or, where that one hands its start over to a
// controller that runs and ends, that controller until it is ready, however
// long after the one started has ended. The word that a controller was
// ready, left in the shared state by one that has ended, counts for none.
TEST(Channel, ControllerLaunchWaitsForTheControllerThatRuns)
{
    Harness h;
    // The controller started writes its process id and ends at once, as
    // one that handed its start over or refused to start does.
    const QString program =
        h.programDir.path() + u'/' + My_types::GetShortToolFilename(My_types_mini::tt_controller);
    const QString ended = h.programDir.path() + QStringLiteral("/ended");
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho $$ > \"$1\"\nexit $2\n");
    }
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Whether the controller started has ended.
    const auto startedEnded = [&] {
        QFile file(ended);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const qint64 pid = file.readAll().trimmed().toLongLong();
        return pid > 0 && !qvplatform::ProcessAlive(pid);
    };
    const struct {
        const char *what;
        bool running;  // another controller holds the lock, ready a while after the started one has ended
        int exitCode;
        bool launched;
    } cases[] = {
        {"handed over to a controller that runs", true, 0, true},
        {"refused, with the word of a controller that has ended", false, 1, false},
    };
    const auto yield = Mykpsmall::AYieldProcessProc;
    const auto restore = qScopeGuard([&] {
        Mykpsmall::AYieldProcessProc = yield;
        VEDRIX5::SetQShellInitialised(false);
    });
    for (const auto &c : cases) {
        QFile::remove(ended);
        VEDRIX5::SetShellWnd(0);
        VEDRIX5::SetQShellInitialised(!c.running);
        std::optional<qvplatform::NamedMutex> lock;
        if (c.running) {
            lock.emplace(SuiteMutexName);
            ASSERT_TRUE(lock->Create()) << lock->Error().toStdString();
        }
        // The running controller becomes ready at the second wait after the
        // one that saw the controller started ended: in between, the launch
        // has seen it ended, with no controller ready, and waited on.
        int waitsSinceTheEnd = 0;
        Mykpsmall::AYieldProcessProc = [&] {
            if (c.running && !VEDRIX5::GetQShellInitialised() &&
                (waitsSinceTheEnd > 0 || startedEnded()) && ++waitsSinceTheEnd == 2) {
                VEDRIX5::SetShellWnd(h.shell);
                VEDRIX5::SetQShellInitialised(true);
            }
            yield();
        };
        const QString params = u'"' + ended + QStringLiteral("\" ") + QString::number(c.exitCode);
        EXPECT_EQ(LaunchTool(My_types_mini::tt_controller, params, false), c.launched) << c.what;
        EXPECT_TRUE(startedEnded()) << c.what << ": the wait ended before the controller started had";
        EXPECT_EQ(waitsSinceTheEnd, c.running ? 2 : 0) << c.what;
    }
}

// A launch asked for while another one waits for its tool is turned away;
// the first one still sees its own tool report.
TEST(Channel, LaunchWhileAnotherWaitsIsTurnedAway)
{
    Harness h;
    h.LinkTool(My_types_mini::tt_tallyset);
    const auto yield = Mykpsmall::AYieldProcessProc;
    int inner = -1;
    bool asked = false;  // once: without the guard the call would recurse
    Mykpsmall::AYieldProcessProc = [&] {
        if (!std::exchange(asked, true))
            inner = LaunchTool(My_types_mini::tt_tallyset, {}, false) ? 1 : 0;
        yield();
    };
    const HWND tool = h.Launch(My_types_mini::tt_siftline);
    Mykpsmall::AYieldProcessProc = yield;
    EXPECT_NE(tool, 0u);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(h.OpenedWindows().size(), 1);
}

TEST(Channel, KilledToolCountsAsClosed)
{
    Harness h;
    const HWND tool = h.Launch(My_types_mini::tt_prominor);
    ASSERT_NE(tool, 0u);
    const qint64 pid = VEDRIX5::WindowProcess(tool);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(h.WaitFor([&] { return !qvplatform::ProcessAlive(pid); }));
    EXPECT_FALSE(VEDRIX5::WindowAlive(tool));
    EXPECT_EQ(VEDRIX5::GetActiveMainToolWindow(My_types_mini::tt_prominor), 0u);
    EXPECT_FALSE(qvplatform::PostMessage(tool, WM_TOOL_COMMAND, 66, 0));
}
