#pragma once
// The suite's message pump and stop flag.
//
// Every long job (reading corpora, waiting for a tool, downloads) runs the
// event loop itself through MyYieldProcess and watches panic_mode; nothing
// starts a thread or a timer of its own.

#include "qvmessageevent.h"
#include "qvreentry.h"

#include <QString>

#include <cstdint>
#include <functional>

class QFont;
class QWidget;

namespace Mykpsmall {

// The suite's one-byte stop flag.
enum PanicMode : std::uint8_t {
    pmRun = 0,             // carry on
    pmStopAtEndOfFile = 1, // stop when the current file is done
    pmStopAsap = 2,        // stop as soon as possible
    pmPanicStop = 3,       // stop at once
};
extern std::uint8_t panic_mode;

// One pass of the event loop, at most once every 20 ms: callers may call it
// per byte or per element without slowing their work down.
void MyYieldProcess();

// What one pass does; by default QCoreApplication::processEvents. Tests and
// batch runs may replace it.
using TYieldProc = std::function<void()>;
extern TYieldProc AYieldProcessProc;

// One step of a long wait (a program starting, a reply coming): sleeps until
// an event arrives or maxMs pass, handles what came, then runs a pass of
// MyYieldProcess. A loop of these does not keep a processor busy.
void MyWaitProcess(int maxMs = 20);

// Forces the next MyYieldProcess to run a pass even within 20 ms.
void ResetYieldThrottle();

// The clock the 20 ms are measured with, in ms (by default a steady clock).
// A test gives one that moves on as it says, so that a pass runs at a known
// call of MyYieldProcess whatever the speed of the machine; an empty one
// brings the steady clock back. Either way the next call runs a pass.
using TYieldClock = std::function<qint64()>;
void SetYieldClock(TYieldClock msNow);

// Shows a modal message box and returns the button pressed (MsgResult).
// Lines of the text are broken by CR, LF or CR LF; the box wraps a long
// line between words, and a word longer than a line (a folder name, an
// address) inside the word, on the screen only: what the user selects and
// copies is the text as given (whole lines without a break after the
// last). A text taller than the work area of the box's screen scrolls in
// the box, which stays within the work area, its frame and buttons
// included. With MB_HELP the box has
// a Help button, which shows helpContext through ShowHelpContextProc and
// leaves the box open. While the program keeps the log, the caption and
// text go to it as well, so that what the user was told can be read later.
// The box is centred over the window it is about: about, when the caller
// names one (a window being closed: also when it is not active, closed from
// the task bar or minimized), else the program's active window, else none
// (the middle of the screen).
int MyPMsgDlg(const QString &text, const QString &caption, unsigned flags, int helpContext = 0,
              QWidget *about = nullptr);

// Whether another program of the suite shows a window; given by a program
// attached to the suite's shared state. A box kept above every window
// because no window of the suite is shown goes back among the other
// windows once one is.
using TSuiteShowsAWindow = std::function<bool()>;
extern TSuiteShowsAWindow OtherProgramShowsAWindow;

// Told true when a box opens and waits on the user, false once the last
// one open is answered: a program others wait on lets them know why.
using TWaitingOnUser = std::function<void(bool waiting)>;
extern TWaitingOnUser WaitingOnUserProc;
// Whether a box of this program waits on the user's answer now.
bool WaitingOnUser();
// Marks a box for as long as it lives as waiting on the user (nested ones
// too): MyPMsgDlg marks every message box with it, and a box of another
// kind (a question dialog with a tick box) its own showing.
class TWaitingOnUserMark {
public:
    TWaitingOnUserMark();
    ~TWaitingOnUserMark();
    TWaitingOnUserMark(const TWaitingOnUserMark &) = delete;
    TWaitingOnUserMark &operator=(const TWaitingOnUserMark &) = delete;
};

// The width a window needs so that its title bar shows caption whole: the
// caption, followed by the program's name as the title bar shows it, in a
// bold title font (font's family and size) with room for the title bar's
// icon and buttons.
int TitleBarWidth(const QFont &font, const QString &caption);

// Shows one help context; assigned by a program that has a help system.
using THelpContextProc = std::function<void(int helpContext)>;
extern THelpContextProc ShowHelpContextProc;

// Replaces the message box (tests, or a program with no windows). When set,
// MyPMsgDlg calls it and shows nothing.
using TMsgDlgHook = TMessageEvent;
extern TMsgDlgHook MsgDlgHook;

// A window kept above all others (the controller's splash) would cover a
// message box, which then waits unseen: MyPMsgDlg hides it while a box is
// open (or the hook answers) and shows it again after. One window at a
// time; nullptr, or the window's end, leaves none.
void StepAsideForBoxes(QWidget *window);

}  // namespace Mykpsmall
