/*
 * Tests CloseToolsBeforeExit and ToolsOpenText: the text of the close question, how the answer
 * decides whether closing goes on, the wait for tools told to close, the refusal of a nested
 * close, and where the question box opens. Each test creates the tool window lists first and frees
 * them last. Mykpsmall::MsgDlgHook takes the place of the dialog, recording its text and flags and
 * returning a chosen answer, and is reset to null after each use so later code shows real boxes.
 */
#include "Mykpsmall.h"
#include "Shellvar.h"
#include "controller_close.h"
#include "qvane_minimal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QObject>

#include <gtest/gtest.h>

#include <utility>

using namespace controller_close;

TEST(CloseQuery, QuestionNamesOneToolOrCountsThem)
{
    // With one tool open, its name is given; list index 1 is named Siftline.
    EXPECT_EQ(ToolsOpenText(1, 1), QStringLiteral("Siftline is still open."));
    // With more than one tool, only the count is given, so the second argument does not matter.
    EXPECT_EQ(ToolsOpenText(3, 0), QStringLiteral("3 Tools are still open."));
}

TEST(CloseQuery, AnswerDecidesAndToolsAreWaitedFor)
{
    Shellvar::CreateToolWindowLists();
    // In the third case the tool never removes itself from its list, so the close runs through the
    // whole wait before it goes on.
    const struct { int answer; bool toolResponds, closes, told; } cases[] = {
        {Mykpsmall::mrYes, true, true, true},
        {Mykpsmall::mrNo, true, false, false},
        {Mykpsmall::mrYes, false, true, true},  // a tool that does not react: 3 s, then go
    };
    for (const auto &c : cases) {
        QObject window;
        int told = 0;
        qvplatform::HWND hwnd = 0;
        hwnd = qvplatform::RegisterWindow(&window, [&](qvplatform::TMessage &m) {
            // Only a close command counts; the command sits in the low 16 bits of WParam.
            if (m.Msg != qvane_minimal::WM_TOOL_COMMAND || (m.WParam & 0xFFFF) != qvane_minimal::cmdClose)
                return;
            ++told;
            // This is the same list the window is added to below, so removing the window there is
            // how a closing tool is seen.
            auto &list = *Shellvar::program_tool_windows[13];
            if (c.toolResponds && list.IndexOf(hwnd) >= 0)
                list.Delete(list.IndexOf(hwnd));
        });
        Shellvar::program_tool_windows[13]->AddAWindow(hwnd);
        Shellvar::program_tool_windows[19]->AddAWindow(0x7FFFFFF0);  // never counted
        QString question;
        unsigned questionFlags = 0;
        Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &, unsigned flags) {
            question = text;
            questionFlags = flags;
            return c.answer;
        };
        int lastSecond = -1;
        QElapsedTimer clock;
        clock.start();
        // The callback gets each second of the wait; lastSecond keeps the last value passed.
        EXPECT_EQ(CloseToolsBeforeExit([&](int s) { lastSecond = s; }), c.closes);
        const qint64 spent = clock.elapsed();
        Mykpsmall::MsgDlgHook = nullptr;
        // The window in list 13 is the one the question names.
        EXPECT_TRUE(question.startsWith(QStringLiteral("GlyphTally is still open.\r"))) << question.toStdString();
        EXPECT_TRUE(questionFlags & Mykpsmall::MB_HELP) << "the question has a Help button";
        EXPECT_EQ(told > 0, c.told);
        if (c.told && !c.toolResponds) {
            EXPECT_GE(spent, CloseWaitSeconds * 1000);
            // A full wait of CloseWaitSeconds reports the seconds 0 through CloseWaitSeconds - 1.
            EXPECT_EQ(lastSecond, CloseWaitSeconds - 1);
        }
        // The lists are cleared so the next case starts with no tool open.
        for (auto &list : Shellvar::program_tool_windows)
            list->Clear();
    }
    // Nothing open: no question at all.
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) -> int {
        ADD_FAILURE() << "asked although no tool is open";
        return Mykpsmall::mrNo;
    };
    EXPECT_TRUE(CloseToolsBeforeExit());
    Mykpsmall::MsgDlgHook = nullptr;
    Shellvar::FreeToolWindowLists();
}

// Closing asked for again while the first close asks or waits for the tools
// is refused at once; the first one goes on and decides.
TEST(CloseQuery, SecondCloseWhileWaitingIsRefused)
{
    Shellvar::CreateToolWindowLists();
    QObject window;
    const qvplatform::HWND hwnd = qvplatform::RegisterWindow(&window, [](qvplatform::TMessage &) {});
    Shellvar::program_tool_windows[13]->AddAWindow(hwnd);
    int questions = 0;
    Mykpsmall::MsgDlgHook = [&](const QString &, const QString &, unsigned) {
        ++questions;
        return int(Mykpsmall::mrYes);
    };
    const auto yield = Mykpsmall::AYieldProcessProc;
    int inner = -1;
    bool asked = false;  // once: without the guard the call would recurse
    // The yield hook runs while the outer close waits, so the inner close starts while the first
    // one is still in progress.
    Mykpsmall::AYieldProcessProc = [&] {
        if (!std::exchange(asked, true))
            inner = CloseToolsBeforeExit() ? 1 : 0;
        // The tool closes once the second close has been tried.
        Shellvar::program_tool_windows[13]->Clear();
        // The saved hook still runs, so events go on being processed during the wait.
        yield();
    };
    EXPECT_TRUE(CloseToolsBeforeExit());
    Mykpsmall::AYieldProcessProc = yield;
    Mykpsmall::MsgDlgHook = nullptr;
    // An inner result of 0 means it was refused, and a single question shows that it never asked.
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(questions, 1);
    Shellvar::FreeToolWindowLists();
}

// The question is about the window being closed: it opens over that
// window, also when the window was closed from the task bar while another
// was active, or is minimized.
TEST(CloseQuery, QuestionOpensOverTheWindowBeingClosed)
{
    Shellvar::CreateToolWindowLists();
    QObject tool;
    Shellvar::program_tool_windows[13]->AddAWindow(qvplatform::RegisterWindow(&tool, [](qvplatform::TMessage &) {}));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool minimized : {false, true}) {
        SCOPED_TRACE(minimized ? "minimized" : "not active");
        QWidget closing, other;
        // The two windows sit in opposite corners, so a box centred over the active window would
        // fail the check.
        closing.setGeometry(area.right() - 560, area.bottom() - 460, 500, 400);
        other.setGeometry(area.left() + 10, area.top() + 10, 100, 100);
        closing.show();
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        if (minimized)
            closing.showMinimized();
        QRect box;
        // With a delay of 0, the timer fires inside the question's modal loop, which is why the
        // box can be measured before the call returns.
        QTimer::singleShot(0, [&] {
            if (QWidget *question = QApplication::activeModalWidget()) {
                box = question->frameGeometry();
                question->close();  // not Yes: the controller stays
            }
        });
        EXPECT_FALSE(CloseToolsBeforeExit({}, &closing));
        ASSERT_FALSE(box.isNull()) << "no question";
        // The box's centre must be within 2 pixels (Manhattan distance) of the closing window's
        // frame centre.
        EXPECT_LE((box.center() - closing.frameGeometry().center()).manhattanLength(), 2)
            << box.center().x() << "," << box.center().y();
    }
    Shellvar::FreeToolWindowLists();
}
