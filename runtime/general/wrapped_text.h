#pragma once
// A text shown as a label shows it, wrapped where its line is full: between
// words, and inside a word only when the word is longer than the line (a
// folder name, an address). The text itself is never changed: what the
// user selects with the mouse and copies (Ctrl+A, Ctrl+C, the context menu)
// is the text as it stands. Whole lines are taken without the line break
// after the last of them: a triple click selects the line under the mouse
// as it stands, a drag after it whole lines up to the last, and a copy of
// a selection that ends at the start of a line leaves that break out.
// A text taller than the room it is given scrolls (ScrollWithin).

#include <QHash>
#include <QTextEdit>


namespace wrapped_text {

class TWrappedText : public QTextEdit {
public:
    explicit TWrappedText(const QString &text, QWidget *parent = nullptr);
    ~TWrappedText() override;

    // The widest line in pixels: a line that is longer wraps. The widget
    // asks for no more width than its longest line needs. Until it is set,
    // the text is not laid out as the widget is sized (a long text takes
    // long to lay out, and the window sizing it does not know yet how wide
    // it is to be); once the window is laid out, LayOutAtItsWidth.
    void SetLineWidth(int pixels);
    // Lays the text out at the widget's width, unless it is so already.
    void LayOutAtItsWidth();
    // Makes the widget at most pixels tall, its frame included: the text
    // scrolls in it, a scroll bar beside it, and the keyboard reaches it
    // (Tab) as well as the mouse. For a text known to be taller than that.
    void ScrollWithin(int pixels);
    bool Scrolls() const { return mostHeight > 0; }
    // The height of the text laid out without wrapping, the frame included:
    // the least it takes at any width.
    int UnwrappedHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Plain text only, as a label copies it: no line or paragraph mark of
    // the editor, no markup.
    QMimeData *createMimeDataFromSelection() const override;

private:
    // The size of the text laid out at a width of the document (-1: not
    // wrapped). A layout asks for the same widths again and again, and a
    // long text takes long to lay out: each width is laid out once until
    // the text or its font changes, a width the longest line fits in not
    // at all.
    QSizeF laidOut(int documentWidth) const;
    void forgetLayouts();
    // The width a scroll bar takes from the text (0: the text does not
    // scroll).
    int scrollBarWidth() const;
    void laidOutWhole();

    int lineWidth = QWIDGETSIZE_MAX;
    bool lineWidthSet = false;
    int mostHeight = 0;        // 0: as tall as its text
    bool selectingLines = false;  // by a triple click, until the next press
    mutable QHash<int, QSizeF> sizes;  // by width; -1 not wrapped
};

}  // namespace wrapped_text
