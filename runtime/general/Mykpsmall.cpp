#include "Mykpsmall.h"

#include "Logging_utilities.h"
#include "window_frame.h"
#include "wrapped_text.h"

#include "qvhooks.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Mykpsmall {

std::uint8_t panic_mode = pmRun;
TMsgDlgHook MsgDlgHook;

TYieldProc AYieldProcessProc = [] {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
};

namespace {
constexpr qint64 kYieldIntervalMs = 20;
TYieldClock yieldClock;
bool yieldedSinceReset = false;
qint64 lastYieldMs = 0;

qint64 nowMs()
{
    if (yieldClock)
        return yieldClock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void ResetYieldThrottle() { yieldedSinceReset = false; }

void SetYieldClock(TYieldClock msNow)
{
    yieldClock = std::move(msNow);
    ResetYieldThrottle();  // times of two clocks do not compare
}

namespace {
// The stand-ins of the platform library wait and stop the way the suite does.
const bool platformHooksInstalled = [] {
    qvhooks::WaitStep = [] { MyWaitProcess(); };
    qvhooks::StopRequested = [] { return panic_mode >= pmStopAsap; };
    return true;
}();
}  // namespace

void MyYieldProcess()
{
    const qint64 now = nowMs();
    if (yieldedSinceReset && now - lastYieldMs < kYieldIntervalMs)
        return;
    yieldedSinceReset = true;
    lastYieldMs = now;
    if (AYieldProcessProc)
        AYieldProcessProc();
}

void MyWaitProcess(int maxMs)
{
    if (QCoreApplication::instance()) {
        // The timer only wakes the event loop when nothing else does.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(maxMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(maxMs));
    }
    ResetYieldThrottle();
    MyYieldProcess();
}

THelpContextProc ShowHelpContextProc;
TSuiteShowsAWindow OtherProgramShowsAWindow;
TWaitingOnUser WaitingOnUserProc;

namespace {
QPointer<QWidget> steppingAside;

// Whether the program has a window of its own for a box to stand over: one
// shown, minimized too (the program is then in an ordinary session, its box
// one the user may put behind other programs' windows), other than a box
// kept above every window (a box shown while that one waits would open
// under the box it blocks).
bool ShowsAWindow()
{
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if ((type == Qt::Window || type == Qt::Dialog) && w->isVisible() &&
            !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    }
    return false;
}

// Whether a window of the suite is shown that a box could stand over.
bool SuiteShowsAWindow() { return ShowsAWindow() || (OtherProgramShowsAWindow && OtherProgramShowsAWindow()); }

// Boxes open and waiting on the user, nested ones too.
int boxesWaiting = 0;
}  // namespace

void StepAsideForBoxes(QWidget *window) { steppingAside = window; }

bool WaitingOnUser() { return boxesWaiting > 0; }

TWaitingOnUserMark::TWaitingOnUserMark()
{
    if (boxesWaiting++ == 0 && WaitingOnUserProc)
        WaitingOnUserProc(true);
}

TWaitingOnUserMark::~TWaitingOnUserMark()
{
    if (--boxesWaiting == 0 && WaitingOnUserProc)
        WaitingOnUserProc(false);
}

int TitleBarWidth(const QFont &font, const QString &caption)
{
    // The title bar shows the program's name after a caption that does not
    // end with it ("Version & Memory — Quorvane Tools").
    QString shown = caption;
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !caption.endsWith(program))
        shown += (caption.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + program;
    QFont titleFont = font;
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(shown) * 5 / 4 + 160;
}

namespace {

// Qt's message box shows its text in a label, which breaks lines only
// between words: a folder name or an address longer than the box ran past
// its edge and was cut. This box shows the text in the label's place in a
// view that also wraps inside a word too long for its line and changes
// nothing of the text, so that what the user selects and copies is the
// message as it stands; the label keeps the text (text()) unseen. Were the
// label not found, it would show the text itself.
class TBox : public QMessageBox {
public:
    void ShowTextWrapped()
    {
        auto *grid = qobject_cast<QGridLayout *>(layout());
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!grid || !label || grid->indexOf(label) < 0)
            return;
        view = new wrapped_text::TWrappedText(text(), this);
        view->setObjectName(QStringLiteral("MessageText"));
        delete grid->replaceWidget(label, view);
        label->hide();
        grid->setAlignment(view, Qt::AlignVCenter);  // beside a taller icon, as the label was
    }

protected:
    // A long text makes the box as wide as Qt's boxes are then: half the
    // work area, 500 pixels at most; a text taller than the work area
    // scrolls, and the box, its frame and its buttons stay on the screen.
    // What the box needs beside the text can be measured only now, with
    // its widgets shown.
    void showEvent(QShowEvent *event) override
    {
        // A box wider still for its caption gives the text that width too:
        // the text is laid out at the one width it gets.
        if (view) {
            const QRect area = WorkArea();
            const QMargins margins = layout()->contentsMargins();
            const int wide = std::max(std::min(area.width() / 2, 500),
                                      titleWidth + margins.left() + margins.right());
            // Measured with the text at most wider than any screen: a
            // layout holds no width beyond QLAYOUTSIZE_MAX, and a longer
            // line (a word of 200,000 characters) would be cut short there
            // and spoil the difference. The text is not shown yet, so the
            // layout does not learn of its widths by itself.
            view->SetLineWidth(100000);
            layout()->invalidate();
            const int beside =
                layout()->totalMinimumSize().width() - view->minimumSizeHint().width();
            view->SetLineWidth(wide - beside);
            const QMargins frame = window_frame::Expected(this);
            FitInHeight(area.height() - frame.top() - frame.bottom());
            // Qt lays the box out at the size it has before it sizes it:
            // at this one, the text's width.
            resize(wide, height());
        }
        QMessageBox::showEvent(event);
        if (view)
            view->LayOutAtItsWidth();
        CentreOverOwner();
        if (QWindow *window = windowHandle(); window && view && view->Scrolls())
            window->installEventFilter(this);
    }

public:
    // The window the box speaks for (see BoxOwner).
    QPointer<QWidget> owner;
    // The width its caption needs (TitleBarWidth).
    int titleWidth = 0;

private:
    // The work area of the screen the box opens on: its window's, else the
    // one Qt centres a box without a parent on, the screen under the mouse.
    QRect WorkArea() const
    {
        QScreen *shown = owner && owner->isVisible() ? owner->screen() : QGuiApplication::screenAt(QCursor::pos());
        return (shown ? shown : screen())->availableGeometry();
    }

    // Makes the box at most room tall, as Qt will size it (QMessageBox
    // gives it the least width its layout needs and the height for that
    // width): a taller text scrolls in what is left beside the margins and
    // the buttons. A text that scrolls takes the height it is given, so the
    // second measure is exact.
    void FitInHeight(int room)
    {
        const auto tall = [this] {
            layout()->invalidate();
            return layout()->totalHeightForWidth(layout()->totalMinimumSize().width());
        };
        int most = room;
        if (view->UnwrappedHeight() <= room) {
            const int needed = tall();
            if (needed <= room)
                return;
            most = view->heightForWidth(view->minimumSizeHint().width()) - (needed - room);
        }
        // A few lines at least, however small the screen.
        const int least = 3 * view->fontMetrics().lineSpacing();
        most = std::max(most, least);
        view->ScrollWithin(most);
        view->ScrollWithin(std::max(most - (tall() - room), least));
        layout()->invalidate();
    }

    // Qt centres a box without a parent on the screen, away from the window
    // it speaks for; a parent would take the box along should that window
    // close while the box waits (a tool told to close), and the wait would
    // never end. So the box has none: it is centred over its window here,
    // within that window's screen, and the desktop keeps it above it.
    void CentreOverOwner()
    {
        if (!owner || !owner->isVisible())
            return;
        // A minimized window keeps the place it comes back to.
        const QRect area = owner->screen()->availableGeometry();
        // move() places the frame, as far as the desktop has drawn one; one
        // still to be drawn is kept within the work area as expected.
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(owner->frameGeometry().center());
        const QMargins toCome = window_frame::Known(this).isNull() ? window_frame::Expected(this) : QMargins();
        move(KeptWithin(QRect(placed.topLeft(), placed.size().grownBy(toCome)), area));
        // Kept above its window; not above a minimized one, which the
        // desktop would take the box along with, out of sight.
        if (QWindow *window = windowHandle(); window && owner->windowHandle() && !owner->isMinimized())
            window->setTransientParent(owner->windowHandle());
    }

    // The top left that a frame takes, moved no further than it must to lie
    // within area (at its top left where it is larger).
    static QPoint KeptWithin(const QRect &frame, const QRect &area)
    {
        return {std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
                std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()))};
    }

    // The desktop frames the box once it is shown, with a title bar that
    // may be taller than the one expected (another window's, or the
    // style's): a box whose text scrolls gives up what it lacks, and its
    // frame comes within the work area. A box that shows its text whole is
    // left where it was put.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            FitTheFrame();
        }
        return QMessageBox::eventFilter(watched, event);
    }

    void FitTheFrame()
    {
        const QMargins frame = window_frame::Known(this);
        if (!view || !view->Scrolls() || frame.isNull())
            return;
        const QRect area = WorkArea();
        const int over = height() + frame.top() + frame.bottom() - area.height();
        if (over > 0) {
            view->ScrollWithin(view->height() - over);
            setFixedHeight(height() - over);
        }
        const QRect framed(windowHandle()->framePosition(), size().grownBy(frame));
        if (const QPoint place = KeptWithin(framed, area); place != framed.topLeft())
            windowHandle()->setFramePosition(place);
    }

    wrapped_text::TWrappedText *view = nullptr;

public:
    // Back among the other windows, where it is: setting the widget's flags
    // would hide it, and a modal box hidden ends its wait.
    void StopStayingOnTop()
    {
        const Qt::WindowFlags flags = windowFlags() & ~Qt::WindowStaysOnTopHint;
        overrideWindowFlags(flags);
        if (QWindow *window = windowHandle())
            window->setFlags(flags);
    }
};

// The window a box speaks for: the program's active window. None (the box
// is centred on the screen) when no window of the program is active, or
// only the window that steps aside for boxes.
QWidget *BoxOwner()
{
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->isVisible() || active == steppingAside)
        return nullptr;
    const Qt::WindowType type = active->windowType();
    return type == Qt::Window || type == Qt::Dialog ? active : nullptr;
}

}  // namespace

int MyPMsgDlg(const QString &text, const QString &caption, unsigned flags, int helpContext, QWidget *about)
{
    // What the user was told stays in the log (line breaks as " | ").
    if (Logging_utilities::keeping_log)
        Logging_utilities::AddToLogFile(QStringLiteral("Message box (%1): %2")
                                            .arg(caption, QString(text).replace(u'\r', u'|')),
                                        true);
    QPointer<QWidget> aside;
    if (steppingAside && steppingAside->isVisible()) {
        aside = steppingAside;
        aside->hide();
    }
    const auto back = qScopeGuard([aside] {
        if (aside)
            aside->show();
    });
    if (MsgDlgHook)
        return MsgDlgHook(text, caption, flags);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return mrCancel;

    // The messages break their lines with CR (or CR LF); a Qt label breaks
    // only at LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    TBox box;
    box.owner = about ? about : BoxOwner();
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    box.setWindowTitle(caption);
    switch (flags & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MB_YESNOALL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                               QMessageBox::NoToAll);
        break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    if (flags & MB_HELP)
        box.addButton(QMessageBox::Help);
    box.ShowTextWrapped();
    // A title bar cuts a caption wider than its window ("Qu... ols"): the box
    // is made wide enough for the caption in a bold title font and the
    // title bar's icon and buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        box.titleWidth = TitleBarWidth(box.font(), caption);
        grid->addItem(new QSpacerItem(box.titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    // A box of a program that shows no window of its own (while it starts,
    // when a tool that started it waits for it; at its end) stands over
    // nothing of its program: the window active meanwhile, another
    // program's, or the waiting tool's once it gives up waiting, would cover
    // it, and the start would wait on a box nobody sees. It is kept above
    // every window until it is answered.
    // Once a window of the suite is shown (the controller's, which a second
    // start waited for), the box stands among the other windows again.
    QTimer whileOnTop;
    if (!SuiteShowsAWindow()) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        QObject::connect(&whileOnTop, &QTimer::timeout, &box, [&box, &whileOnTop] {
            if (!SuiteShowsAWindow())
                return;
            whileOnTop.stop();
            box.StopStayingOnTop();
        });
        whileOnTop.start(200);
    }
    const TWaitingOnUserMark waiting;
    int pressed = box.exec();
    for (; pressed == QMessageBox::Help; pressed = box.exec())
        if (ShowHelpContextProc)
            ShowHelpContextProc(helpContext);
    switch (pressed) {
    case QMessageBox::Ok: return mrOK;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::YesToAll: return mrYesToAll;
    case QMessageBox::NoToAll: return mrNoToAll;
    default: return mrCancel;
    }
}

}  // namespace Mykpsmall
