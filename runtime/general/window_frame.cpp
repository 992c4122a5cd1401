/*
 * Reports a window's frame margins from its native window; before the desktop has framed it, those
 * of a visible top-level window, else ones built from the style's metrics.
 */
#include "window_frame.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace window_frame {

QMargins Known(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

QMargins Expected(const QWidget *window)
{
    QMargins frame = Known(window);
    if (!frame.isNull())
        return frame;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        frame = Known(other);
        if (other->isVisible() && !frame.isNull())
            return frame;
    }
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
    // Only the top margin adds the title bar's height, above the top border.
    return QMargins(border, border + window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                    border, border);
}

}  // namespace window_frame
