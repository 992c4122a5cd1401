/*
 * Starts a private X desktop for tests: Xvfb on a display it picks itself, then openbox with a
 * configuration written for it, and checks that the work area leaves the asked room for panels.
 * Every query (Windows, ActiveWindow, WorkArea) runs xprop or xwininfo against that display
 * through run() and parses their text with numbers() and windowIds(). A test reruns its own
 * program on the display with RunTestsHere, which sets kOnDesktop so that OnDesktop() holds in
 * that child. Queries mean something only when the constructor left why_ empty, as Started
 * reports; the destructor stops the manager before the server.
 */
#include "qvtest_desktop.h"

#include "qvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace qvtest {

namespace {

// Set to "1" only in the program RunTestsHere starts; OnDesktop reads it.
const char *const kOnDesktop = "QV_TEST_ON_DESKTOP";

// The window manager's configuration: nothing of the machine's own but the
// room kept for panels (top, left, right, bottom) and the title bars' fonts
// (%5: none, or a <theme> naming them).
const char *const kOpenboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center><monitor>Primary</monitor></placement>
  <desktops><number>1</number></desktops>
  <margins><top>%1</top><left>%2</left><right>%3</right><bottom>%4</bottom></margins>%5
</openbox_config>
)";

// Filled into %5 only when titlePoints > 0; arg() replaces both %1, so active and inactive titles
// get the same size.
const char *const kOpenboxTitleFonts = R"(
  <theme>
    <font place="ActiveWindow"><size>%1</size></font>
    <font place="InactiveWindow"><size>%1</size></font>
  </theme>)";

// The first match's number captures of pattern in text, each 0 when absent.
QList<int> numbers(const QString &text, const QString &pattern, int count)
{
    // A pattern that does not match, or a capture that is not a number, yields 0, and the list
    // always has count items, so callers index it unchecked: an empty xwininfo output gives a
    // window at 0,0 of size 0x0.
    const QRegularExpressionMatch m = QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
    QList<int> out;
    for (int i = 1; i <= count; ++i)
        out << (m.hasMatch() ? m.captured(i).toInt() : 0);
    return out;
}

QList<quint64> windowIds(const QString &xpropLine)
{
    QList<quint64> ids;
    // xprop prints the ids after '#' ("window id # 0x400007, 0x600003" gives 0x400007 and
    // 0x600003); an unset property or a failed run has no '#' and gives no ids.
    const qsizetype hash = xpropLine.indexOf(u'#');
    if (hash < 0)
        return ids;
    for (const QString &id : xpropLine.mid(hash + 1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const quint64 value = id.trimmed().toULongLong(&ok, 16);
        // A zero id is dropped, so callers never query window 0.
        if (ok && value)
            ids << value;
    }
    return ids;
}

// The screen and the window manager end with the test program, however it
// ends: also when it ended before the child asked for the signal.
void endingWithUs(QProcess &p)
{
    // Taken in the parent before the fork, so the child can compare its parent with the test
    // program.
    const pid_t us = ::getpid();
    p.setChildProcessModifier([us] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl ran leaves the child reparented, and no signal would
        // ever come; the child then ends at once instead of outliving the tests.
        if (::getppid() != us)
            ::_exit(1);
    });
}

}  // namespace

Desktop::Desktop(QSize screen, QMargins panels, int titlePoints)
{
    // The first missing tool ends construction with its install hint in why_, which Started
    // reports.
    for (const Judge judge : {Judge::Xvfb, Judge::Openbox, Judge::XWindowTools})
        if (const ::testing::AssertionResult there = requireJudge(judge); !there) {
            why_ = QString::fromUtf8(there.message());
            return;
        }
    // The server names the display it took once it takes connections. It
    // never resets: by default it does when its last client leaves, and a
    // look at the root (xprop) that leaves before a slow window manager has
    // connected would end that manager's connection.
    server_ = std::make_unique<QProcess>();
    // With -displayfd 1 the server writes the display number to its standard output, which must
    // stay readable here.
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    server_->setStandardErrorFile(QProcess::nullDevice());
    endingWithUs(*server_);
    server_->start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    // A server that exits without writing the line counts as not started, even within the time.
    if (!waitFor([&] { return server_->canReadLine() || server_->state() == QProcess::NotRunning; }, 30000) ||
        !server_->canReadLine()) {
        why_ = QStringLiteral("Xvfb did not start");
        return;
    }
    // A line "99" gives the display ":99".
    display_ = u':' + QString::fromLatin1(server_->readLine()).trimmed();
    // Named after the display, so two desktops in one process write different files.
    const QString config = scratchDir() + QStringLiteral("/openbox-rc-%1.xml").arg(display_.mid(1));
    QFile rc(config);
    const QByteArray text = QString::fromLatin1(kOpenboxConfig)
                                .arg(panels.top())
                                .arg(panels.left())
                                .arg(panels.right())
                                .arg(panels.bottom())
                                .arg(titlePoints > 0 ? QString::fromLatin1(kOpenboxTitleFonts).arg(titlePoints)
                                                     : QString())
                                .toLatin1();
    if (!rc.open(QIODevice::WriteOnly) || rc.write(text) < 0) {
        why_ = QStringLiteral("the window manager's configuration could not be written");
        return;
    }
    rc.close();
    manager_ = std::make_unique<QProcess>();
    manager_->setProcessEnvironment(Environment());
    manager_->setStandardOutputFile(QProcess::nullDevice());
    manager_->setStandardErrorFile(QProcess::nullDevice());
    endingWithUs(*manager_);
    manager_->start(QStringLiteral("openbox"), {QStringLiteral("--config-file"), config});
    // The window manager has taken the screen once it says so on the root.
    if (!waitFor([&] {
            return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                                 QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                       .contains(u'#') ||
                   manager_->state() == QProcess::NotRunning;
        }, 30000) ||
        manager_->state() == QProcess::NotRunning) {
        why_ = QStringLiteral("openbox did not take the screen ") + display_;
        return;
    }
    // A test that relies on the room kept must not pass on a desktop
    // without it.
    const QRect area = QRect(QPoint(0, 0), screen).marginsRemoved(panels);
    // A mismatch only sets why_; both programs keep running until the destructor.
    if (!waitFor([&] { return WorkArea() == area; }, 30000)) {
        const QRect got = WorkArea();
        why_ = QStringLiteral("openbox kept not the room asked for panels: work area %1,%2 %3x%4")
                   .arg(got.x())
                   .arg(got.y())
                   .arg(got.width())
                   .arg(got.height());
    }
}

Desktop::~Desktop()
{
    // The manager goes first, so openbox is not left on a display that vanished under it; each
    // gets terminate, then kill after 5 seconds.
    for (auto *p : {manager_.get(), server_.get()}) {
        if (!p || p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

::testing::AssertionResult Desktop::Started() const
{
    if (why_.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why_.toStdString();
}

QProcessEnvironment Desktop::Environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), display_);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return base;
}

// A program still running after 10 seconds is killed and yields empty text, which each parser here
// reads as nothing found.
QString Desktop::run(const QString &program, const QStringList &args) const
{
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<DesktopWindow> Desktop::Windows() const
{
    QList<DesktopWindow> windows;
    const QString stack = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                                        QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    // The ids come bottom to top, as _NET_CLIENT_LIST_STACKING lists them, so the last window lies
    // on top.
    for (const quint64 id : windowIds(stack)) {
        const QString info = run(QStringLiteral("xwininfo"),
                                 {QStringLiteral("-id"), QStringLiteral("0x") + QString::number(id, 16),
                                  QStringLiteral("-stats"), QStringLiteral("-wm")});
        // The greedy capture runs to the last quote on that line, so a title holding quotes stays
        // whole.
        const QRegularExpressionMatch title =
            QRegularExpression(QStringLiteral("Window id: 0x[0-9a-f]+ \"(.*)\"")).match(info);
        const QList<int> at = numbers(info, QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)\\s+"
                                                           "Absolute upper-left Y:\\s+(-?\\d+)"),
                                      2);
        const QList<int> size = numbers(info, QStringLiteral("Width: (\\d+)\\s+Height: (\\d+)"), 2);
        // left, right, top, bottom
        const QList<int> extents =
            numbers(info, QStringLiteral("Frame extents: (\\d+), (\\d+), (\\d+), (\\d+)"), 4);
        DesktopWindow w;
        w.id = id;
        w.title = title.captured(1);
        w.pid = numbers(info, QStringLiteral("Process id: (\\d+)"), 1)[0];
        w.inside = QRect(at[0], at[1], size[0], size[1]);
        // Extents come as left, right, top, bottom: inside 100,50 400x300 with 1, 1, 20, 1 gives
        // the frame 99,30 402x321.
        w.frame = w.inside.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
        w.dialog = QRegularExpression(QStringLiteral("Window type:\\s+Dialog")).match(info).hasMatch();
        // A window that closed between the listing and xwininfo gives empty output and is left
        // out.
        if (!info.isEmpty())
            windows << w;
    }
    return windows;
}

quint64 Desktop::ActiveWindow() const
{
    const QList<quint64> ids = windowIds(run(
        QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    // 0 when no window is active.
    return ids.isEmpty() ? 0 : ids.first();
}

QRect Desktop::WorkArea() const
{
    const QList<int> a = numbers(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                                              QStringLiteral("_NET_WORKAREA")}),
                                 QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"), 4);
    return QRect(a[0], a[1], a[2], a[3]);
}

DesktopWindow Desktop::WaitForWindow(const QString &title, qint64 pid, bool dialog, int ms) const
{
    DesktopWindow found;
    waitFor([&] {
        for (const DesktopWindow &w : Windows())
            if (w.title == title && (pid == 0 || w.pid == pid) && w.dialog == dialog && w.frame != w.inside) {
                found = w;
                return true;
            }
        return false;
    }, ms);
    // Still default-constructed when nothing matched within ms.
    return found;
}

int Desktop::RunTestsHere(const QString &filter, QString *out) const
{
    QProcess self;
    QProcessEnvironment env = Environment();
    env.insert(QString::fromLatin1(kOnDesktop), QStringLiteral("1"));
    self.setProcessEnvironment(env);
    self.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this very test program with only the filtered tests, on this display.
    self.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    const bool ended = self.waitForFinished(120000);
    // Output is read before a timed-out child is killed, so *out shows how far it got.
    if (out)
        *out = QString::fromLocal8Bit(self.readAll());
    if (!ended) {
        self.kill();
        self.waitForFinished(5000);
        return -1;
    }
    // A crash gives -1, like a timeout.
    return self.exitStatus() == QProcess::NormalExit ? self.exitCode() : -1;
}

// True only in the program that RunTestsHere started.
bool OnDesktop() { return qEnvironmentVariable(kOnDesktop) == u"1"; }

}  // namespace qvtest
