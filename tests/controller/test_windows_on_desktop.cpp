// The programs' windows on a real desktop (a virtual screen of 1280 by 900
// run by a window manager): what the offscreen platform cannot show, as
// the window manager shows it to the user. Where a window nobody placed
// goes, where a window placed from its saved place comes back, framed, and
// which window lies on top while the controller asks something as it starts.

#include "helper_controller_process.h"
#include "qvtest_desktop.h"

using namespace qvane_minimal;
using qvtest::DesktopWindow;

namespace {

const QString kController = QStringLiteral("Quorvane Tools");
const QString kGlyphTally = QStringLiteral("Glyph Tally");

QString historyPosition(const QString &userFolder)
{
    QFile history(userFolder + QStringLiteral("/history_list.txt"));
    if (!history.open(QIODevice::ReadOnly))
        return QString();
    for (const QString &line : QString::fromUtf8(history.readAll()).remove(QChar(0xFEFF)).split(u'\n'))
        if (line.trimmed().startsWith(QStringLiteral("POSITION=")))
            return line.trimmed().mid(9);
    return QString();
}

// Where w lies in the stack of windows (0 the bottom), -1 when not there.
qsizetype stackIndex(const QList<DesktopWindow> &windows, quint64 w)
{
    for (qsizetype i = 0; i < windows.size(); ++i)
        if (windows[i].id == w)
            return i;
    return -1;
}

// A program shown on the desktop, ended with the test.
struct OnDesktop {
    OnDesktop(const qvtest::Desktop &desktop, const QString &program, const QStringList &args)
    {
        p.setProcessEnvironment(desktop.Environment());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(program, args);
        p.waitForStarted(qvtest::ProcessWaitMs);
    }
    ~OnDesktop()
    {
        p.kill();
        p.waitForFinished(qvtest::ProcessWaitMs);
    }
    QProcess p;
};

}  // namespace

// The controller's main window opens at the top left of the work area, its
// title bar against the top, and one left elsewhere comes back exactly
// where it was left, session after session: the place is kept and given
// back as the frame's top left, whatever frame the desktop draws.
TEST_F(ControllerProcess, MainWindowComesBackWhereItWasLeftOnADesktop)
{
    qvtest::Desktop desktop;
    ASSERT_TRUE(desktop.Started());
    const QRect area = desktop.WorkArea();
    extraEnvironment = {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                        {QStringLiteral("DISPLAY"), desktop.Display()}};
    // A session: the frame the desktop shows, and the place kept at the end.
    const auto session = [&](QRect &frame, QString &kept) {
        QProcess *p = start({});
        ASSERT_TRUE(waitReady(p));
        const DesktopWindow w = desktop.WaitForWindow(kController, p->processId(), false);
        ASSERT_NE(w.id, 0u) << "the main window did not show";
        frame = w.frame;
        tell(cmdClose);
        ASSERT_TRUE(p->waitForFinished(ProcessWaitMs));
        kept = historyPosition(userFolder());
    };
    QFile::remove(userFolder() + QStringLiteral("/history_list.txt"));
    const struct {
        QString left;   // the place a session before left (empty: none)
        QPoint at;      // where the frame opens
    } cases[] = {
        {QString(), area.topLeft()},
        {QStringLiteral("10,20,500,384"), QPoint(10, 20)},
    };
    for (const auto &c : cases) {
        if (!c.left.isEmpty()) {
            QFile history(userFolder() + QStringLiteral("/history_list.txt"));
            ASSERT_TRUE(history.open(QIODevice::WriteOnly));
            history.write(("POSITION=" + c.left + "\r\n").toUtf8());
        }
        QString left = c.left;
        for (int restart = 0; restart < 3; ++restart) {
            QRect frame;
            QString kept;
            session(frame, kept);
            EXPECT_EQ(frame.topLeft(), c.at) << "left at " << left.toStdString() << ", start " << restart << ": frame "
                                             << frame.x() << "," << frame.y();
            if (!left.isEmpty()) {
                EXPECT_EQ(kept.toStdString(), left.toStdString()) << "start " << restart;
            }
            left = kept;
        }
    }
}

// Glyph Tally, which places none of its windows, opens where the window
// manager puts it: beside the controller where the screen has room, and a
// second one not on top of the first.
TEST_F(ControllerProcess, GlyphTallyOpensWhereTheDesktopPutsIt)
{
    qvtest::Desktop desktop;
    ASSERT_TRUE(desktop.Started());
    extraEnvironment = {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                        {QStringLiteral("DISPLAY"), desktop.Display()}};
    QProcess *controller = start({});
    ASSERT_TRUE(waitReady(controller));
    const DesktopWindow main = desktop.WaitForWindow(kController, controller->processId(), false);
    ASSERT_NE(main.id, 0u);
    const QString glyphtally = qvtest::binDir() + QStringLiteral("/glyphtally");
    OnDesktop first(desktop, glyphtally, {});
    const DesktopWindow one = desktop.WaitForWindow(kGlyphTally, first.p.processId(), false);
    ASSERT_NE(one.id, 0u);
    OnDesktop second(desktop, glyphtally, {});
    const DesktopWindow two = desktop.WaitForWindow(kGlyphTally, second.p.processId(), false);
    ASSERT_NE(two.id, 0u);
    EXPECT_FALSE(one.frame.intersects(main.frame))
        << "over the controller: " << one.frame.x() << "," << one.frame.y();
    EXPECT_NE(two.frame.topLeft(), one.frame.topLeft()) << "on the first";
    endController(controller);
}

// A tool starts the controller, which has something to say as it starts
// (the chosen interface language's file cannot be used): the box opens in
// the middle of the screen, over the window the user was working in, and
// has the focus; the tool goes on waiting; and a window another program
// opens meanwhile (as the tool does once it gives up waiting) does not
// cover it.
TEST_F(ControllerProcess, StartUpBoxStaysInSightWhileAToolWaits)
{
    qvtest::Desktop desktop;
    ASSERT_TRUE(desktop.Started());
    // The user folder, made by a first start, and its unusable language file.
    QProcess *first = start({});
    ASSERT_TRUE(waitReady(first));
    endController(first);
    const QString interfaces = userFolder() + QStringLiteral("/interfaces");
    ASSERT_TRUE(QDir().mkpath(interfaces));
    for (const char *name : {"/quorvane.ntv.lng", "/quorvane.deu.lng"})
        ASSERT_TRUE(QFile(interfaces + QLatin1String(name)).open(QIODevice::WriteOnly));
    {
        QFile settings(userFolder() + QStringLiteral("/quorvane.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(qvtest::Utf16Bytes(QStringLiteral("[GENERAL]\r\ninterface language=1031\r\n"), false));
    }
    const auto tidy = qScopeGuard([&] {
        QDir(interfaces).removeRecursively();
        QFile::remove(userFolder() + QStringLiteral("/quorvane.ini"));
    });
    const QRect area = desktop.WorkArea();
    const auto otherProgram = [&](const QString &text) {
        return std::make_unique<OnDesktop>(
            desktop, QStringLiteral("xmessage"),
            QStringList{QStringLiteral("-geometry"),
                        QStringLiteral("%1x%2+%3+%4")
                            .arg(area.width() / 2)
                            .arg(area.height() / 2)
                            .arg(area.width() / 4)
                            .arg(area.height() / 4),
                        text});
    };
    const auto working = otherProgram(QStringLiteral("working here"));
    const DesktopWindow work = desktop.WaitForWindow(QStringLiteral("xmessage"), 0, false);
    ASSERT_NE(work.id, 0u);
    ASSERT_TRUE(qvtest::waitFor([&] { return desktop.ActiveWindow() == work.id; }, 10000));

    OnDesktop tool(desktop, qvtest::binDir() + QStringLiteral("/glyphtally"), {});
    const DesktopWindow box = desktop.WaitForWindow(kController, 0, true);
    ASSERT_NE(box.id, 0u) << "no box";
    const auto endTheController = qScopeGuard([&] {
        if (box.pid > 0)
            ::kill(pid_t(box.pid), SIGKILL);
    });
    EXPECT_LE(std::abs(box.frame.center().x() - area.center().x()), 10)
        << "not centred: " << box.frame.x() << "," << box.frame.y();
    EXPECT_TRUE(area.contains(box.frame)) << box.frame.x() << "," << box.frame.y();
    EXPECT_TRUE(box.frame.intersects(area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4,
                                                   -area.height() / 4)))
        << "not in the middle: " << box.frame.x() << "," << box.frame.y();
    EXPECT_TRUE(qvtest::waitFor([&] { return desktop.ActiveWindow() == box.id; }, 5000)) << "no focus";
    QList<DesktopWindow> windows = desktop.Windows();
    EXPECT_EQ(stackIndex(windows, box.id), windows.size() - 1) << "covered";

    const auto later = otherProgram(QStringLiteral("opened meanwhile"));
    ASSERT_TRUE(qvtest::waitFor([&] {
        windows = desktop.Windows();
        return std::count_if(windows.begin(), windows.end(), [](const DesktopWindow &w) {
                   return w.title == QStringLiteral("xmessage") && w.frame != w.inside;
               }) == 2;
    }, 15000));
    for (const DesktopWindow &w : windows)
        EXPECT_TRUE(w.id == box.id || w.title != kGlyphTally) << "the tool went on while the box waits";
    EXPECT_EQ(stackIndex(windows, box.id), windows.size() - 1) << "covered by a window opened meanwhile";
}
