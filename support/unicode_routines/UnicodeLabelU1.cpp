/*
 * Implements the label. Each setter stores its property, re-measures the height through
 * AdjustBounds when the size can change, and then repaints. Painting and measuring both go through
 * the owned displayer, using the widget's font and the text from GetUnicodeText. Mouse and
 * enter/leave events only call the optional callbacks when they are set.
 */
#include "UnicodeLabelU1.h"

#include "Wdef_mini.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <climits>

namespace UnicodeLabelU1 {

TUnicodeLabel::TUnicodeLabel(QWidget *parent)
    : QWidget(parent),
      displayer(std::make_unique<unicode_displayU::TUnicodeDisplayer>(
          0,
          Wdef::TMyCanvasFontRec{Wdef_mini::clWindowText, Wdef_mini::clWindowText,
                                 Wdef_mini::clWindow, Wdef_mini::clWindow},
          false, 0x0400, nullptr)),
      fColor(Wdef_mini::clWindow)
{
    setObjectName(QStringLiteral("UnicodeLabel"));
    resize(200, 17);
    // paintEvent fills the whole rectangle unless the label is transparent, so Qt can skip
    // clearing the background; SetTransparent turns this off.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

TUnicodeLabel::~TUnicodeLabel() = default;

void TUnicodeLabel::SetText(const QString &text)
{
    // An unchanged text skips the re-measure and the repaint.
    if (text == fText)
        return;
    fText = text;
    AdjustBounds();
    update();
}

void TUnicodeLabel::SetAlignment(Wdef::alignment_type alignment)
{
    fAlignment = alignment;
    update();
}

void TUnicodeLabel::SetAutoSize(bool on)
{
    fAutoSize = on;
    AdjustBounds();
}

void TUnicodeLabel::SetWordWrap(bool on)
{
    fWordWrap = on;
    AdjustBounds();
    update();
}

void TUnicodeLabel::SetTransparent(bool on)
{
    fTransparent = on;
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    update();
}

void TUnicodeLabel::SetColor(quint32 colour)
{
    fColor = colour;
    displayer->SetBaseBackground(colour);
    AdjustBounds();
    update();
}

void TUnicodeLabel::SetFontColor(quint32 colour)
{
    displayer->SetBaseColour(colour);
    AdjustBounds();
    update();
}

void TUnicodeLabel::SetParentWidthControl(QWidget *control)
{
    fParentWidthControl = control;
    if (!control)
        return;
    move(10, y());
    // For a control whose client width is 300, the label is placed at left 10 with width 280; a
    // narrower control clamps the width at 0.
    resize(std::max(0, control->contentsRect().width() - 10 - 10), height());
}

void TUnicodeLabel::AdjustBounds()
{
    if (!fAutoSize)
        return;
    // The displayer measures with its own Font, so it is synced first to make the height follow
    // the widget's current font.
    displayer->Font = font();
    QString text = GetUnicodeText();
    if (text.isEmpty())
        text = QStringLiteral(" ");
    QRect r(0, 0, width(), 0);
    // Without a parent the cap is effectively unlimited.
    const int maximum = parentWidget() ? parentWidget()->height() : INT_MAX / 2;
    if (fWordWrap) {
        displayer->ComputeRectHeightOfWideString(0, nullptr, text, fAlignment, r, maximum);
    } else {
        // One line: the text's first line at the font's line height.
        displayer->Setup_TextMetrics(0, nullptr);
        // A line height of 16 gives 16 + 4 = 20, unless the maximum is smaller.
        r.setHeight(std::min(displayer->HeightOfOneLine() + displayer->HeightOfOneLine() / 4, maximum));
    }
    // The height is kept at least 1, even when the measure or the cap gives 0.
    resize(width(), std::max(1, r.height()));
}

void TUnicodeLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    if (!fTransparent)
        p.fillRect(rect(), Wdef_mini::MyColourToQColor(fColor));
    displayer->DisplayAWideString(0, &p, GetUnicodeText(), false, false, fWordWrap, fAlignment,
                                  rect());
}

void TUnicodeLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A font change alters the text's height, so the label is re-measured.
    if (event->type() == QEvent::FontChange) {
        AdjustBounds();
        update();
    }
}

void TUnicodeLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label, after the press was dragged off it, does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

void TUnicodeLabel::mouseDoubleClickEvent(QMouseEvent *)
{
    if (OnDblClick)
        OnDblClick();
}

void TUnicodeLabel::enterEvent(QEnterEvent *)
{
    if (OnMouseEnter)
        OnMouseEnter();
}

void TUnicodeLabel::leaveEvent(QEvent *)
{
    if (OnMouseLeave)
        OnMouseLeave();
}

}  // namespace UnicodeLabelU1
