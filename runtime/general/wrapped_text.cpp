#include "wrapped_text.h"

#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>
#include <memory>

namespace wrapped_text {

TWrappedText::TWrappedText(const QString &text, QWidget *parent)
    : QTextEdit(parent)
{
    // It looks and acts as a label that can be selected: no frame, no
    // background, no scroll bars (unless it is to scroll: ScrollWithin),
    // the label's text colour, focus only by a click (the keyboard stays
    // with the buttons of its window).
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Text, colours.color(group, QPalette::WindowText));
    setPalette(colours);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    setPlainText(text);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { forgetLayouts(); });
}

TWrappedText::~TWrappedText() = default;

void TWrappedText::SetLineWidth(int pixels)
{
    lineWidth = std::max(pixels, 1);
    lineWidthSet = true;
    updateGeometry();
}

void TWrappedText::forgetLayouts() { sizes.clear(); }

void TWrappedText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        forgetLayouts();
    QTextEdit::changeEvent(event);
}

QSizeF TWrappedText::laidOut(int documentWidth) const
{
    if (const auto known = sizes.constFind(documentWidth); known != sizes.cend())
        return *known;
    if (documentWidth < 0) {
        // On a copy, which is not kept: the view's own text stays wrapped.
        const std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setTextWidth(-1);
        return sizes[-1] = copy->size();
    }
    if (documentWidth >= qCeil(laidOut(-1).width()))
        return laidOut(-1);  // nothing wraps
    // The view's own text: once the view is given this width (most often the
    // last width asked), it need not be laid out again (resizeEvent).
    document()->setTextWidth(documentWidth);
    return sizes[documentWidth] = document()->size();
}

int TWrappedText::UnwrappedHeight() const { return qCeil(laidOut(-1).height()) + 2 * frameWidth(); }

int TWrappedText::heightForWidth(int width) const
{
    // Wrapped, a text is taller still than unwrapped: one that scrolls
    // unwrapped need not be laid out to be measured (a long text takes
    // long to lay out).
    const int unwrapped = UnwrappedHeight();
    if (mostHeight > 0 && unwrapped >= mostHeight)
        return mostHeight;
    // A window measures itself again as it shows: while it is hidden the
    // text is not wrapped for a width it may never have.
    if (!window()->isVisible())
        return unwrapped;
    const int frame = 2 * frameWidth();
    const int tall = qCeil(laidOut(std::max(width - frame - scrollBarWidth(), 1)).height()) + frame;
    return mostHeight > 0 ? std::min(tall, mostHeight) : tall;
}

int TWrappedText::scrollBarWidth() const
{
    // The room a scroll area gives its scroll bar.
    return mostHeight > 0 ? verticalScrollBar()->sizeHint().width() : 0;
}

void TWrappedText::ScrollWithin(int pixels)
{
    mostHeight = std::max(pixels, 1);
    // The scroll bar's room is taken from the widget at the size it has
    // now, which its window is about to change: the text is laid out at
    // the width the window gives it (resizeEvent), not at this one.
    const bool laidOutAsSized = lineWidthSet;
    lineWidthSet = false;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lineWidthSet = laidOutAsSized;
    // A keyboard reaches the lines out of sight too: Tab to the text, then
    // the arrow keys, Page Up, Page Down, Home and End.
    setFocusPolicy(Qt::StrongFocus);
    updateGeometry();
}

void TWrappedText::resizeEvent(QResizeEvent *event)
{
    // Sized before its line width is set (a window laying itself out before
    // it knows how wide the text is to be): laid out once it is
    // (LayOutAtItsWidth); a long text takes long to lay out.
    if (!lineWidthSet) {
        QAbstractScrollArea::resizeEvent(event);
        return;
    }
    // Laid out at this width already (heightForWidth): the editor would do
    // it again.
    const int width = event->size().width();
    if (width != event->oldSize().width() && width == qRound(document()->textWidth())) {
        QResizeEvent same(event->size(), QSize(width, event->oldSize().height()));
        QTextEdit::resizeEvent(&same);
    } else {
        QTextEdit::resizeEvent(event);
    }
    laidOutWhole();
}

void TWrappedText::LayOutAtItsWidth()
{
    if (qRound(document()->textWidth()) != viewport()->width()) {
        QResizeEvent sized(viewport()->size(), QSize(-1, -1));
        QTextEdit::resizeEvent(&sized);
    }
    laidOutWhole();
}

void TWrappedText::laidOutWhole()
{
    // The editor lays a long text out as far as it shows and the rest a
    // piece at a time while the program waits, guessing the scroll range
    // meanwhile: the scroll bar pulled to its end, or End, would stop short
    // of the last lines or beyond them. A text that scrolls is laid out
    // whole at once, and its scroll range is its height.
    if (!Scrolls())
        return;
    const int height = document()->size().toSize().height();  // lays out the rest
    if (verticalScrollBar()->maximum() == std::max(height - viewport()->height(), 0))
        return;
    QResizeEvent same(viewport()->size(), viewport()->size());
    QTextEdit::resizeEvent(&same);
}

void TWrappedText::showEvent(QShowEvent *event)
{
    if (lineWidthSet)
        LayOutAtItsWidth();
    QTextEdit::showEvent(event);
}

void TWrappedText::paintEvent(QPaintEvent *event)
{
    // Measured at another width since it was laid out (its font changed,
    // say, and its window asked again) without being resized.
    if (lineWidthSet)
        LayOutAtItsWidth();
    QTextEdit::paintEvent(event);
}

QSize TWrappedText::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const int width = std::min(qCeil(laidOut(-1).width()) + scrollBarWidth(), lineWidth) + frame;
    return {width, heightForWidth(width)};
}

QSize TWrappedText::minimumSizeHint() const { return sizeHint(); }

namespace {

// Whether a selection ends at the start of a line, the break before it
// selected: whole lines, as a triple click and a drag after it select them.
bool EndsAfterABreak(const QTextCursor &cursor)
{
    const int end = cursor.selectionEnd();
    return cursor.hasSelection() && cursor.document()->findBlock(end).position() == end;
}

// The selection without that break, from the same end as before.
QTextCursor WithoutTheFinalBreak(QTextCursor cursor)
{
    const int start = cursor.selectionStart(), end = cursor.selectionEnd() - 1;
    const bool forward = cursor.position() > cursor.anchor();
    cursor.setPosition(forward ? start : end);
    cursor.setPosition(forward ? end : start, QTextCursor::KeepAnchor);
    return cursor;
}

}  // namespace

void TWrappedText::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    // The editor's triple click takes a line with the break after it: a
    // command line copied so would run as it is pasted into a terminal.
    // The line is selected as it stands.
    const QTextCursor cursor = textCursor();
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    selectingLines = cursor.hasSelection() && !event->modifiers().testFlag(Qt::ShiftModifier) &&
                     cursor.selectionStart() == first.position() &&
                     cursor.selectionEnd() == first.position() + first.length() - (first.next().isValid() ? 0 : 1);
    if (selectingLines && EndsAfterABreak(cursor))
        setTextCursor(WithoutTheFinalBreak(cursor));
}

void TWrappedText::mouseMoveEvent(QMouseEvent *event)
{
    // The editor's drag after a triple click selects whole lines from the
    // line clicked, each time anew, the last with its break (the line
    // clicked too, when the mouse comes back into it): they are selected
    // up to the last as it stands. Also while the editor scrolls on its
    // own, the mouse held beyond the text (it calls this then).
    QTextEdit::mouseMoveEvent(event);
    if (selectingLines && (event->buttons() & Qt::LeftButton) && EndsAfterABreak(textCursor()))
        setTextCursor(WithoutTheFinalBreak(textCursor()));
}

QMimeData *TWrappedText::createMimeDataFromSelection() const
{
    // Every copy comes here: Ctrl+C, the context menu, the selection the
    // desktop pastes with the middle button, a drag. A selection that ends
    // at the start of a line (dragged over whole lines, or selected with
    // Shift and the arrow keys) is copied without the break before it.
    const QTextCursor cursor = textCursor();
    QString selected = cursor.selectedText();
    if (EndsAfterABreak(cursor))
        selected.chop(1);
    selected.replace(QChar::ParagraphSeparator, u'\n');
    auto *data = new QMimeData;
    data->setText(selected);
    return data;
}

}  // namespace wrapped_text
