#pragma once
// A light label that shows a wide text through the display engine: right-
// to-left runs, the purple cut mark of a cropped line and word wrap behave
// as there. It can size its height to its text and stretch itself to the
// width of another control.

#include "unicode_displayU.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace UnicodeLabelU1 {

class TUnicodeLabel : public QWidget {
    Q_OBJECT
public:
    explicit TUnicodeLabel(QWidget *parent = nullptr);
    ~TUnicodeLabel() override;

    QString Text() const { return fText; }
    void SetText(const QString &text);
    Wdef::alignment_type Alignment() const { return fAlignment; }
    void SetAlignment(Wdef::alignment_type alignment);
    bool AutoSize() const { return fAutoSize; }
    void SetAutoSize(bool on);
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool on);
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool on);
    quint32 Color() const { return fColor; }
    void SetColor(quint32 colour);
    // Sets the font colour (RGB or a system colour).
    void SetFontColor(quint32 colour);
    QWidget *ParentWidthControl() const { return fParentWidthControl; }
    // Left 10, width the control's client width less 20; forgotten when the
    // control goes.
    void SetParentWidthControl(QWidget *control);
    unicode_displayU::TUnicodeDisplayer &UnicodeDisplayer() { return *displayer; }

    // The text to show; descendants may show another.
    virtual QString GetUnicodeText() const { return fText; }

    std::function<void()> OnClick, OnDblClick, OnMouseEnter, OnMouseLeave;

    // Height from the text in the current width (an empty text is measured
    // as one blank), at most the parent's height.
    void AdjustBounds();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::unique_ptr<unicode_displayU::TUnicodeDisplayer> displayer;
    QString fText = QStringLiteral("MyUnicodeLabel");
    Wdef::alignment_type fAlignment = 1;
    bool fAutoSize = true;
    bool fWordWrap = false;
    bool fTransparent = false;
    quint32 fColor;
    QPointer<QWidget> fParentWidthControl;
};

}  // namespace UnicodeLabelU1
