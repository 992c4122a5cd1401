#include "myElSplit3.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace myElSplit3 {

// ---------------------------------------------------------------- the bar

TmyElSplitterHandle::TmyElSplitterHandle(Qt::Orientation orientation, TmyElButtonedSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
    setMouseTracking(true);
}

TmyElButtonedSplitter *TmyElSplitterHandle::owner() const
{
    return static_cast<TmyElButtonedSplitter *>(splitter());
}

QRect TmyElSplitterHandle::SnapButtonRect(bool topLeftButton, int W, int H, int inset, bool showButtons,
                                          bool snapTopLeft, bool snapBottomRight, bool invert)
{
    if (!showButtons || !(topLeftButton ? snapTopLeft : snapBottomRight))
        return {};
    const bool horizontal = W > H;
    const int length = horizontal ? W : H, thickness = horizontal ? H : W;
    if (length / 2 < inset || thickness - inset < 2)
        return {};
    int start = length / 4, size = length / 4;
    if (snapTopLeft && snapBottomRight) {
        const bool first = topLeftButton != invert;
        start = first ? length / 4 : length / 2;
    } else {
        size = length / 2;
    }
    return horizontal ? QRect(start, inset / 2, size, thickness - inset)
                      : QRect(inset / 2, start, thickness - inset, size);
}

QRect TmyElSplitterHandle::SnapButtonRect(bool topLeftButton) const
{
    const TmyElButtonedSplitter *s = owner();
    return SnapButtonRect(topLeftButton, width(), height(), s->BevelInset, s->ShowSnapButton(), s->SnapTopLeft,
                          s->SnapBottomRight, s->InvertSnapButtons);
}

int TmyElSplitterHandle::buttonAt(const QPoint &p) const
{
    if (SnapButtonRect(true).contains(p))
        return 1;
    if (SnapButtonRect(false).contains(p))
        return 2;
    return 0;
}

void TmyElSplitterHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    const TmyElButtonedSplitter *s = owner();
    const bool horizontal = width() > height();
    for (int b = 1; b <= 2; ++b) {
        const QRect r = SnapButtonRect(b == 1);
        if (r.isEmpty())
            continue;
        const bool down = fButtonDown && fPressedButton == b;
        p.fillRect(r, s->SnapButtonColor.isValid() ? s->SnapButtonColor : palette().light().color());
        p.setPen(down ? palette().dark().color() : palette().light().color());
        p.drawLine(r.topLeft(), horizontal ? r.topRight() : r.bottomLeft());
        p.setPen(down ? palette().light().color() : palette().dark().color());
        p.drawLine(horizontal ? r.bottomLeft() : r.topRight(), r.bottomRight());
        // Grip dots along the middle.
        p.setPen(s->SnapButtonDotColor.isValid() ? s->SnapButtonDotColor : palette().mid().color());
        const int ends = (horizontal ? r.width() : r.height()) > 40 ? 12 : 2;
        if (horizontal) {
            for (int x = r.left() + ends; x < r.right() - ends; x += 2)
                p.drawPoint(x, r.center().y());
        } else {
            for (int y = r.top() + ends; y < r.bottom() - ends; y += 2)
                p.drawPoint(r.center().x(), y);
        }
        // Arrows towards the side the button collapses, away when it is
        // collapsed already.
        const bool snapped = b == 1 ? s->SnappedTopLeft() : s->SnappedBottomRight();
        const bool towardsStart = (b == 1) != snapped;
        p.setPen(s->SnapButtonArrowColor.isValid() ? s->SnapButtonArrowColor : palette().dark().color());
        const int a = std::min(3, (horizontal ? r.height() : r.width()) / 2 - 1);
        for (const QPoint &c : {horizontal ? QPoint(r.left() + 6, r.center().y()) : QPoint(r.center().x(), r.top() + 6),
                                horizontal ? QPoint(r.right() - 6, r.center().y())
                                           : QPoint(r.center().x(), r.bottom() - 6)}) {
            for (int i = 0; i <= a; ++i) {
                const int d = towardsStart ? i : a - i;
                if (horizontal)
                    p.drawLine(c.x() - i, c.y() - a + d, c.x() + i, c.y() - a + d);
                else
                    p.drawLine(c.x() - a + d, c.y() - i, c.x() - a + d, c.y() + i);
            }
        }
    }
}

void TmyElSplitterHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int b = buttonAt(event->position().toPoint());
    if (b != 0 || (owner()->SnapOnly && owner()->ShowSnapButton())) {
        fPressedButton = b;
        fButtonDown = b != 0;
        update();
        return;
    }
    fDragging = true;
    fDragOffset = orientation() == Qt::Horizontal ? event->position().toPoint().x() : event->position().toPoint().y();
}

void TmyElSplitterHandle::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (fPressedButton != 0) {
        const bool over = buttonAt(pos) == fPressedButton;
        if (over != fButtonDown) {
            fButtonDown = over;
            update();
        }
        return;
    }
    setCursor(buttonAt(pos) != 0 ? Qt::ArrowCursor
                                 : (orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor));
    if (!fDragging)
        return;
    const QPoint inParent = mapToParent(pos);
    const int along = orientation() == Qt::Horizontal ? inParent.x() : inParent.y();
    owner()->StopSizing(along - fDragOffset, true);
}

void TmyElSplitterHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (fPressedButton != 0) {
        const int pressed = fPressedButton;
        const bool fire = buttonAt(event->position().toPoint()) == pressed;
        fPressedButton = 0;
        fButtonDown = false;
        update();
        if (fire)
            owner()->Snap(pressed == 1);
        return;
    }
    fDragging = false;
}

// ---------------------------------------------------------------- the splitter

TmyElButtonedSplitter::TmyElButtonedSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(5);
    setChildrenCollapsible(true);
}

QSplitterHandle *TmyElButtonedSplitter::createHandle() { return new TmyElSplitterHandle(orientation(), this); }

TmyElSplitterHandle *TmyElButtonedSplitter::Bar() const
{
    return count() > 1 ? static_cast<TmyElSplitterHandle *>(handle(1)) : nullptr;
}

void TmyElButtonedSplitter::SetShowSnapButton(bool show)
{
    fShowSnapButton = show;
    if (Bar())
        Bar()->update();
}

int TmyElButtonedSplitter::extent() const
{
    return (orientation() == Qt::Horizontal ? contentsRect().width() : contentsRect().height()) - handleWidth();
}

int TmyElButtonedSplitter::Position() const { return count() > 1 ? sizes().value(0) : 0; }

void TmyElButtonedSplitter::StopSizing(int p, bool accept)
{
    if (!accept)
        return;
    fSnappedTopLeft = fSnappedBottomRight = false;
    const int total = extent();
    if (p < MinSizeTopLeft) {
        if (AutoSnap && SnapTopLeft) {
            p = 0;
            fSnappedTopLeft = true;
        } else {
            p = MinSizeTopLeft;
        }
    } else if (total - p < MinSizeBottomRight) {
        if (AutoSnap && SnapBottomRight) {
            p = total;
            fSnappedBottomRight = true;
        } else {
            p = total - MinSizeBottomRight;
        }
    }
    DoSizing(p);
}

void TmyElButtonedSplitter::DoSizing(int pos)
{
    bool accept = true;
    if (OnPositionChanging)
        OnPositionChanging(this, pos, accept);
    if (!accept || count() < 2)
        return;
    const int total = extent();
    pos = std::clamp(pos, 0, std::max(0, total));
    setSizes({pos, total - pos});
    if (Bar())
        Bar()->update();
    if (OnPositionChanged)
        OnPositionChanged(this);
}

void TmyElButtonedSplitter::Snap(bool isLeftButton)
{
    if (OnButtonPressed)
        OnButtonPressed(this, isLeftButton);
}

void TmyElButtonedSplitter::SetAutoHide(bool autoHide)
{
    fAutoHide = autoHide;
    applyAutoHide();
}

void TmyElButtonedSplitter::applyAutoHide()
{
    TmyElSplitterHandle *bar = Bar();
    if (!bar || !fAutoHide)
        return;
    const bool both = ControlTopLeft() && ControlBottomRight() && !ControlTopLeft()->isHidden() &&
                      !ControlBottomRight()->isHidden();
    bar->setVisible(both);
}

void TmyElButtonedSplitter::childEvent(QChildEvent *event)
{
    QSplitter::childEvent(event);
    if (event->added() && event->child()->isWidgetType() &&
        !qobject_cast<QSplitterHandle *>(event->child()))
        event->child()->installEventFilter(this);
}

bool TmyElButtonedSplitter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        applyAutoHide();
    return QSplitter::eventFilter(watched, event);
}

}  // namespace myElSplit3
