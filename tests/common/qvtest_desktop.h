#pragma once
// A desktop of a test's own, for what the offscreen platform cannot show:
// where a window manager places a window nobody placed, the frame it draws
// around a window and where, and which window lies on top. A virtual X
// screen (Xvfb) on a display it picks itself, run by a real window manager
// (openbox, with a configuration of the test's own: windows nobody placed
// go where they overlap others least, a new window takes the focus). What
// the window manager did is read with xprop and xwininfo, or by a test
// program run again on the desktop (RunTestsHere) from its own windows.

#include <QList>
#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace qvtest {

// A window as the window manager manages it.
struct DesktopWindow {
    quint64 id = 0;
    QString title;
    qint64 pid = 0;   // of the program that shows it (0: not said)
    QRect frame;      // the frame the window manager drew, title bar included
    QRect inside;     // the window's own area
    bool dialog = false;
};

class Desktop {
public:
    // Starts the screen and the window manager; Started() says whether both
    // run, else why (a missing program fails with its install command).
    // The window manager keeps the room panels asks at the screen's edges,
    // as a desktop's panels keep it, out of the work area: with some, the
    // work area does not start at the screen's origin, so a window moved
    // to the screen's corner, or the screen taken for the work area, shows.
    // titlePoints, unless 0, is the size of the title bars' font: a large
    // one makes title bars taller than a program expects them before the
    // window manager has framed its window.
    explicit Desktop(QSize screen = QSize(1280, 900), QMargins panels = QMargins(), int titlePoints = 0);
    // Room for panels on every side, unequal.
    static QMargins SomePanels() { return QMargins(48, 36, 20, 28); }
    ~Desktop();
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    ::testing::AssertionResult Started() const;
    // ":<n>"
    QString Display() const { return display_; }
    // base with what a Qt program needs to show its windows here.
    QProcessEnvironment Environment(
        QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // The windows the window manager manages, from the bottom of the stack
    // to its top.
    QList<DesktopWindow> Windows() const;
    // The managed window that has the focus (0: none).
    quint64 ActiveWindow() const;
    // The screen less the window manager's panels.
    QRect WorkArea() const;
    // Waits until a managed window of that title (and pid, unless 0) that is
    // a dialog or not as asked is on the desktop, framed; it, or an empty
    // one (id 0) when none came.
    DesktopWindow WaitForWindow(const QString &title, qint64 pid, bool dialog, int ms = 30000) const;

    // Runs this test program again on the desktop for the tests that filter
    // names (--gtest_filter); there OnDesktop() holds. Its exit code (-1:
    // did not end); its output in *out.
    int RunTestsHere(const QString &filter, QString *out) const;

private:
    QString run(const QString &program, const QStringList &args) const;

    std::unique_ptr<QProcess> server_, manager_;
    QString display_;
    QString why_;
};

// Whether this test program runs on a Desktop (RunTestsHere).
bool OnDesktop();

}  // namespace qvtest
