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
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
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

QSize KnownFrameExtra(const QWidget *form)
{
    return form->frameGeometry().size() - form->geometry().size();
}

// The frame's share of a window's size: as the desktop drew it; before the
// window is first shown, as it drew another window's, else a title bar and
// a border.
QSize FrameExtra(const QWidget *form)
{
    QSize extra = KnownFrameExtra(form);
    if (extra.width() > 0 || extra.height() > 0)
        return extra;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        extra = KnownFrameExtra(other);
        if (other->isVisible() && (extra.width() > 0 || extra.height() > 0))
            return extra;
    }
    const int border = 2 * form->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, form);
    return QSize(border, border + form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form));
}

// A scroll area whose size hint is its content's whole size (Qt's own
// stops at 36 by 24 lines of text).
class TScrollingContent : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int f = 2 * frameWidth();
        return content->sizeHint().expandedTo(content->minimumSizeHint()) + QSize(f, f);
    }
};

// Keeps every window on its screen as it is shown.
class TScreenKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
                KeepOnScreen(w);
                // Once more when the desktop has framed it.
                QTimer::singleShot(0, w, [w] { KeepOnScreen(w); });
            }
        }
        return false;
    }
};

}  // namespace

void SetAFont(QWidget *control, quint8 charset, const QString &name)
{
    Q_UNUSED(charset);
    if (!control)
        return;
    QFont f = control->font();
    f.setFamily(name);
    control->setFont(f);
    // The text colour comes with its background: the user's text colour on
    // the desktop palette's field colour could not be read in a dark palette.
    QPalette p = control->palette();
    const auto &entry = Wdef_mini::colours_and_typefaces.colours[FontColourEntry];
    const QColor colour = grid_colours::QColourOf(entry[0]);
    const QColor background = grid_colours::QColourOf(entry[1]);
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::Base, background);
    control->setPalette(p);
    // A label draws on its parent's colour unless it fills its own.
    if (qobject_cast<QLabel *>(control)) {
        p.setColor(QPalette::Window, background);
        control->setPalette(p);
        control->setAutoFillBackground(true);
    }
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

QRect WorkAreaFor(const QWidget *form)
{
    QScreen *screen = nullptr;
    if (form) {
        if (form->isVisible() || form->testAttribute(Qt::WA_Moved))
            screen = QGuiApplication::screenAt(form->frameGeometry().center());
        if (!screen && form->parentWidget())
            screen = form->parentWidget()->window()->screen();
        if (!screen)
            screen = form->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void KeepOnScreen(QWidget *form)
{
    if (!form)
        return;
    const QRect area = WorkAreaFor(form);
    if (area.isEmpty())
        return;
    const QSize extra = FrameExtra(form);
    const QSize room = (area.size() - extra).expandedTo(QSize(1, 1));
    if (form->width() > room.width() || form->height() > room.height())
        form->resize(form->size().boundedTo(room).expandedTo(form->minimumSize()));
    const QSize whole = form->size() + extra;
    const QRect frame = form->frameGeometry();
    const int left = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - whole.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - whole.height()));
    if (left != frame.left() || top != frame.top())
        form->move(left, top);
}

void CentreOnScreen(QWidget *form)
{
    if (!form)
        return;
    const QRect area = WorkAreaFor(form);
    if (area.isEmpty())
        return;
    const QSize extra = FrameExtra(form);
    const QSize whole = form->size().boundedTo(area.size() - extra) + extra;
    form->move(area.left() + (area.width() - whole.width()) / 2,
               area.top() + (area.height() - whole.height()) / 2);
    KeepOnScreen(form);
}

void KeepEveryWindowOnScreen()
{
    static TScreenKeeper *keeper = nullptr;
    if (keeper || !qApp)
        return;
    keeper = new TScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}

QScrollArea *ScrollingContent(QWidget *content)
{
    auto *area = new TScrollingContent;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

}  // namespace minimal_form_stuff
