#pragma once
// A text shown as a label shows it, wrapped where its line is full: between
// words, and inside a word only when the word is longer than the line (a
// folder name, an address). The text itself is never changed: what the
// user selects with the mouse and copies (Ctrl+A, Ctrl+C, the context menu)
// is the text as it stands. A triple click selects the line under the
// mouse as it stands, without the line break after it.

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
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

    int lineWidth = QWIDGETSIZE_MAX;
    bool lineWidthSet = false;
    mutable QHash<int, QSizeF> sizes;  // by width; -1 not wrapped
};

}  // namespace wrapped_text
