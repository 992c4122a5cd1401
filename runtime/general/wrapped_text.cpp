#include "wrapped_text.h"

#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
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
    // background, no scroll bars, the label's text colour, focus only by
    // a click (the keyboard stays with the buttons of its window).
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

int TWrappedText::heightForWidth(int width) const
{
    // A window measures itself again as it shows: while it is hidden the
    // text is not wrapped for a width it may never have.
    if (!window()->isVisible())
        return qCeil(laidOut(-1).height()) + 2 * frameWidth();
    const int frame = 2 * frameWidth();
    return qCeil(laidOut(std::max(width - frame, 1)).height()) + frame;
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
        return;
    }
    QTextEdit::resizeEvent(event);
}

void TWrappedText::LayOutAtItsWidth()
{
    if (qRound(document()->textWidth()) == viewport()->width())
        return;
    QResizeEvent sized(viewport()->size(), QSize(-1, -1));
    QTextEdit::resizeEvent(&sized);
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
    const int width = std::min(qCeil(laidOut(-1).width()), lineWidth) + frame;
    return {width, heightForWidth(width)};
}

QSize TWrappedText::minimumSizeHint() const { return sizeHint(); }

void TWrappedText::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    // The editor's triple click takes a line with the break after it: a
    // command line copied so would run as it is pasted into a terminal.
    // The line is selected as it stands.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() || event->modifiers().testFlag(Qt::ShiftModifier))
        return;
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const int end = cursor.selectionEnd();
    if (cursor.selectionStart() == first.position() && end == first.position() + first.length() &&
        first.next().isValid()) {
        cursor.setPosition(first.position());
        cursor.setPosition(end - 1, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
}

QMimeData *TWrappedText::createMimeDataFromSelection() const
{
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n');
    auto *data = new QMimeData;
    data->setText(selected);
    return data;
}

}  // namespace wrapped_text
