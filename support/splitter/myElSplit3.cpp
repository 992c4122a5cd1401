/*
 * A two-pane QSplitter whose single bar carries up to two snap buttons, plus a floating feedback
 * window shown while the bar is dragged. The handle sorts left-button presses into two kinds. A
 * press on a button is held until release and reported through Snap. A press elsewhere starts a
 * drag: beginDrag, moveDrag for each move, then endDrag and StopSizing on release. StopSizing
 * decides whether a side snaps shut or is held to its minimum, and DoSizing applies the position
 * between OnPositionChanging and OnPositionChanged. The splitter remembers the sizes from before
 * snapping, keeps a snapped side collapsed on resize, and watches child show and hide events to
 * auto-hide the bar.
 */
#include "myElSplit3.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace myElSplit3 {

// ---------------------------------------------------------------- the bar

TmyElSplitterHandle::TmyElSplitterHandle(Qt::Orientation orientation, TmyElButtonedSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
    // Mouse tracking delivers moves with no button held, so the cursor changes over the snap
    // buttons before any press.
    setMouseTracking(true);
}

TmyElButtonedSplitter *TmyElSplitterHandle::owner() const
{
    // The constructor takes a TmyElButtonedSplitter as parent, so the splitter is always of that
    // type.
    return static_cast<TmyElButtonedSplitter *>(splitter());
}

// Static form that works from the bar's size alone, and the longer side gives the direction. With
// both buttons, each spans a quarter of the length: one starts at 1/4 and the other at 1/2, and
// invert swaps them. A single button spans half the length from 1/4. Example: W 400, H 5, inset 2,
// both shown: the top-left button is QRect(100, 1, 100, 3), the other QRect(200, 1, 100, 3).
QRect TmyElSplitterHandle::SnapButtonRect(bool topLeftButton, int W, int H, int inset, bool showButtons,
                                          bool snapTopLeft, bool snapBottomRight, bool invert)
{
    if (!showButtons || !(topLeftButton ? snapTopLeft : snapBottomRight))
        return {};
    const bool horizontal = W > H;
    const int length = horizontal ? W : H, thickness = horizontal ? H : W;
    // A bar too short, or too thin once the inset is taken off, gets no button; the empty rect
    // means none to buttonAt and paintEvent.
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

// 1 for the top-left button, 2 for the bottom-right one, 0 for neither; fPressedButton holds these
// same numbers.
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
        // Light edge on the top or left and dark edge on the bottom or right make the button look
        // raised; while pressed the colours swap so it looks sunk.
        p.drawLine(r.topLeft(), horizontal ? r.topRight() : r.bottomLeft());
        p.setPen(down ? palette().light().color() : palette().dark().color());
        p.drawLine(horizontal ? r.bottomLeft() : r.topRight(), r.bottomRight());
        // Grip dots along the middle.
        p.setPen(s->SnapButtonDotColor.isValid() ? s->SnapButtonDotColor : palette().mid().color());
        // The dots stop 12 pixels short of each end on a button longer than 40 pixels, otherwise
        // 2.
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
        // The top-left button points towards the start unless its side is snapped; the
        // bottom-right one does the opposite.
        const bool towardsStart = (b == 1) != snapped;
        p.setPen(s->SnapButtonArrowColor.isValid() ? s->SnapButtonArrowColor : palette().dark().color());
        // The arrow's half-size is at most 3 and at most half the button's thickness less one, so
        // it fits across the button.
        const int a = std::min(3, (horizontal ? r.height() : r.width()) / 2 - 1);
        for (const QPoint &c : {horizontal ? QPoint(r.left() + 6, r.center().y()) : QPoint(r.center().x(), r.top() + 6),
                                horizontal ? QPoint(r.right() - 6, r.center().y())
                                           : QPoint(r.center().x(), r.bottom() - 6)}) {
            // Each arrow is a+1 lines growing from 1 to 2a+1 pixels; d puts the 1-pixel line at
            // the tip, on the side the arrow points to.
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
    // With SnapOnly and the buttons shown, a press off the buttons leaves button 0 and starts no
    // drag, so the bar cannot be dragged.
    if (b != 0 || (owner()->SnapOnly && owner()->ShowSnapButton())) {
        fPressedButton = b;
        fButtonDown = b != 0;
        update();
        return;
    }
    fDragging = true;
    // Where the press fell within the bar; mouseMoveEvent subtracts it so the bar keeps its place
    // under the pointer.
    fDragOffset = orientation() == Qt::Horizontal ? event->position().toPoint().x() : event->position().toPoint().y();
    // The keyboard grab lets Escape reach keyPressEvent and cancel the drag.
    grabKeyboard();
    owner()->beginDrag();
    // Places the feedback at the current split at once, before the mouse first moves.
    owner()->moveDrag(owner()->Position());
}

void TmyElSplitterHandle::updateCursor(const QPoint &p)
{
    setCursor(buttonAt(p) != 0 ? owner()->SnapButtonCursor
                               : (orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor));
}

void TmyElSplitterHandle::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (fPressedButton != 0) {
        // While a button is held, moving off it draws it released and moving back draws it
        // pressed; only the release decides.
        const bool over = buttonAt(pos) == fPressedButton;
        if (over != fButtonDown) {
            fButtonDown = over;
            update();
        }
        return;
    }
    updateCursor(pos);
    if (!fDragging)
        return;
    const QPoint inParent = mapToParent(pos);
    // Pointer in splitter coordinates less the grab offset; moveDrag clamps it and moves the
    // feedback.
    owner()->moveDrag((orientation() == Qt::Horizontal ? inParent.x() : inParent.y()) - fDragOffset);
}

void TmyElSplitterHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (fPressedButton != 0) {
        const int pressed = fPressedButton;
        // A click counts only when the release lands on the same button as the press.
        const bool fire = buttonAt(event->position().toPoint()) == pressed;
        fPressedButton = 0;
        fButtonDown = false;
        update();
        if (fire)
            owner()->Snap(pressed == 1);
        return;
    }
    if (!fDragging)
        return;
    fDragging = false;
    releaseKeyboard();
    // The last clamped position from moveDrag becomes the new split; StopSizing then applies the
    // snap and minimum rules.
    const int pos = owner()->DragPosition();
    owner()->endDrag();
    owner()->StopSizing(pos, true);
}

void TmyElSplitterHandle::keyPressEvent(QKeyEvent *event)
{
    // Escape cancels only a drag or a held button; other keys go to QSplitterHandle.
    if (event->key() == Qt::Key_Escape && (fDragging || fPressedButton != 0)) {
        cancel();
        return;
    }
    QSplitterHandle::keyPressEvent(event);
}

bool TmyElSplitterHandle::event(QEvent *event)
{
    // Losing the window (another one comes forward, a menu opens) ends a
    // drag or press, as Escape does.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)
        cancel();
    return QSplitterHandle::event(event);
}

// Ends a drag without moving the split, since StopSizing is not called, and releases a held button
// without firing Snap; it does nothing when neither is under way.
void TmyElSplitterHandle::cancel()
{
    if (fDragging) {
        fDragging = false;
        releaseKeyboard();
        owner()->endDrag();
    }
    if (fPressedButton != 0) {
        fPressedButton = 0;
        fButtonDown = false;
        update();
    }
}

// ---------------------------------------------------------------- the feedback

TmyElSplitterFeedback::TmyElSplitterFeedback(TElResizeStyle style, QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), fStyle(style)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The feedback lets clicks through and does not activate itself; activating it would
    // deactivate this window, and event() would then cancel the drag.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TmyElSplitterFeedback::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // ersLine fills a solid 1-pixel line; any other style fills a dotted bar as thick as the
    // handle.
    if (fStyle == ersLine)
        p.fillRect(rect(), palette().windowText());
    else
        p.fillRect(rect(), QBrush(palette().windowText().color(), Qt::Dense4Pattern));
}

// ---------------------------------------------------------------- the splitter

TmyElButtonedSplitter::TmyElButtonedSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(5);
    setChildrenCollapsible(true);
}

int TmyElButtonedSplitter::length() const
{
    return orientation() == Qt::Horizontal ? contentsRect().width() : contentsRect().height();
}

QSplitterHandle *TmyElButtonedSplitter::createHandle() { return new TmyElSplitterHandle(orientation(), this); }

TmyElSplitterHandle *TmyElButtonedSplitter::Bar() const
{
    // handle(0) of a QSplitter is never shown, so the bar between the two panes is handle(1);
    // there is none with fewer than two widgets.
    return count() > 1 ? static_cast<TmyElSplitterHandle *>(handle(1)) : nullptr;
}

void TmyElButtonedSplitter::SetShowSnapButton(bool show)
{
    fShowSnapButton = show;
    if (Bar())
        Bar()->update();
}

// Room for the two panes together: the contents length less the bar.
int TmyElButtonedSplitter::extent() const { return length() - handleWidth(); }

// Returns the visible, enabled pane just before the bar, found by probing one pixel ahead of the
// bar's leading edge. A zero-size pane is grown a pixel each way so a collapsed one is still
// found.
QWidget *TmyElButtonedSplitter::FindControl() const
{
    const TmyElSplitterHandle *bar = Bar();
    if (!bar)
        return nullptr;
    const QRect g = bar->geometry();
    const QPoint justBefore =
        orientation() == Qt::Horizontal ? QPoint(g.left() - 1, g.center().y()) : QPoint(g.center().x(), g.top() - 1);
    for (int i = 0; i < count(); ++i) {
        QWidget *w = widget(i);
        if (w->isHidden() || !w->isEnabled())
            continue;
        QRect r = w->geometry();
        if (r.isEmpty())
            r.adjust(-1, -1, 1, 1);
        if (r.contains(justBefore))
            return w;
    }
    return nullptr;
}

QWidget *TmyElButtonedSplitter::ControlTopLeft() const { return widget(0); }

void TmyElButtonedSplitter::beginDrag()
{
    delete fFeedback;
    fFeedback = new TmyElSplitterFeedback(ResizeStyle, this);
}

void TmyElButtonedSplitter::moveDrag(int pos)
{
    // Each side keeps its minimum (none with AutoSnap, where the side
    // snaps instead) and the minimum size of the widget on that side.
    const bool horizontal = orientation() == Qt::Horizontal;
    auto minimumOf = [horizontal](const QWidget *w) {
        return w ? (horizontal ? w->minimumWidth() : w->minimumHeight()) : 0;
    };
    // Example: AutoSnap off, MinSizeTopLeft 50, that pane's minimum 80, extent 500,
    // MinSizeBottomRight 30, other pane's minimum 0: the position is held within 80 to 470.
    const int lower = std::max(AutoSnap ? 0 : MinSizeTopLeft, minimumOf(FindControl()));
    // Raising upper to at least lower keeps std::clamp valid when the two minimums overlap.
    const int upper = std::max(lower, extent() - std::max(AutoSnap ? 0 : MinSizeBottomRight,
                                                          minimumOf(ControlBottomRight())));
    fDragPosition = std::clamp(pos, lower, upper);
    if (!fFeedback)
        return;
    const int thickness = ResizeStyle == ersLine ? 1 : handleWidth();
    // The feedback is a separate tool-tip window, so the rect is mapped to global coordinates;
    // line style sits at the middle of the bar.
    const int at = (horizontal ? contentsRect().left() : contentsRect().top()) + fDragPosition +
                   (ResizeStyle == ersLine ? handleWidth() / 2 : 0);
    const QRect r = horizontal ? QRect(at, 0, thickness, height()) : QRect(0, at, width(), thickness);
    fFeedback->setGeometry(QRect(mapToGlobal(r.topLeft()), r.size()));
    fFeedback->show();
}

void TmyElButtonedSplitter::endDrag() { delete fFeedback; }

void TmyElButtonedSplitter::StopMode()
{
    if (TmyElSplitterHandle *bar = Bar())
        bar->cancel();
}

// Size of the top-left pane, which is the bar's offset within the contents.
int TmyElButtonedSplitter::Position() const { return count() > 1 ? sizes().value(0) : 0; }

void TmyElButtonedSplitter::StopSizing(int p, bool accept)
{
    // A rejected stop changes nothing, not even the snap flags.
    if (!accept)
        return;
    fSnappedTopLeft = fSnappedBottomRight = false;
    const int total = extent();
    // Example: MinSizeTopLeft 40, p 25. With AutoSnap and SnapTopLeft the top-left side snaps shut
    // at 0; otherwise p is raised to 40.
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
    // The sizes to go back to: only a move that left both sides open
    // changes them.
    if (!fSnappedTopLeft && !fSnappedBottomRight && count() > 1) {
        fTopLeftSizeBeforeSnap = sizes().value(0);
        fBottomRightSizeBeforeSnap = sizes().value(1);
    }
}

void TmyElButtonedSplitter::DoSizing(int pos)
{
    bool accept = true;
    if (OnPositionChanging)
        OnPositionChanging(this, pos, accept);
    if (!accept || count() < 2)
        return;
    // StopSizing sets the snap flags just before this call, so these lines record the split and
    // pane sizes as they were before snapping.
    if (fSnappedTopLeft || fSnappedBottomRight)
        fSizeBeforeSnap = Position();
    if (fSnappedTopLeft)
        fTopLeftSizeBeforeSnap = sizes().value(0);
    if (fSnappedBottomRight)
        fBottomRightSizeBeforeSnap = sizes().value(1);
    const int total = extent();
    // Clamped so neither pane gets a negative size; the two sizes sum to extent.
    pos = std::clamp(pos, 0, std::max(0, total));
    setSizes({pos, total - pos});
    if (Bar())
        Bar()->update();
    if (OnPositionChanged)
        OnPositionChanged(this);
}

void TmyElButtonedSplitter::resizeEvent(QResizeEvent *event)
{
    // QSplitter lays out first; the snapped side is then forced back to zero.
    QSplitter::resizeEvent(event);
    keepSnappedSideCollapsed();
}

// A snapped side stays collapsed when the splitter changes size, and the
// position remembered from before snapping is kept within the new size.
void TmyElButtonedSplitter::keepSnappedSideCollapsed()
{
    if (count() < 2 || !(fSnappedTopLeft || fSnappedBottomRight))
        return;
    const int L = length();
    if (fSnappedBottomRight) {
        // Example, bottom-right snapped: the length shrinks to 400 with fSizeBeforeSnap 500 and
        // 150 remembered for the bottom-right pane; fSizeBeforeSnap becomes 250.
        if (L < fSizeBeforeSnap) {
            fSizeBeforeSnap = L - fBottomRightSizeBeforeSnap;
        } else if (L > fSizeBeforeSnap) {
            const QRect bar = Bar()->geometry();
            // One past the bar's far edge. A bar ending short of the length has been moved off the
            // edge, so the snap no longer holds.
            const int farEdge = orientation() == Qt::Horizontal ? bar.right() + 1 : bar.bottom() + 1;
            if (farEdge < L) {
                // The bar no longer stands at the edge: nothing is snapped.
                fSnappedTopLeft = fSnappedBottomRight = false;
                return;
            }
            fSizeBeforeSnap = std::max(L - fBottomRightSizeBeforeSnap, MinSizeBottomRight);
        }
        setSizes({extent(), 0});
    } else {
        if (L < fSizeBeforeSnap)
            fSizeBeforeSnap = std::max(L - fTopLeftSizeBeforeSnap, MinSizeTopLeft);
        setSizes({0, extent()});
    }
}

void TmyElButtonedSplitter::Snap(bool isLeftButton)
{
    // Only reports the click; collapsing or restoring a side is left to the OnButtonPressed
    // handler.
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
    // Without auto-hide the bar's visibility is left as it is.
    if (!bar || !fAutoHide)
        return;
    const bool both = ControlTopLeft() && ControlBottomRight() && !ControlTopLeft()->isHidden() &&
                      !ControlBottomRight()->isHidden();
    // The bar shows only while both panes exist and neither is hidden.
    bar->setVisible(both);
}

void TmyElButtonedSplitter::childEvent(QChildEvent *event)
{
    QSplitter::childEvent(event);
    // Each child widget that is neither a window nor a handle gets this splitter as its event
    // filter, so its showing and hiding reach applyAutoHide.
    if (event->added() && event->child()->isWidgetType() && !static_cast<QWidget *>(event->child())->isWindow() && !qobject_cast<QSplitterHandle *>(event->child()))
        event->child()->installEventFilter(this);
}

bool TmyElButtonedSplitter::eventFilter(QObject *watched, QEvent *event)
{
    // A pane that is shown or hidden within the splitter re-runs auto-hide, and the event still
    // goes on to QSplitter.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        applyAutoHide();
    return QSplitter::eventFilter(watched, event);
}

}  // namespace myElSplit3
