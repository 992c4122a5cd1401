// The buttoned splitter: where its snap buttons sit, what presses report,
// minimums and snapping while dragging, vetoes and hiding with a neighbour.

#include "myElSplit3.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using myElSplit3::TmyElButtonedSplitter;
using myElSplit3::TmyElSplitterHandle;

// Each button takes a quarter of the bar's length beside its middle, so a 200-long bar gets
// 50-wide buttons: the top-left one at 50 and the bottom-right one at 100, swapped when inverted.
TEST(Splitter, SnapButtonRectangles)
{
    // Fields are bar width, height, inset, the two button flags, invert, which button is asked for
    // and the expected rectangle. An inset of 2 takes 1 from each side across the bar (y 1, height
    // 12). A lone bottom-right button spans both quarters (50 to 150). A 3-pixel bar less an inset
    // of 2 gets nothing.
    const struct { int w, h, inset; bool left, right, invert, topLeft; QRect expected; } cases[] = {
        {200, 14, 0, true, true, false, true, QRect(50, 0, 50, 14)},
        {200, 14, 0, true, true, false, false, QRect(100, 0, 50, 14)},
        {200, 14, 0, true, true, true, true, QRect(100, 0, 50, 14)},
        {200, 14, 0, true, true, true, false, QRect(50, 0, 50, 14)},
        {200, 14, 2, true, true, false, true, QRect(50, 1, 50, 12)},   // one bevel of width 1
        {200, 14, 0, false, true, false, false, QRect(50, 0, 100, 14)}, // only the bottom-or-right one
        {200, 14, 0, false, true, false, true, QRect()},
        {6, 300, 0, true, true, false, false, QRect(0, 150, 6, 75)},     // an upright bar
        {200, 3, 2, true, true, false, true, QRect()},                  // too thin for buttons
    };
    for (const auto &c : cases)
        EXPECT_EQ(TmyElSplitterHandle::SnapButtonRect(c.topLeft, c.w, c.h, c.inset, true, c.left, c.right, c.invert),
                  c.expected)
            << c.w << "x" << c.h << " inset " << c.inset << " topLeft " << c.topLeft;
    // A false fifth argument yields an empty rectangle, even for a bar that would otherwise get
    // both buttons.
    EXPECT_EQ(TmyElSplitterHandle::SnapButtonRect(true, 200, 14, 0, false, true, true, false), QRect());
}

// A horizontal splitter whose two labels are set to 200 each, putting the bar at 200; the two
// sizes add to 400, the full range of positions the tests below expect, within a widget 405 wide.
struct SplitterFixture : ::testing::Test {
    TmyElButtonedSplitter splitter{Qt::Horizontal};
    QLabel *left = new QLabel(QStringLiteral("left"));
    QLabel *right = new QLabel(QStringLiteral("right"));
    // Every reported press appends its isLeft flag, so the order of clicks can be checked.
    QList<bool> presses;
    SplitterFixture()
    {
        splitter.addWidget(left);
        splitter.addWidget(right);
        splitter.resize(405, 300);
        splitter.setSizes({200, 200});
        splitter.SetShowSnapButton(true);
        splitter.OnButtonPressed = [this](TmyElButtonedSplitter *, bool isLeft) { presses << isLeft; };
        splitter.show();
        // The window must be exposed before synthetic mouse events reach the bar.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    }
};

TEST_F(SplitterFixture, PressesOnButtonsAreReportedOnlyWhenReleasedOnThem)
{
    TmyElSplitterHandle *bar = splitter.Bar();
    ASSERT_NE(bar, nullptr);
    const QRect top = bar->SnapButtonRect(true), bottom = bar->SnapButtonRect(false);
    ASSERT_FALSE(top.isEmpty());
    // The bottom click is reported as false, then the top click as true, matching the expected
    // list below.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bottom.center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, top.center());
    // Pressed on a button but released elsewhere: nothing.
    QTest::mousePress(bar, Qt::LeftButton, {}, top.center());
    // This release point sits near the bar's bottom end, outside both buttons, which lie in the
    // middle half of its length.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(2, bar->height() - 2));
    EXPECT_EQ(presses, (QList<bool>{false, true}));
    // Reporting the presses leaves the bar where it was.
    EXPECT_EQ(splitter.Position(), 200);

    // Without the top-left button only the other one remains, and it still reports false.
    splitter.SnapTopLeft = false;
    EXPECT_TRUE(bar->SnapButtonRect(true).isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->SnapButtonRect(false).center());
    EXPECT_EQ(presses.last(), false);
}

TEST_F(SplitterFixture, DraggingKeepsMinimumsOrSnapsAndMayBeRefused)
{
    // A drop at 10, below the 50 minimum, is held at the minimum while AutoSnap is off.
    splitter.MinSizeTopLeft = 50;
    splitter.StopSizing(10);
    EXPECT_EQ(splitter.Position(), 50);
    EXPECT_FALSE(splitter.SnappedTopLeft());

    // With AutoSnap the same drop collapses the top-left side to 0 instead.
    splitter.AutoSnap = true;
    splitter.StopSizing(10);
    EXPECT_EQ(splitter.Position(), 0);
    EXPECT_TRUE(splitter.SnappedTopLeft());

    int changed = 0;
    splitter.OnPositionChanged = [&](TmyElButtonedSplitter *) { ++changed; };
    // Refusing through accept leaves the position at 0 and suppresses OnPositionChanged.
    splitter.OnPositionChanging = [](TmyElButtonedSplitter *, int &pos, bool &accept) { accept = pos != 300; };
    splitter.StopSizing(300);
    EXPECT_EQ(splitter.Position(), 0);
    EXPECT_EQ(changed, 0);
    // The handler may rewrite pos: the drop at 250 lands at 123 and counts as one change.
    splitter.OnPositionChanging = [](TmyElButtonedSplitter *, int &pos, bool &) { pos = 123; };
    splitter.StopSizing(250);
    EXPECT_EQ(splitter.Position(), 123);
    EXPECT_EQ(changed, 1);

    // A real drag of the bar goes the same way.
    splitter.OnPositionChanging = nullptr;
    TmyElSplitterHandle *bar = splitter.Bar();
    const QPoint grip(2, 10);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(40, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(40, 0));
    // With the handler cleared, a drag of 40 from 123 lands unaltered at 163.
    EXPECT_EQ(splitter.Position(), 163);
}

TEST_F(SplitterFixture, AutoHideFollowsTheNeighbours)
{
    // Hiding the left neighbour hides the bar, and showing it brings the bar back.
    splitter.SetAutoHide(true);
    EXPECT_TRUE(splitter.Bar()->isVisible());
    left->hide();
    EXPECT_FALSE(splitter.Bar()->isVisible());
    left->show();
    EXPECT_TRUE(splitter.Bar()->isVisible());
}

// While the button is held, only the feedback mark and DragPosition follow the mouse; Position and
// OnPositionChanging wait for the release.
TEST_F(SplitterFixture, DraggingMovesOnlyTheFeedbackUntilTheMouseIsLetGo)
{
    int asked = 0;
    splitter.OnPositionChanging = [&](TmyElButtonedSplitter *, int &, bool &) { ++asked; };
    TmyElSplitterHandle *bar = splitter.Bar();
    const QPoint grip(2, 10);
    for (auto style : {myElSplit3::ersLine, myElSplit3::ersPattern}) {
        splitter.ResizeStyle = style;
        // Sizes are reset each round because the previous round's release left the bar at 240.
        splitter.setSizes({200, 200});
        asked = 0;
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        QTest::mouseMove(bar, grip + QPoint(30, 0));
        QTest::mouseMove(bar, grip + QPoint(40, 0));
        EXPECT_EQ(splitter.Position(), 200);
        EXPECT_EQ(asked, 0);
        ASSERT_NE(splitter.Feedback(), nullptr);
        EXPECT_TRUE(splitter.Feedback()->isVisible());
        // 200 plus the 40-pixel move.
        EXPECT_EQ(splitter.DragPosition(), 240);
        // A line one pixel wide in the middle of the bar, or a band as thick as it.
        const QRect mark = splitter.Feedback()->geometry();
        // The mark is placed in global coordinates: a line starts half a handle width past the
        // drag position, a pattern band starts at it.
        const int x = splitter.mapToGlobal(QPoint(240, 0)).x();
        EXPECT_EQ(mark.width(), style == myElSplit3::ersLine ? 1 : splitter.handleWidth());
        EXPECT_EQ(mark.left(), style == myElSplit3::ersLine ? x + splitter.handleWidth() / 2 : x);
        EXPECT_EQ(mark.height(), splitter.height());
        // The release commits 240, asks the handler exactly once and removes the feedback.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(40, 0));
        EXPECT_EQ(splitter.Position(), 240);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(splitter.Feedback(), nullptr);
    }
}

// Escape removes the feedback mid-drag, so the later release changes nothing and the bar stays at
// 200.
TEST_F(SplitterFixture, EscapeOrStopModeEndsADragOrPressWithoutActing)
{
    TmyElSplitterHandle *bar = splitter.Bar();
    const QPoint grip(2, 10);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(60, 0));
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_EQ(splitter.Feedback(), nullptr);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(60, 0));
    EXPECT_EQ(splitter.Position(), 200);

    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(60, 0));
    // StopMode ends the drag the same way.
    splitter.StopMode();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(60, 0));
    EXPECT_EQ(splitter.Position(), 200);

    // StopMode also drops a press on a button, so its release is not reported.
    const QPoint button = bar->SnapButtonRect(true).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, button);
    splitter.StopMode();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, button);
    EXPECT_TRUE(presses.isEmpty());
}

// Dragging 210 left of 200 passes 0: without AutoSnap the mark stops at MinSizeTopLeft, with it at
// 0. Dragging 150 right would reach 350, but the right label's 150 minimum caps it at 250.
TEST_F(SplitterFixture, TheFeedbackKeepsToTheMinimumsOrToTheEdgesWithAutoSnap)
{
    TmyElSplitterHandle *bar = splitter.Bar();
    const QPoint grip(2, 10);
    right->setMinimumWidth(150);
    for (bool autoSnap : {false, true}) {
        splitter.AutoSnap = autoSnap;
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        QTest::mouseMove(bar, grip - QPoint(210, 0));
        EXPECT_EQ(splitter.DragPosition(), autoSnap ? 0 : splitter.MinSizeTopLeft);
        QTest::mouseMove(bar, grip + QPoint(150, 0));
        EXPECT_EQ(splitter.DragPosition(), 400 - 150) << "the right widget's own minimum holds";
        // StopMode before the release keeps the position at 200 for the next round.
        splitter.StopMode();
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip);
    }
}

TEST_F(SplitterFixture, TheCursorOverASnapButtonIsItsOwn)
{
    splitter.SnapButtonCursor = Qt::PointingHandCursor;
    TmyElSplitterHandle *bar = splitter.Bar();
    // Over a button the bar shows SnapButtonCursor; elsewhere it shows the horizontal split
    // cursor.
    QTest::mouseMove(bar, bar->SnapButtonRect(true).center());
    EXPECT_EQ(bar->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(bar, QPoint(2, bar->height() - 2));
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);
}

TEST_F(SplitterFixture, ASnappedSideStaysCollapsedAndItsSizesFollowTheSplitter)
{
    splitter.AutoSnap = true;
    // 390 leaves 10 on the right; with AutoSnap that side collapses, putting the bar at 400 and
    // remembering the 200 the right side had.
    splitter.StopSizing(390);  // leaves less than the minimum on the right
    ASSERT_TRUE(splitter.SnappedBottomRight());
    EXPECT_EQ(splitter.Position(), 400);
    EXPECT_EQ(splitter.SizeBeforeSnap(), 200);
    EXPECT_EQ(splitter.BottomRightSizeBeforeSnap(), 200);

    // Widening keeps the right side collapsed at the new end, 600, and SizeBeforeSnap follows as
    // the width minus the remembered 200: 605 − 200 = 405.
    splitter.resize(605, 300);  // wider: still collapsed on the right
    EXPECT_TRUE(splitter.SnappedBottomRight());
    EXPECT_EQ(splitter.Position(), 600);
    EXPECT_EQ(splitter.SizeBeforeSnap(), 605 - 200);
    // Shrinking to 305 puts the bar at 300 and SizeBeforeSnap at 105.
    splitter.resize(305, 300);  // narrower than the remembered position
    EXPECT_EQ(splitter.Position(), 300);
    EXPECT_EQ(splitter.SizeBeforeSnap(), 305 - 200);

    splitter.resize(405, 300);
    // Back at 405 wide, a drop at 150 unsnaps and records 150 as the top-left size.
    splitter.StopSizing(150);
    EXPECT_FALSE(splitter.SnappedBottomRight());
    EXPECT_EQ(splitter.TopLeftSizeBeforeSnap(), 150);
    // A drop at 5 snaps to the top-left and remembers 150 as the size to return to.
    splitter.StopSizing(5);
    ASSERT_TRUE(splitter.SnappedTopLeft());
    EXPECT_EQ(splitter.SizeBeforeSnap(), 150);
    EXPECT_EQ(splitter.TopLeftSizeBeforeSnap(), 150);
    splitter.resize(105, 300);
    EXPECT_EQ(splitter.Position(), 0);
    EXPECT_EQ(splitter.SizeBeforeSnap(), splitter.MinSizeTopLeft) << "never below the minimum";
}

// FindControl returns the left label, the widget before the bar, and nothing once that label is
// disabled.
TEST_F(SplitterFixture, FindControlNamesTheVisibleEnabledWidgetBeforeTheBar)
{
    EXPECT_EQ(splitter.FindControl(), left);
    left->setEnabled(false);
    EXPECT_EQ(splitter.FindControl(), nullptr);
}
