#pragma once
// The frame a desktop draws around a window: its title bar and border.
// A desktop frames a window only once it is shown, so a program that sizes
// or places a window before then works with the frame it expects.

#include <QMargins>

class QWidget;

namespace window_frame {

// The frame around a window as the desktop drew it; none before it has.
// Asked of the window itself: a widget keeps the frame it saw at its
// window's last move, which may have come before the desktop framed it.
QMargins Known(const QWidget *window);

// The frame around a window: as the desktop drew it; before the desktop has
// framed the window, as it drew another window of the program, else a
// title bar and a border of the style's sizes.
QMargins Expected(const QWidget *window);

}  // namespace window_frame
