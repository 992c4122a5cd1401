// The buttoned splitter: where its snap buttons sit, what presses report,
// minimums and snapping while dragging, vetoes and hiding with a neighbour.

#include "myElSplit3.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using myElSplit3::TmyElButtonedSplitter;
using myElSplit3::TmyElSplitterHandle;

TEST(Splitter, SnapButtonRectangles)
{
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
    EXPECT_EQ(TmyElSplitterHandle::SnapButtonRect(true, 200, 14, 0, false, true, true, false), QRect());
}

struct SplitterFixture : ::testing::Test {
    TmyElButtonedSplitter splitter{Qt::Horizontal};
    QLabel *left = new QLabel(QStringLiteral("left"));
    QLabel *right = new QLabel(QStringLiteral("right"));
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
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    }
};

TEST_F(SplitterFixture, PressesOnButtonsAreReportedOnlyWhenReleasedOnThem)
{
    TmyElSplitterHandle *bar = splitter.Bar();
    ASSERT_NE(bar, nullptr);
    const QRect top = bar->SnapButtonRect(true), bottom = bar->SnapButtonRect(false);
    ASSERT_FALSE(top.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bottom.center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, top.center());
    // Pressed on a button but released elsewhere: nothing.
    QTest::mousePress(bar, Qt::LeftButton, {}, top.center());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(2, bar->height() - 2));
    EXPECT_EQ(presses, (QList<bool>{false, true}));
    EXPECT_EQ(splitter.Position(), 200);

    splitter.SnapTopLeft = false;
    EXPECT_TRUE(bar->SnapButtonRect(true).isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->SnapButtonRect(false).center());
    EXPECT_EQ(presses.last(), false);
}

TEST_F(SplitterFixture, DraggingKeepsMinimumsOrSnapsAndMayBeRefused)
{
    splitter.MinSizeTopLeft = 50;
    splitter.StopSizing(10);
    EXPECT_EQ(splitter.Position(), 50);
    EXPECT_FALSE(splitter.SnappedTopLeft());

    splitter.AutoSnap = true;
    splitter.StopSizing(10);
    EXPECT_EQ(splitter.Position(), 0);
    EXPECT_TRUE(splitter.SnappedTopLeft());

    int changed = 0;
    splitter.OnPositionChanged = [&](TmyElButtonedSplitter *) { ++changed; };
    splitter.OnPositionChanging = [](TmyElButtonedSplitter *, int &pos, bool &accept) { accept = pos != 300; };
    splitter.StopSizing(300);
    EXPECT_EQ(splitter.Position(), 0);
    EXPECT_EQ(changed, 0);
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
    EXPECT_EQ(splitter.Position(), 163);
}

TEST_F(SplitterFixture, AutoHideFollowsTheNeighbours)
{
    splitter.SetAutoHide(true);
    EXPECT_TRUE(splitter.Bar()->isVisible());
    left->hide();
    EXPECT_FALSE(splitter.Bar()->isVisible());
    left->show();
    EXPECT_TRUE(splitter.Bar()->isVisible());
}
