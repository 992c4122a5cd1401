/*
 * Computes where tool windows go without touching them, then hands each place to the window's
 * owner: TilePlaces, CascadePlaces and PlaceInWorkArea only do arithmetic, and MoveWindows posts
 * each result as a move message.
 */
#include "window_arrangement.h"

#include <algorithm>

#include "Mykpsmall.h"

namespace window_arrangement {

QList<TPlacedWindow> TilePlaces(const QList<HWND> &windows, QSize maximised, bool horizontal)
{
    QList<TPlacedWindow> places;
    const int n = int(windows.size());
    if (n == 0)
        return places;
    // Integer division leaves the remainder unused: a width of 1000 over 3 windows gives cells of
    // 333, ending at 999.
    const int w = horizontal ? maximised.width() : maximised.width() / n;
    const int h = horizontal ? maximised.height() / n : maximised.height();
    for (int i = 0; i < n; ++i)
        places.append({windows[i], TWindowPlace{horizontal ? 0 : i * w, horizontal ? i * h : 0, w, h}});
    return places;
}

QList<TPlacedWindow> CascadePlaces(const QList<QList<HWND>> &toolWindows, QSize maximised, int caption)
{
    QList<TPlacedWindow> places;
    // y keeps growing across tools while x depends only on the tool: with caption 20 and two
    // tool-0 windows at y 60 and 80, tool 1's first sits at (40, 100).
    int y = 3 * caption;
    for (int tool = 0; tool < toolWindows.size(); ++tool)
        for (HWND window : toolWindows[tool]) {
            // Dividing before multiplying rounds down first: 1001 gives 250 × 3 = 750.
            places.append({window, TWindowPlace{caption * (tool + 1), y, maximised.width() / 4 * 3,
                                                maximised.height() / 4 * 3}});
            y += caption;
        }
    return places;
}

QPoint PlaceInWorkArea(const QRect &framed, const QRect &work, bool atTopLeft)
{
    if (atTopLeft)
        return work.topLeft();
    QRect r = framed;
    // Right and bottom are clamped before left and top, so a frame larger than the work area ends
    // with its top left at the work area's.
    r.moveRight(std::min(r.right(), work.right()));
    r.moveBottom(std::min(r.bottom(), work.bottom()));
    r.moveLeft(std::max(r.left(), work.left()));
    r.moveTop(std::max(r.top(), work.top()));
    return r.topLeft();
}

void MoveWindows(const QList<TPlacedWindow> &places)
{
    for (const TPlacedWindow &p : places) {
        qint64 wParam = 0, lParam = 0;
        qvplatform::MoveWindowParams(p.second, wParam, lParam);
        qvplatform::PostMessage(p.first, qvplatform::WM_MOVE_WINDOW, wParam, lParam);
        // Events are let run after each post, before the next window is asked to move.
        Mykpsmall::MyYieldProcess();
    }
}

}  // namespace window_arrangement
