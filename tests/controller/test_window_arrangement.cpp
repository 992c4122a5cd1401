// Where tiling and cascading put the tool windows.

#include "window_arrangement.h"

#include <QRect>

#include <gtest/gtest.h>

using namespace window_arrangement;

namespace {
QRect rect(const TWindowPlace &p) { return QRect(p.x, p.y, p.width, p.height); }
}  // namespace

TEST(WindowArrangement, TilesAndCascade)
{
    const QSize screen(1000, 800);
    EXPECT_TRUE(TilePlaces({}, screen, false).isEmpty());  // no windows: nothing moves, no division
    EXPECT_TRUE(CascadePlaces({{}, {}, {}}, screen, 20).isEmpty());

    const QList<TPlacedWindow> side = TilePlaces({0x10001, 0x10002, 0x10003}, screen, false);
    ASSERT_EQ(side.size(), 3);
    EXPECT_EQ(rect(side[2].second), QRect(666, 0, 333, 800));
    const QList<TPlacedWindow> stacked = TilePlaces({0x10001, 0x10002, 0x10003}, screen, true);
    EXPECT_EQ(rect(stacked[1].second), QRect(0, 266, 1000, 266));

    // Tool 0 has two windows, tool 2 one: x by tool, y one caption further
    // for each window, three quarters of the screen each.
    const QList<TPlacedWindow> cascade = CascadePlaces({{0x10001, 0x10002}, {}, {0x10003}}, screen, 20);
    ASSERT_EQ(cascade.size(), 3);
    EXPECT_EQ(cascade[0].first, 0x10001u);
    EXPECT_EQ(rect(cascade[0].second), QRect(20, 60, 750, 600));
    EXPECT_EQ(rect(cascade[1].second), QRect(20, 80, 750, 600));
    EXPECT_EQ(rect(cascade[2].second), QRect(60, 100, 750, 600));

    // The place survives the trip through a message's two parameters.
    qint64 w = 0, l = 0;
    qvplatform::MoveWindowParams(TWindowPlace{-5, 7, 640, 480}, w, l);
    EXPECT_EQ(rect(qvplatform::WindowPlaceFromParams(w, l)), QRect(-5, 7, 640, 480));
}

// The main window's place in the work area: its frame (known, or expected
// before the desktop has drawn one) inside, the title bar never above the
// work area's top.
TEST(WindowArrangement, PlaceInWorkAreaKeepsTheWholeFrameInside)
{
    const QRect work(0, 30, 1366, 700); // a panel along the top
    const QSize framed(408, 332);       // an inside of 400 x 300 with a title bar and a border
    const struct {
        const char *what;
        QPoint at;  // the frame's top left asked for
        bool atTopLeft;
        QPoint placed;
    } cases[] = {
        {"first start: at the top left", QPoint(300, 300), true, QPoint(0, 30)},
        {"remembered inside the area", QPoint(300, 300), false, QPoint(300, 300)},
        {"remembered under the panel", QPoint(300, 10), false, QPoint(300, 30)},
        {"remembered past the right and bottom", QPoint(1200, 600), false, QPoint(958, 398)},
    };
    for (const auto &c : cases) {
        const QPoint placed = PlaceInWorkArea(QRect(c.at, framed), work, c.atTopLeft);
        EXPECT_EQ(placed, c.placed) << c.what;
        EXPECT_TRUE(work.contains(QRect(placed, framed))) << c.what;
    }
}
