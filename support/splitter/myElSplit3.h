#pragma once
// A splitter whose bar can carry two snap buttons. Pressing a button is
// reported to the owner (OnButtonPressed), who collapses or restores a side.
// Dragging keeps each side at least its minimum size, or with AutoSnap
// collapses a side dragged below its minimum; the owner may change or
// refuse every move (OnPositionChanging). With AutoHide the bar hides while
// either neighbour is hidden.
//
// The splitter holds two widgets: the top-or-left and the bottom-or-right
// neighbour. A bar wider than high is horizontal (it moves up and down).
//
// While the bar is dragged only a feedback mark moves (a line, or a band as
// thick as the bar); the neighbours are resized once, when the mouse is let
// go, and only then is the owner asked.

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSplitter>
#include <QSplitterHandle>

#include <functional>

namespace myElSplit3 {

class TmyElButtonedSplitter;

// Drag feedback: a one-pixel line, or a patterned band as thick as the bar.
enum TElResizeStyle { ersLine, ersPattern };

// The bar itself.
class TmyElSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    TmyElSplitterHandle(Qt::Orientation orientation, TmyElButtonedSplitter *parent);

    // The rectangle of a snap button on a bar of the given size; empty when
    // the button is not shown. inset is the frame drawn round the bar.
    static QRect SnapButtonRect(bool topLeftButton, int width, int height, int inset, bool showButtons,
                                bool snapTopLeft, bool snapBottomRight, bool invert);
    QRect SnapButtonRect(bool topLeftButton) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class TmyElButtonedSplitter;
    TmyElButtonedSplitter *owner() const;
    void updateCursor(const QPoint &p);
    // Lets go of a pressed button or a drag without acting on it.
    void cancel();
    // 0 none, 1 top-or-left, 2 bottom-or-right.
    int buttonAt(const QPoint &p) const;
    int fPressedButton = 0;
    bool fButtonDown = false;
    bool fDragging = false;
    int fDragOffset = 0;
};

// The mark that follows the mouse while the bar is dragged. A window of its
// own, so that it can be drawn over both neighbours without becoming one of
// the splitter's widgets.
class TmyElSplitterFeedback : public QWidget {
    Q_OBJECT
public:
    TmyElSplitterFeedback(TElResizeStyle style, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TElResizeStyle fStyle;
};

class TmyElButtonedSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TmyElButtonedSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    int MinSizeTopLeft = 20;
    int MinSizeBottomRight = 20;
    bool AutoSnap = false;
    bool SnapTopLeft = true;
    bool SnapBottomRight = true;
    bool SnapOnly = false;
    bool InvertSnapButtons = false;
    int BevelInset = 0;
    TElResizeStyle ResizeStyle = ersLine;
    // The cursor over a snap button; elsewhere the bar shows the split cursor.
    Qt::CursorShape SnapButtonCursor = Qt::ArrowCursor;
    QColor SnapButtonColor;
    QColor SnapButtonDotColor;
    QColor SnapButtonArrowColor;

    // Snap buttons are shown only when a side may snap.
    void SetShowSnapButton(bool show);
    bool ShowSnapButton() const { return fShowSnapButton && (SnapTopLeft || SnapBottomRight); }
    void SetAutoHide(bool autoHide);
    bool AutoHide() const { return fAutoHide; }

    // Before a move: the handler may change NewPos or set Accept false.
    std::function<void(TmyElButtonedSplitter *sender, int &NewPos, bool &Accept)> OnPositionChanging;
    std::function<void(TmyElButtonedSplitter *sender)> OnPositionChanged;
    std::function<void(TmyElButtonedSplitter *sender, bool isLeftButton)> OnButtonPressed;

    // The bar's position: the size of the top-or-left side.
    int Position() const;
    bool SnappedTopLeft() const { return fSnappedTopLeft; }
    bool SnappedBottomRight() const { return fSnappedBottomRight; }
    // What the bar remembers from before a side was snapped: its own
    // position and the sizes of the two neighbours.
    int SizeBeforeSnap() const { return fSizeBeforeSnap; }
    int TopLeftSizeBeforeSnap() const { return fTopLeftSizeBeforeSnap; }
    int BottomRightSizeBeforeSnap() const { return fBottomRightSizeBeforeSnap; }

    // While the bar is dragged: the feedback mark (null otherwise) and the
    // position it stands for.
    QWidget *Feedback() const { return fFeedback; }
    int DragPosition() const { return fDragPosition; }
    // Ends any drag or button press without acting on it.
    void StopMode();
    // The first visible, enabled widget of the splitter that touches the
    // bar on its top-or-left side.
    QWidget *FindControl() const;

    // Moves the bar as a drag ending at pos would: minimums or snapping,
    // then the vetoable change.
    void StopSizing(int pos, bool accept = true);
    // Moves the bar to pos after asking OnPositionChanging.
    void DoSizing(int pos);
    // Fires OnButtonPressed.
    void Snap(bool isLeftButton);
    QWidget *ControlTopLeft() const;
    QWidget *ControlBottomRight() const { return widget(1); }
    TmyElSplitterHandle *Bar() const;

protected:
    QSplitterHandle *createHandle() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TmyElSplitterHandle;
    void applyAutoHide();
    int extent() const;
    int length() const;
    // Drag feedback, in the splitter's coordinates along the moving axis.
    void beginDrag();
    void moveDrag(int pos);
    void endDrag();
    void keepSnappedSideCollapsed();
    bool fShowSnapButton = false;
    bool fAutoHide = false;
    bool fSnappedTopLeft = false;
    bool fSnappedBottomRight = false;
    int fSizeBeforeSnap = 20;
    int fTopLeftSizeBeforeSnap = 20;
    int fBottomRightSizeBeforeSnap = 20;
    QPointer<TmyElSplitterFeedback> fFeedback;
    int fDragPosition = 0;
};

}  // namespace myElSplit3
