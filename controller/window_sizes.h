#pragma once
// The size each of the controller's windows opens at: the size the user
// last gave it, kept in "window_sizes.ini" of the user folder (one section
// per window, named after its object name), or at first the size that shows
// all its controls; always within the screen.

#include <QSize>
#include <QString>

class QWidget;

namespace window_sizes {

// The file of the window sizes in the user folder; empty while there is no
// user folder (nothing is then read or kept).
QString WindowSizesFileName();

// Resizes w to its stored size, or to fits when none is stored, within the
// available area of its screen. Call before the window is first shown.
void RestoreWindowSize(QWidget *w, QSize fits);
// Stores w's present size for the next opening.
void SaveWindowSize(const QWidget *w);

}  // namespace window_sizes
