#pragma once
// Where the Windows menu and the tile commands put tool windows. The places
// are computed here; each window is then moved by its owning program on
// request over the command channel.

#include "qvmessages.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <utility>

namespace window_arrangement {

using qvplatform::HWND;
using qvplatform::TWindowPlace;

using TPlacedWindow = std::pair<HWND, TWindowPlace>;

// Windows side by side (vertical tiles: cells of width div n by the full
// height, from x = 0) or stacked (horizontal: full width by height div n,
// from y = 0), in the order given. Nothing for no windows.
QList<TPlacedWindow> TilePlaces(const QList<HWND> &windows, QSize maximised, bool horizontal);

// Cascade of the windows of the three main tools (lists in the order tool
// 0, 1, 2, each already from its last entry to its first): tool i's windows
// at x = caption x (i + 1), y from 3 captions down by one caption per
// window, each three quarters of the maximised size.
QList<TPlacedWindow> CascadePlaces(const QList<QList<HWND>> &toolWindows, QSize maximised, int caption);

// Where a window's frame (its inside and the frame margins around it) goes
// so that the whole frame lies in the work area: at the work area's top
// left when atTopLeft, else moved no further than needed. Before the
// desktop has framed a window, framed holds the margins expected of it.
QPoint PlaceInWorkArea(const QRect &framed, const QRect &work, bool atTopLeft);

// Asks each window's owner to take its place.
void MoveWindows(const QList<TPlacedWindow> &places);

}  // namespace window_arrangement
