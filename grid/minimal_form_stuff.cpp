#include "minimal_form_stuff.h"

#include "Wdef_mini.h"
#include "fixed_text.h"
#include "grid_colours.h"
#include "window_frame.h"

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
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeView>
#include <QWindow>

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

// Where a window's frame has its top left: as the desktop drew it, else the
// window's place (pos()), the frame's top left as Qt places a window.
QPoint FramePlace(const QWidget *form)
{
    return window_frame::Known(form).isNull() ? form->pos() : form->windowHandle()->framePosition();
}

// Moves a window so that its frame's top left goes to place. move() puts
// the inside of a window already made at the place plus the frame's offset
// as the widget knows it (its geometry less x() and y()).
void MoveFrameTo(QWidget *form, QPoint place)
{
    const QMargins m = window_frame::Known(form);
    if (m.isNull())
        form->move(place);
    else
        form->move(place + QPoint(m.left(), m.top()) - (form->geometry().topLeft() - QPoint(form->x(), form->y())));
}

QSize Extra(const QMargins &frame)
{
    return QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

// Makes a window no larger than the work area, its frame included (a window
// whose controls cannot shrink that far stays at its smallest).
void KeepSize(QWidget *form, const QRect &area, const QMargins &frame)
{
    const QSize room = (area.size() - Extra(frame)).expandedTo(QSize(1, 1));
    if (form->width() > room.width() || form->height() > room.height())
        form->resize(form->size().boundedTo(room).expandedTo(form->minimumSize()));
}

// Keeps a window on its screen: no larger than the work area, and moved
// only where its frame lies (partly) off it, no further than it must. The
// room the frame takes is judged by the frame expected of it, but where the
// window goes only by the frame the desktop drew, none before it has: what
// is still off then is brought in once the desktop has framed it, so a
// window never comes further in than its real frame needs.
void Keep(QWidget *form)
{
    const QRect area = WorkAreaFor(form);
    if (area.isEmpty())
        return;
    KeepSize(form, area, window_frame::Expected(form));
    const QRect whole(FramePlace(form), form->size() + Extra(window_frame::Known(form)));
    const QPoint place(std::max(area.left(), std::min(whole.left(), area.left() + area.width() - whole.width())),
                       std::max(area.top(), std::min(whole.top(), area.top() + area.height() - whole.height())));
    if (place != whole.topLeft())
        MoveFrameTo(form, place);
}

// Keeps a window on its screen once more at its first expose after it was
// shown: by then the desktop has framed it, and has placed it if nobody
// did, or Qt has centred the dialog over its parent. What the keeper moves
// then is no place of the program's: a dialog Qt centres is centred again
// the next time it opens.
class TFramedKeeper : public QObject {
public:
    static constexpr const char *Name = "qv_framed_keeper";
    TFramedKeeper(QWidget *form, QWindow *window) : QObject(form), fForm(form)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            deleteLater();
            const bool moved = fForm->testAttribute(Qt::WA_Moved);
            Keep(fForm);
            fForm->setAttribute(Qt::WA_Moved, moved);
        }
        return false;
    }

private:
    QWidget *fForm;
};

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
                KeepOnScreenAsShown(w);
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
    if (form)
        Keep(form);
}

void KeepOnScreenAsShown(QWidget *form)
{
    if (!form)
        return;
    // A window nobody placed is the desktop's to place, and a dialog Qt's to
    // centre over its parent (after this, as it is shown): moved now, it
    // would be placed by the keeper instead. Its size is kept at once.
    if (form->testAttribute(Qt::WA_Moved))
        Keep(form);
    else if (const QRect area = WorkAreaFor(form); !area.isEmpty())
        KeepSize(form, area, window_frame::Expected(form));
    QWindow *window = form->windowHandle();
    if (window && !form->findChild<QObject *>(QLatin1String(TFramedKeeper::Name), Qt::FindDirectChildrenOnly))
        new TFramedKeeper(form, window);
}

void CentreOnScreen(QWidget *form)
{
    if (!form)
        return;
    const QRect area = WorkAreaFor(form);
    if (area.isEmpty())
        return;
    const QSize extra = Extra(window_frame::Expected(form));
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
