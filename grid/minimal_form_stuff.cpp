#include "minimal_form_stuff.h"

#include "Wdef_mini.h"
#include "fixed_text.h"
#include "grid_colours.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>

namespace minimal_form_stuff {

QString tool_parameter;

namespace {

constexpr int FontColourEntry = 15;
constexpr int SmallestSize = 8;

bool HasOwnFont(const QWidget *w) { return w->testAttribute(Qt::WA_SetFont); }

void SetFontSize(QWidget *w, int size)
{
    QFont f = w->font();
    f.setPointSize(size);
    w->setFont(f);
}

void ForceOne(QWidget *w, const Wdef::fixed_character_format_rec32 &r, const QString &name)
{
    const int atLeast8 = std::max<int>(SmallestSize, r.size);
    if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        if (spin->property("Tag").toInt() != 0)
            spin->setValue(r.size);
    } else if (qobject_cast<QTreeView *>(w)) {
        if (HasOwnFont(w)) {
            SetAFont(w, r.charset, name);
            SetFontSize(w, atLeast8);
        }
    } else if (qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) {
        if (HasOwnFont(w)) {
            SetAFont(w, r.charset, name);
            SetFontSize(w, atLeast8);
        }
    } else if (qobject_cast<QLabel *>(w)) {
        if (HasOwnFont(w))
            SetAFont(w, r.charset, name);
    } else if (qobject_cast<QComboBox *>(w)) {
        SetAFont(w, r.charset, name);
    } else if (qobject_cast<QLineEdit *>(w)) {
        // The line edit inside a spin box or combo box follows its owner.
        if (!qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
            !qobject_cast<QComboBox *>(w->parentWidget()))
            SetAFont(w, r.charset, name);
    }
}

}  // namespace

void SetAFont(QWidget *control, quint8 charset, const QString &name)
{
    Q_UNUSED(charset);
    if (!control)
        return;
    QFont f = control->font();
    f.setFamily(name);
    control->setFont(f);
    QPalette p = control->palette();
    const QColor colour = grid_colours::QColourOf(
        Wdef_mini::colours_and_typefaces.colours[FontColourEntry][0]);
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    control->setPalette(p);
}

void ForceAllFonts(const Wdef::fixed_character_format_rec32 &typeface)
{
    const QString name = fixed_text::Read(typeface.name, int(std::size(typeface.name)));
    for (QWidget *form : QApplication::topLevelWidgets()) {
        ForceOne(form, typeface, name);
        for (QWidget *w : form->findChildren<QWidget *>())
            ForceOne(w, typeface, name);
    }
}

void PositionNearMainForm(QWidget *form, QWidget *mainForm)
{
    if (!form || !mainForm || !mainForm->isVisible())
        return;
    QScreen *screen = mainForm->screen() ? mainForm->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Work-area right and bottom as exclusive edges, like a Windows rectangle.
    const QRect area = screen->availableGeometry();
    const int wRight = area.x() + area.width(), wBottom = area.y() + area.height();
    const QRect m = mainForm->frameGeometry();
    const int mLeft = m.x(), mTop = m.y(), mRight = m.x() + m.width(), mBottom = m.y() + m.height();
    const int fWidth = form->frameGeometry().width(), fHeight = form->frameGeometry().height();

    int left, top;
    bool fits;
    if (wRight - mRight < mLeft) {
        left = std::max(0, mLeft - fWidth);
        fits = mLeft - fWidth >= 0;
    } else {
        left = std::min(wRight - fWidth, mRight);
        fits = wRight - fWidth >= mRight;
    }
    if (fits)
        top = mTop;
    else if (wBottom - mBottom < mTop)
        top = std::max(0, mTop - fHeight);
    else
        top = std::min(wBottom - fHeight, mBottom);
    form->move(left, top);
}

}  // namespace minimal_form_stuff
