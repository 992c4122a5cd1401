// The controller's tool window lists and the broadcast to real tool
// processes.

#include "Shellvar.h"

#include "../framework/testtool/testtool_harness.h"

#include <algorithm>
#include <csignal>
#include <stdexcept>

using namespace Shellvar;
using testtool::Harness;

// ToolWindowAt counts from the front window at index 0, so after Activate(0x10001) the order is
// 0x10001, 0x10003, 0x10002; indexes past the end or below zero give 0 instead of throwing.
TEST(ToolWindowList, FrontWindowEmptinessAndDeletion)
{
    TToolWindowList list;
    EXPECT_EQ(list.ActiveWindow(), 0u);
    EXPECT_EQ(list.GetAnEmptyWindow(), 0u);
    list.AddAWindow(0x10001);
    list.AddAWindow(0x10002);
    list.AddAWindow(0x10003);
    EXPECT_EQ(list.ActiveWindow(), 0x10003u) << "the newest is in front";
    list.Activate(0x10001);
    EXPECT_EQ(list.ActiveWindow(), 0x10001u);
    EXPECT_EQ(ToolWindowAt(list, 1), 0x10003u);
    EXPECT_EQ(ToolWindowAt(list, 2), 0x10002u);
    EXPECT_EQ(ToolWindowAt(list, 3), 0u);
    EXPECT_EQ(ToolWindowAt(list, -1), 0u);
    // Activating a handle that is not in the list leaves the order as it is.
    list.Activate(0x99999);  // absent: nothing moves
    EXPECT_EQ(list.ActiveWindow(), 0x10001u);

    // SetEmptiness on an absent handle is ignored. GetAnEmptyWindow returns 0x10003 because it
    // stands ahead of 0x10002 in the order.
    list.SetEmptiness(0x10002, true);
    list.SetEmptiness(0x10003, true);
    list.SetEmptiness(0x99999, true);
    EXPECT_EQ(list.GetAnEmptyWindow(), 0x10003u) << "the frontmost empty window";

    // A window reported closed twice is deleted once.
    for (int report = 0; report < 2; ++report) {
        // IndexOf gives a negative index once the handle is gone, so the second report deletes
        // nothing.
        const int i = list.IndexOf(0x10003);
        if (i >= 0)
            list.Delete(i);
    }
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetAnEmptyWindow(), 0x10002u);
    // Only two windows are left, so the valid indexes are 0 and 1. Delete, unlike ToolWindowAt,
    // throws when given an index out of range.
    EXPECT_THROW(list.Delete(2), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Each tool gets one window, and tools 3, 19 and 21 are left out of the count, hence ToolCount -
// 3.
TEST(ToolWindowList, CountSkipsTheControllerAnd19And21)
{
    CreateToolWindowLists();
    for (int tool = 0; tool < My_types_mini::ToolCount; ++tool)
        program_tool_windows[size_t(tool)]->AddAWindow(0x20000 + tool);
    EXPECT_EQ(OpenToolWindowCount(), My_types_mini::ToolCount - 3);
    for (int tool : {3, 19, 21})
        EXPECT_FALSE(IsCountedTool(tool));
    EXPECT_TRUE(IsCountedTool(13));
    FreeToolWindowLists();
    // FreeToolWindowLists also resets the list pointers to null.
    EXPECT_EQ(program_tool_windows[0], nullptr);
}

TEST(Broadcast, ReachesEveryToolWindowButNotTheControllerAndPrunesKilledTools)
{
    Harness h;
    CreateToolWindowLists();
    // Two programs of tool 0, one of tool 13, and one posing as tool 19.
    QList<HWND> windows;
    for (quint8 tool : {quint8(0), quint8(0), quint8(13), quint8(19)}) {
        const HWND w = h.Launch(tool);
        ASSERT_NE(w, 0u) << int(tool);
        program_tool_windows[tool]->AddAWindow(w);
        windows << w;
    }
    // The controller's own shell window sits in tool 3's list, so the broadcast must skip it.
    program_tool_windows[3]->AddAWindow(h.shell);
    // Five windows are listed, but tool 3 and tool 19 are not counted, which leaves the two of
    // tool 0 and the one of tool 13.
    EXPECT_EQ(OpenToolWindowCount(), 3);

    // One of them is killed: it counts as closed and is dropped.
    const qint64 killed = VEDRIX5::WindowProcess(windows[1]);
    // SIGKILL gives the tool no chance to report its own closing, so its window stays listed until
    // a broadcast finds the process dead.
    ASSERT_EQ(::kill(pid_t(killed), SIGKILL), 0);
    ASSERT_TRUE(h.WaitFor([&] { return !qvplatform::ProcessAlive(killed); }));

    // A broadcast drops the killed window; each live tool answers it.
    h.received.clear();
    BroadcastToolCommand(qvane_minimal::cmdReloadLogging);
    // Pruning the dead window leaves windows[0] in front of tool 0's list.
    EXPECT_EQ(program_tool_windows[0]->Count(), 1);
    EXPECT_EQ(program_tool_windows[0]->ActiveWindow(), windows[0]);
    ASSERT_TRUE(h.WaitFor([&] { return h.Received(qvane_minimal::WM_TOOL_COMMAND).size() >= 2; }));
    QList<int> answered;
    for (auto m : h.Received(qvane_minimal::WM_TOOL_COMMAND)) {
        qvane_minimal::TToolCommand command;
        qvane_minimal::DecodeToolCommand(m, command);
        EXPECT_EQ(command.code, qvane_minimal::cmdReloadLogging);
        answered << command.sender_tool;
    }
    std::sort(answered.begin(), answered.end());
    // Tool 19's process really runs, yet it never receives the command, because listing under tool
    // 19 excludes it.
    EXPECT_EQ(answered, QList<int>({0, 13})) << "not tool 19, not the controller itself";

    // Close: every tool window but tool 19's ends.
    BroadcastToolCommand(qvane_minimal::cmdClose);
    ASSERT_TRUE(h.WaitFor([&] { return h.Received(qvane_minimal::WM_TOOL_WINDOW_CLOSED).size() >= 2; }));
    QList<HWND> closed;
    for (const auto &m : h.Received(qvane_minimal::WM_TOOL_WINDOW_CLOSED))
        closed << HWND(m.LParam);
    EXPECT_TRUE(closed.contains(windows[0]));
    EXPECT_TRUE(closed.contains(windows[2]));
    EXPECT_TRUE(h.WaitFor([&] {
        return !VEDRIX5::WindowAlive(windows[0]) && !VEDRIX5::WindowAlive(windows[2]);
    }));
    // Tool 19 was sent no close, so its window is still alive.
    EXPECT_TRUE(VEDRIX5::WindowAlive(windows[3]));
    FreeToolWindowLists();
}

// A broadcast asked for while one is posting (posting yields) goes out after
// it: every window gets the commands in the order they were asked for.
TEST(Broadcast, ABroadcastDuringABroadcastFollowsIt)
{
    CreateToolWindowLists();
    QObject first, second;
    QList<QPair<HWND, int>> got;
    HWND a = 0, b = 0;
    // The lambdas capture a and b by reference because each handle is only known after
    // RegisterWindow returns. The low 16 bits of WParam carry the command code.
    a = qvplatform::RegisterWindow(&first, [&](qvplatform::TMessage &m) { got.append({a, int(m.WParam & 0xFFFF)}); });
    b = qvplatform::RegisterWindow(&second, [&](qvplatform::TMessage &m) { got.append({b, int(m.WParam & 0xFFFF)}); });
    ASSERT_NE(a, 0u);
    program_tool_windows[0]->AddAWindow(a);
    program_tool_windows[13]->AddAWindow(b);
    // The yield hook is replaced so that the first yield inside the outer broadcast starts a
    // second one. The nested flag stops this from recursing, and the original hook is restored
    // once posting ends.
    const auto yield = Mykpsmall::AYieldProcessProc;
    bool nested = false;
    Mykpsmall::AYieldProcessProc = [&] {
        if (!nested) {
            nested = true;
            BroadcastToolCommand(qvane_minimal::cmdClose);
        }
        yield();
    };
    Mykpsmall::ResetYieldThrottle();
    BroadcastToolCommand(qvane_minimal::cmdReloadLogging);
    Mykpsmall::AYieldProcessProc = yield;
    EXPECT_TRUE(nested);
    ASSERT_TRUE(Harness::WaitFor([&] { return got.size() >= 4; }));
    const int reload = qvane_minimal::cmdReloadLogging, close = qvane_minimal::cmdClose;
    // Both reloads arrive before both closes, which shows the nested request was queued behind the
    // outer broadcast and not mixed into it.
    EXPECT_EQ(got, (QList<QPair<HWND, int>>{{a, reload}, {b, reload}, {a, close}, {b, close}}));
    FreeToolWindowLists();
}
