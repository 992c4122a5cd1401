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

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSplitter>
#include <QSplitterHandle>

#include <functional>

namespace myElSplit3 {

class TmyElButtonedSplitter;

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

private:
    TmyElButtonedSplitter *owner() const;
    // 0 none, 1 top-or-left, 2 bottom-or-right.
    int buttonAt(const QPoint &p) const;
    int fPressedButton = 0;
    bool fButtonDown = false;
    bool fDragging = false;
    int fDragOffset = 0;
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

    // Moves the bar as a drag ending at pos would: minimums or snapping,
    // then the vetoable change.
    void StopSizing(int pos, bool accept = true);
    // Moves the bar to pos after asking OnPositionChanging.
    void DoSizing(int pos);
    // Fires OnButtonPressed.
    void Snap(bool isLeftButton);
    QWidget *ControlTopLeft() const { return widget(0); }
    QWidget *ControlBottomRight() const { return widget(1); }
    TmyElSplitterHandle *Bar() const;

protected:
    QSplitterHandle *createHandle() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void applyAutoHide();
    int extent() const;
    bool fShowSnapButton = false;
    bool fAutoHide = false;
    bool fSnappedTopLeft = false;
    bool fSnappedBottomRight = false;
};

}  // namespace myElSplit3
