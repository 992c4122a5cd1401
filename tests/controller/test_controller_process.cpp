// The controller as a user runs it: real processes, offscreen. This test
// process attaches to the same shared state and talks to the controller as
// a tool would.

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "media_downloads.h"
#include "qvane_minimal.h"
#include "qvprocess.h"
#include "qvruntimedir.h"
#include "qvtest.h"
#include "qvtest_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <csignal>

#include <sys/stat.h>

using namespace qvane_minimal;

namespace {

class ControllerProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13)) << VEDRIX5::LastError().toStdString();
        ASSERT_TRUE(qvplatform::OpenEndpoint());
        // The tools the controller may start are the test tool under their names.
        toolDir = qvtest::scratchDir() + QStringLiteral("/programs");
        QDir().mkpath(toolDir);
        for (const char *name : {"siftline", "tallyset", "prominor"})
            QFile::link(qvtest::testBinDir() + QStringLiteral("/qvtesttool"),
                        toolDir + u'/' + QLatin1String(name));
    }

    void TearDown() override
    {
        // A controller left stopped by a failed test goes on, to be ended.
        for (QProcess *p : started)
            if (p->state() != QProcess::NotRunning)
                ::kill(pid_t(p->processId()), SIGCONT);
        for (const qint64 pid : toolPids())
            if (qvplatform::ProcessAlive(pid))
                ::kill(pid_t(pid), SIGKILL);
        for (QProcess *p : started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        // Tools a controller started outlive it: none is left running.
        for (int tool = 0; tool < VEDRIX5::ToolCount; ++tool) {
            const qint64 pid = VEDRIX5::WindowProcess(VEDRIX5::GetActiveMainToolWindow(quint8(tool)));
            if (pid > 0 && pid != QCoreApplication::applicationPid() && qvplatform::ProcessAlive(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    // Starts the controller. With runtimeDir, in that run-time folder (away
    // from this test's shared state) and with its standard error kept for
    // errorText.
    QProcess *start(const QStringList &args, const QString &runtimeDir = QString())
    {
        auto *p = new QProcess;
        started << p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVANE_PROGRAM_DIR"), toolDir);
        env.insert(QStringLiteral("QV_TESTTOOL_ARGS_FILE"), argsFile());
        if (!argsDir.isEmpty())
            env.insert(QStringLiteral("QV_TESTTOOL_ARGS_DIR"), argsDir);
        if (!runtimeDir.isEmpty())
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        for (const auto &[name, value] : std::as_const(extraEnvironment))
            env.insert(name, value);
        p->setProcessEnvironment(env);
        // Tools the controller starts inherit its output: keep it off our own.
        p->setStandardOutputFile(QProcess::nullDevice());
        if (runtimeDir.isEmpty())
            p->setStandardErrorFile(QProcess::nullDevice());
        p->start(qvtest::binDir() + QStringLiteral("/quorvane"), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    // Waits until the standard error of p says text; what it said.
    static QString waitForError(QProcess *p, const QString &text, int ms)
    {
        QString said;
        waitFor([&] {
            said += QString::fromLocal8Bit(p->readAllStandardError());
            return said.contains(text);
        }, ms);
        return said;
    }

    // Each tool the controller starts records its arguments in argsDir.
    void recordToolsApart()
    {
        argsDir = qvtest::scratchDir() + QStringLiteral("/opened-") +
                  QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(argsDir);
    }
    // The files the tools were started with, sorted.
    QStringList openedFiles() const
    {
        QStringList files;
        for (const QFileInfo &fi : QDir(argsDir).entryInfoList({QStringLiteral("*.args")})) {
            QFile f(fi.absoluteFilePath());
            if (f.open(QIODevice::ReadOnly))
                files << QString::fromUtf8(f.readAll()).trimmed();
        }
        files.sort();
        return files;
    }
    QList<qint64> toolPids() const
    {
        QList<qint64> pids;
        if (!argsDir.isEmpty())
            for (const QString &name : QDir(argsDir).entryList({QStringLiteral("*.args")}))
                pids << QFileInfo(name).completeBaseName().toLongLong();
        return pids;
    }
    static QString results(const QString &name)
    {
        const QString file = qvtest::scratchDir() + u'/' + name;
        QFile(file).open(QIODevice::WriteOnly);
        return file;
    }
    // Ends the controller p as a tool asks it to.
    void endController(QProcess *p)
    {
        tell(cmdTerminateController);
        EXPECT_TRUE(p->waitForFinished(5000));
    }

    // Waits until the controller of process p has declared itself ready.
    static bool waitReady(QProcess *p)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            const qvplatform::HWND shell = VEDRIX5::GetShellWnd();
            if (shell && VEDRIX5::WindowProcess(shell) == p->processId() &&
                VEDRIX5::GetQShellInitialised())
                return true;
            if (p->state() == QProcess::NotRunning)
                return false;
            Mykpsmall::MyWaitProcess(50);
        }
        return false;
    }

    static void tell(quint16 code)
    {
        qvplatform::PostMessage(VEDRIX5::GetShellWnd(), WM_TOOL_COMMAND, (13 << 16) | code, 0);
    }

    static bool waitFor(const std::function<bool()> &done, int ms) { return qvtest::waitFor(done, ms); }

    static QString argsFile() { return qvtest::scratchDir() + QStringLiteral("/tool-args.txt"); }
    static QString userFolder() { return QDir::homePath() + QStringLiteral("/Documents/qvane5"); }

    static inline QString toolDir;
    QList<QProcess *> started;
    QString argsDir;
    // Set for the controllers this test starts.
    QList<QPair<QString, QString>> extraEnvironment;
};

TEST_F(ControllerProcess, SecondStartHandsOverItsFileThenClosingEndsTheTools)
{
    QProcess *first = start({});
    ASSERT_TRUE(waitReady(first));
    const QString file = qvtest::scratchDir() + QStringLiteral("/my results/run one.cnc");
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile(file).open(QIODevice::WriteOnly);

    QString out;
    EXPECT_EQ(qvtest::runProgram(qvtest::binDir() + QStringLiteral("/quorvane"), {file}, &out, 5000), 0)
        << out.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    // The first controller starts the Siftline tool with the file as one argument.
    ASSERT_TRUE(waitFor([] { return VEDRIX5::GetActiveMainToolWindow(1) != 0; }, 30000));
    QFile args(argsFile());
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), file + u'\n');
    const qint64 toolPid = VEDRIX5::WindowProcess(VEDRIX5::GetActiveMainToolWindow(1));
    ASSERT_GT(toolPid, 0);

    // A tool asks the controller to end: it tells the open tools to close.
    tell(cmdTerminateController);
    EXPECT_TRUE(first->waitForFinished(3000));
    EXPECT_TRUE(waitFor([&] { return !qvplatform::ProcessAlive(toolPid); }, 3000));
    if (qvplatform::ProcessAlive(toolPid))
        ::kill(pid_t(toolPid), SIGKILL);
}

TEST_F(ControllerProcess, HistoryIsWrittenAtCloseAndReadAtStart)
{
    QProcess *first = start({QStringLiteral("/log")});
    ASSERT_TRUE(waitReady(first));
    const QString results = qvtest::scratchDir() + QStringLiteral("/saved list.lst");
    QFile(results).open(QIODevice::WriteOnly);
    VEDRIX5::SetTempFilename(results);
    tell(cmdAddToHistory);
    tell(cmdClose);  // no tool open: no question
    ASSERT_TRUE(first->waitForFinished(5000));
    EXPECT_EQ(first->exitCode(), 0);

    QFile history(userFolder() + QStringLiteral("/history_list.txt"));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(history.readAll().contains(results.toUtf8()));
    QFile log(QString(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/quorvane/swap/QVlog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Closing Quorvane Tools"));

    VEDRIX5::SetLastFileName(0, QString());
    QProcess *second = start({});
    ASSERT_TRUE(waitReady(second));
    // The history seeds the Tallyset tool's last file.
    EXPECT_EQ(VEDRIX5::GetLastFileName(0), results);
    tell(cmdClose);
    EXPECT_TRUE(second->waitForFinished(5000));
}

// The end of the session (SIGTERM, or SIGHUP for a closed terminal) ends the
// controller as Exit does: the history and the downloads list are saved,
// whatever window the controller shows meanwhile.
TEST_F(ControllerProcess, SessionEndSavesTheHistoryAndTheDownloads)
{
    TestHttpServer server;
    for (const int signal : {SIGTERM, SIGHUP}) {
        QProcess *controller = start({});
        ASSERT_TRUE(waitReady(controller));
        const QString results = qvtest::scratchDir() + QStringLiteral("/session end %1.lst").arg(signal);
        QFile(results).open(QIODevice::WriteOnly);
        VEDRIX5::SetTempFilename(results);
        tell(cmdAddToHistory);
        const QString url = server.Url(QStringLiteral("/session-%1.wav").arg(signal));
        server.Route(QUrl(url).path(), 200, QByteArray(3000, 'w'));
        VEDRIX5::SetTempURL(url);
        VEDRIX5::SetTempDoubleInt64({});
        tell(cmdPlayMedia);
        const QString folder = VEDRIX5::GetDownloadMediaFolder();
        const QString downloaded = QDir(folder).filePath(media_downloads::LocalFileNameForURL(url));
        // The download is done once its file has taken its name; what plays
        // then (a "Can't play" box for these bytes) stays open.
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(downloaded); }, 15000)) << qPrintable(downloaded);

        ::kill(pid_t(controller->processId()), signal);
        ASSERT_TRUE(controller->waitForFinished(10000)) << signal;
        EXPECT_EQ(controller->exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(controller->exitCode(), 0) << signal;
        QFile history(userFolder() + QStringLiteral("/history_list.txt"));
        ASSERT_TRUE(history.open(QIODevice::ReadOnly));
        EXPECT_TRUE(history.readAll().contains(results.toUtf8())) << signal;
        QFile list(QDir(folder).filePath(QStringLiteral("downloaded_media_files.txt")));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << signal;
        EXPECT_TRUE(list.readAll().contains(url.toUtf8())) << signal;
    }
}

// The user folder's name is swapped mid-session for a link to another
// folder (another user's, in a parent that became open to them): the saves
// at close go into the folder checked at start, wherever it now is, and
// nothing of the user's into the other one.
TEST_F(ControllerProcess, SavesAtCloseGoIntoTheFolderCheckedAtStart)
{
    TestHttpServer server;
    QProcess *controller = start({});
    ASSERT_TRUE(waitReady(controller));
    const QString results = qvtest::scratchDir() + QStringLiteral("/before the swap.lst");
    QFile(results).open(QIODevice::WriteOnly);
    VEDRIX5::SetTempFilename(results);
    tell(cmdAddToHistory);
    const QString url = server.Url(QStringLiteral("/swap.wav"));
    server.Route(QUrl(url).path(), 200, QByteArray(3000, 'w'));
    VEDRIX5::SetTempURL(url);
    VEDRIX5::SetTempDoubleInt64({});
    tell(cmdPlayMedia);
    const QString downloaded = userFolder() + u'/' + media_downloads::LocalFileNameForURL(url);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(downloaded); }, 15000)) << qPrintable(downloaded);

    const QString moved = userFolder() + QStringLiteral(".moved");
    const QString theirs = qvtest::scratchDir() + QStringLiteral("/someone else's");
    ASSERT_TRUE(QDir().mkpath(theirs));
    // The following tests of this program find their user folder back,
    // however this one ends.
    const auto putBack = qScopeGuard([&] {
        if (!QFileInfo::exists(moved))
            return;
        if (QFileInfo(userFolder()).isSymLink())
            EXPECT_TRUE(QFile::remove(userFolder()));
        EXPECT_TRUE(QDir().rename(moved, userFolder()));
    });
    ASSERT_TRUE(QDir().rename(userFolder(), moved));
    ASSERT_TRUE(QFile::link(theirs, userFolder()));
    tell(cmdClose);
    ASSERT_TRUE(controller->waitForFinished(10000));
    EXPECT_TRUE(QDir(theirs).isEmpty()) << QDir(theirs).entryList().join(u'|').toStdString();
    const auto text = [&](const char *name) {
        QFile f(moved + u'/' + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_TRUE(text("history_list.txt").contains(results.toUtf8()));
    EXPECT_TRUE(text("downloaded_media_files.txt").contains(url.toUtf8()));
}

// An instructions program in the program folder, with its instructions in
// place, is started with the controller; one that runs already is not
// started again.
TEST_F(ControllerProcess, InstructionsProgramStartsWithTheController)
{
    const QString teacher = toolDir + QStringLiteral("/teacher");
    const QString instructions = toolDir + QStringLiteral("/teacher.rtf");
    const QString starts = qvtest::scratchDir() + QStringLiteral("/teacher-starts.txt");
    QFile::remove(starts);
    {
        QFile f(teacher);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nsleep 60\n").arg(starts).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        QFile rtf(instructions);
        ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
        rtf.write("{\\rtf1 Read me.}");
    }
    const auto pids = [&] {
        QFile f(starts);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    // Whatever happens, the stand-in ends and leaves the other tests' folder.
    struct Cleanup {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup{[&] {
        for (const QString &pid : pids())
            ::kill(pid_t(pid.toLongLong()), SIGKILL);
        QFile::remove(teacher);
        QFile::remove(instructions);
    }};

    for (int run = 0; run < 2; ++run) {
        QProcess *p = start({});
        ASSERT_TRUE(waitReady(p));
        tell(cmdClose);
        ASSERT_TRUE(p->waitForFinished(5000));
        ASSERT_TRUE(waitFor([&] { return !pids().isEmpty(); }, 5000)) << "run " << run;
    }
    EXPECT_EQ(pids().size(), 1) << "a second copy was started while the first ran";
}

// The chooser's view style survives a session that never opens Choose Texts.
TEST_F(ControllerProcess, HistoryKeepsTheChoosersViewStyle)
{
    const QString results = qvtest::scratchDir() + QStringLiteral("/kept list.lst");
    QFile(results).open(QIODevice::WriteOnly);
    QFile history(userFolder() + QStringLiteral("/history_list.txt"));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write(("POSITION=10,10,400,300\nFILE CHOOSE VIEW STYLE=2\n" + results + u'\n').toUtf8());
    history.close();
    VEDRIX5::SetFileChooseListStyle(0);
    QProcess *p = start({});
    ASSERT_TRUE(waitReady(p));
    tell(cmdClose);
    ASSERT_TRUE(p->waitForFinished(5000));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(history.readAll()).remove(QChar(0xFEFF)).split(u'\n');
    for (QString &line : lines)
        line = line.trimmed();
    EXPECT_TRUE(lines.contains(QStringLiteral("FILE CHOOSE VIEW STYLE=2"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(results)) << lines.join(u'|').toStdString();
}

// Start and close the controller a few times: the window comes back where
// it was left, frame and title bar on the screen, and never creeps: from a
// first start at the top left, and from a place in the middle of the screen,
// where no edge holds it. The offscreen screen frames each window with a
// border, as a desktop does with its title bar and border.
TEST_F(ControllerProcess, WindowComesBackWhereItWasLeft)
{
    const QString screen = qvtest::scratchDir() + QStringLiteral("/framed-screen.json");
    QFile config(screen);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"windowFrameMargins": true, "screens": [{"name": "framed", "x": 0, "y": 0,
                   "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    extraEnvironment = {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen}};
    QFile history(userFolder() + QStringLiteral("/history_list.txt"));
    const auto startAndClose = [&] {
        QProcess *p = start({});
        EXPECT_TRUE(waitReady(p));
        tell(cmdClose);
        EXPECT_TRUE(p->waitForFinished(5000));
        EXPECT_TRUE(history.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(history.readAll()).remove(QChar(0xFEFF)).split(u'\n');
        history.close();
        for (const QString &line : lines)
            if (line.trimmed().startsWith(QStringLiteral("POSITION=")))
                return line.trimmed().mid(9);
        return QString();
    };
    for (const QString &left : {QString(), QStringLiteral("400,300,500,384")}) {
        history.remove();
        if (!left.isEmpty()) {
            ASSERT_TRUE(history.open(QIODevice::WriteOnly));
            history.write(("POSITION=" + left + "\r\n").toUtf8());
            history.close();
        }
        const QString first = startAndClose();
        const QStringList parts = first.split(u',');
        ASSERT_EQ(parts.size(), 4) << first.toStdString();
        EXPECT_GE(parts[0].toInt(), 0);
        EXPECT_GE(parts[1].toInt(), 0) << "the title bar is above the screen";
        if (!left.isEmpty())
            EXPECT_EQ(first.toStdString(), left.toStdString());
        for (int restart = 0; restart < 3; ++restart)
            EXPECT_EQ(startAndClose().toStdString(), first.toStdString())
                << "left at " << left.toStdString() << ", restart " << restart;
    }
    extraEnvironment.clear();
}

TEST_F(ControllerProcess, KilledControllerIsReplacedCleanly)
{
    QProcess *first = start({});
    ASSERT_TRUE(waitReady(first));
    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(5000));

    // Its registration is left behind, but its process is gone.
    QProcess *second = start({});
    ASSERT_TRUE(waitReady(second));
    EXPECT_EQ(second->state(), QProcess::Running);
    tell(cmdClose);
    EXPECT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitCode(), 0);
}

TEST_F(ControllerProcess, TemporariesOfStoppedSavesAndCopiesToViewAreRemoved)
{
    // What a save killed half-way leaves beside the settings file and its
    // backup goes at the next start; the user's own files stay. Copies made
    // to view go at the start and when the controller closes.
    const QString folder = userFolder();
    QDir().mkpath(folder);
    const QString settings = folder + QStringLiteral("/quorvane.ini");
    const bool madeSettings = !QFileInfo::exists(settings);
    if (madeSettings) {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[GENERAL]\r\n");
    }
    const QStringList stale = {settings + QStringLiteral(".QwErTy"), settings + QStringLiteral(".aBcdeF")};
    const QStringList kept = {settings + QStringLiteral(".backup"), folder + QStringLiteral("/notes.AbCdEf")};
    const QString swap = qvplatform::SwapDir();
    const QString leftOver = swap + QStringLiteral("/zipmember-AbCdEf.txt");
    for (const QString &name : stale + kept + QStringList{leftOver})
        ASSERT_TRUE(QFile(name).open(QIODevice::WriteOnly)) << name.toStdString();

    QProcess *p = start({});
    ASSERT_TRUE(waitReady(p));
    for (const QString &name : stale + QStringList{leftOver})
        EXPECT_FALSE(QFileInfo::exists(name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(name)) << name.toStdString();
    const QString viewed = swap + QStringLiteral("/view-GhIjKl.txt");
    ASSERT_TRUE(QFile(viewed).open(QIODevice::WriteOnly));
    tell(cmdClose);
    EXPECT_TRUE(p->waitForFinished(5000));
    EXPECT_FALSE(QFileInfo::exists(viewed));
    for (const QString &name : kept)
        QFile::remove(name);
    if (madeSettings)
        QFile::remove(settings);
}

TEST_F(ControllerProcess, TenSimultaneousStartsOpenAllTenFiles)
{
    recordToolsApart();
    QStringList files;
    QList<QProcess *> starts;
    for (int i = 0; i < 10; ++i) {
        files << results(QStringLiteral("file %1.cnc").arg(i));
        starts << start({files.last()});
    }
    files.sort();
    // One becomes the controller; the nine others end once their file is taken.
    QProcess *controller = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return std::count_if(starts.begin(), starts.end(), [](QProcess *p) {
                   return p->state() == QProcess::NotRunning;
               }) == 9;
    }, 30000));
    for (QProcess *p : starts) {
        if (p->state() != QProcess::NotRunning)
            controller = p;
        else
            EXPECT_EQ(p->exitCode(), 0);
    }
    ASSERT_TRUE(controller);
    EXPECT_TRUE(waitFor([&] { return openedFiles() == files; }, 30000))
        << openedFiles().join(u'|').toStdString();
    endController(controller);
}

TEST_F(ControllerProcess, StoppedControllerOpensBothFilesWhenItGoesOnAndAStartThatWaitsInVainFails)
{
    recordToolsApart();
    QProcess *controller = start({});
    ASSERT_TRUE(waitReady(controller));
    const pid_t pid = pid_t(controller->processId());

    // Stopped for a moment: both starts wait, and both files open.
    ::kill(pid, SIGSTOP);
    const QString a = results(QStringLiteral("a.cnc")), b = results(QStringLiteral("b.cnc"));
    QProcess *startA = start({a});
    QProcess *startB = start({b});
    // Both have handed their file over and wait for it to be taken.
    const QString swap = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/quorvane/swap/");
    auto handedOver = [&](QProcess *p) {
        return QFileInfo::exists(swap + QString::number(p->processId()) + QStringLiteral(".handover"));
    };
    ASSERT_TRUE(waitFor([&] { return handedOver(startA) && handedOver(startB); }, 15000));
    EXPECT_EQ(startA->state(), QProcess::Running) << "ended before its file was taken";
    EXPECT_EQ(startB->state(), QProcess::Running) << "ended before its file was taken";
    ::kill(pid, SIGCONT);
    for (QProcess *p : {startA, startB}) {
        ASSERT_TRUE(p->waitForFinished(10000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    EXPECT_TRUE(waitFor([&] { return openedFiles() == QStringList({a, b}); }, 10000))
        << openedFiles().join(u'|').toStdString();

    // Stopped for longer than a start waits: it says so, and its file is
    // not opened afterwards.
    ::kill(pid, SIGSTOP);
    const QString c = results(QStringLiteral("c.cnc"));
    QProcess *startC = start({c}, qgetenv("XDG_RUNTIME_DIR"));
    const QString said = waitForError(startC, QStringLiteral("did not answer"), 15000);
    EXPECT_TRUE(said.contains(c)) << said.toStdString();
    ::kill(pid, SIGCONT);
    // Its message box is up; the test ends it.
    startC->kill();
    startC->waitForFinished(5000);
    // The controller goes on and reads what was posted to it meanwhile: a
    // later start's file, which it reads after those posts, opens, and the
    // withdrawn one does not.
    const QString d = results(QStringLiteral("d.cnc"));
    QProcess *startD = start({d});
    ASSERT_TRUE(startD->waitForFinished(15000));
    EXPECT_EQ(startD->exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return openedFiles().contains(d); }, 15000));
    EXPECT_EQ(openedFiles(), QStringList({a, b, d}));
    endController(controller);
}

TEST_F(ControllerProcess, ControllerIdOfAnotherLiveProcessDoesNotBlockTheStart)
{
    // The state names a controller window whose process id now belongs to
    // a live process that is no controller (this test).
    QObject stranger;
    const qvplatform::HWND planted = qvplatform::RegisterWindow(&stranger, [](TMessage &) {});
    VEDRIX5::SetShellWnd(planted);
    ASSERT_EQ(VEDRIX5::GetShellWnd(), planted);

    QProcess *controller = start({});
    EXPECT_TRUE(waitReady(controller)) << "the start ended without a window";
    if (controller->state() == QProcess::Running)
        endController(controller);
    qvplatform::UnregisterWindow(planted);
}

// Starts a controller in a run-time folder of its own, planted first.
class PlantedRuntime : public ControllerProcess {
protected:
    void SetUp() override
    {
        runtime = qvtest::scratchDir() + QStringLiteral("/planted-") +
                  QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(runtime + QStringLiteral("/quorvane"));
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        ::chmod(QFile::encodeName(runtime + QStringLiteral("/quorvane")).constData(), 0700);
    }
    QString path(const char *name) const
    {
        return runtime + QStringLiteral("/quorvane/") + QString::fromUtf8(name);
    }
    QString runtime;
};

TEST_F(PlantedRuntime, LockWordWithNoOwnerIsReportedAndTheStateMadeAfresh)
{
    // A controller makes the state; it is killed, then its lock word spoiled.
    QProcess *first = start({}, runtime);
    // The state is made whole under another name and renamed into place:
    // once it is there it can be spoiled whenever the controller ends.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(path("swap")).isDir() &&
                                     QFileInfo(path("state")).size() > 0; }, 10000));
    first->kill();
    first->waitForFinished(5000);
    QFile state(path("state"));
    ASSERT_TRUE(state.open(QIODevice::ReadWrite));
    ASSERT_TRUE(state.seek(16));  // the mutex's lock word, after magic, version and size
    state.write(QByteArray("\xF0\xFF\xFF\x3F", 4));
    state.close();

    QProcess *second = start({}, runtime);
    const QString said = waitForError(second, QStringLiteral("state.damaged"), 15000);
    EXPECT_TRUE(said.contains(QStringLiteral("state.damaged"))) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("state.damaged")));
    // Its message box is up; the test ends it.
    EXPECT_EQ(second->state(), QProcess::Running);
    second->kill();
    second->waitForFinished(5000);
}

TEST_F(PlantedRuntime, SwapOrLockFileThatIsNotOursIsReported)
{
    const struct {
        const char *what;
        const char *name;
        std::function<bool(const QString &)> plant;
    } cases[] = {
        {"swap is a link", "swap", [](const QString &p) { return QFile::link(QDir::tempPath(), p); }},
        {"swap is a file", "swap", [](const QString &p) { return QFile(p).open(QIODevice::WriteOnly); }},
        {"lock file is a folder", "Quorvane Tools mutex.lock",
         [](const QString &p) { return QDir().mkdir(p); }},
        {"lock file is a link", "Quorvane Tools mutex.lock",
         [](const QString &p) { return QFile::link(QDir::tempPath() + QStringLiteral("/x"), p); }},
    };
    const bool rootLogBefore = QFileInfo::exists(QStringLiteral("/QVlog.txt"));
    for (const auto &c : cases) {
        const QString planted = path(c.name);
        ASSERT_TRUE(c.plant(planted)) << c.what;
        QProcess *p = start({QStringLiteral("/log")}, runtime);
        const QString said = waitForError(p, planted, 15000);
        EXPECT_TRUE(said.contains(planted)) << c.what << ": " << said.toStdString();
        // Its message box is up (a silent end would have been the fault).
        EXPECT_EQ(p->state(), QProcess::Running) << c.what;
        p->kill();
        p->waitForFinished(5000);
        if (!rootLogBefore) {
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/QVlog.txt"))) << c.what;
        }
        QDir().rmdir(planted);
        QFile::remove(planted);
    }
}

}  // namespace

namespace {

// Saves a file's bytes (or its absence) and puts them back at the end.
struct KeptFile {
    explicit KeptFile(const QString &name) : name(name)
    {
        QFile f(name);
        existed = QFileInfo(name).isFile() && f.open(QIODevice::ReadOnly);
        if (existed)
            bytes = f.readAll();
    }
    ~KeptFile()
    {
        QDir(name).removeRecursively();
        QFile::remove(name);
        QFile f(name);
        if (existed && f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QString name;
    QByteArray bytes;
    bool existed = false;
};

}  // namespace

TEST_F(ControllerProcess, StartFileThatCannotBeUsedIsNamedAndNothingOfItIsLost)
{
    // A start makes the user folder and its pointer file.
    QProcess *first = start({});
    ASSERT_TRUE(waitReady(first));
    endController(first);
    const QString log =
        QString(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/quorvane/swap/QVlog.txt");
    const QString headings = userFolder() + QStringLiteral("/wordlist customised.dat");
    const QString settings = userFolder() + QStringLiteral("/quorvane.ini");
    const QString pointer = userFolder() + QStringLiteral("/settings_folder.txt");
    const QString unplugged = qvtest::scratchDir() + QStringLiteral("/unplugged disk/qv");
    const QString interfaces = userFolder() + QStringLiteral("/interfaces");
    const QString german = interfaces + QStringLiteral("/quorvane.deu.lng");
    // The headings are read with the settings file: there is one.
    KeptFile keepSettings(settings);
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qvtest::Utf16Bytes(QStringLiteral("[GENERAL]\r\n"), false));
    }
    QByteArray garbage("[GENERAL]\r\ninterface language=3\r\n");
    for (int i = 0; i < 1024; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    const struct {
        const char *what;
        QString kept;      // the file planted and then checked unchanged
        QString named;     // what the message must name
        std::function<bool()> plant;
    } cases[] = {
        {"a folder in the place of a headings file", headings, headings,
         [&] { return QDir().mkpath(headings); }},
        {"a settings file that is not text", settings, settings, [&] {
             QFile f(settings);
             return f.open(QIODevice::WriteOnly) && f.write(garbage) == garbage.size();
         }},
        {"a pointer file naming a folder that is not there", pointer, unplugged, [&] {
             QFile f(pointer);
             return f.open(QIODevice::WriteOnly) &&
                    f.write("[Settings]\nfolder=" + unplugged.toUtf8() + "\n") > 0;
         }},
        // Not a first start: nothing is rewritten or asked about.
        {"a pointer file of random bytes", pointer, pointer, [&] {
             QFile f(pointer);
             return f.open(QIODevice::WriteOnly) && f.write(garbage.mid(40)) > 0;
         }},
        {"an empty settings file", settings, settings, [&] {
             return QFile(settings).open(QIODevice::WriteOnly | QIODevice::Truncate);
         }},
        {"a settings file that is a link to nothing", settings, settings, [&] {
             return QFile::remove(settings) && QFile::link(settings + QStringLiteral(".gone"), settings);
         }},
        {"a pointer file that is a link to nothing", pointer, pointer, [&] {
             return QFile::remove(pointer) && QFile::link(pointer + QStringLiteral(".gone"), pointer);
         }},
        // The chosen interface language's file would never end: the start
        // goes on in the native language.
        {"a language file that is a link to a device", german, german, [&] {
             QFile settingsFile(settings), native(interfaces + QStringLiteral("/quorvane.ntv.lng"));
             return QDir().mkpath(interfaces) && native.open(QIODevice::WriteOnly) &&
                    settingsFile.open(QIODevice::WriteOnly) &&
                    settingsFile.write(qvtest::Utf16Bytes(
                        QStringLiteral("[GENERAL]\r\ninterface language=1031\r\n"), false)) > 0 &&
                    QFile::link(QStringLiteral("/dev/zero"), german);
         }},
    };
    for (const auto &c : cases) {
        KeptFile keep(c.kept);
        ASSERT_TRUE(c.plant()) << c.what;
        QFile::remove(log);
        const bool dangling = QFileInfo(c.kept).isSymLink() && !QFileInfo::exists(c.kept);
        const QByteArray planted = QFileInfo(c.kept).isFile() ? [&] {
            QFile f(c.kept);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }() : QByteArray();
        QProcess *p = start({QStringLiteral("/log")});
        // The message is up, naming the file; the start was not ended.
        QString said;
        EXPECT_TRUE(waitFor([&] {
            QFile f(log);
            said = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
            return said.contains(QStringLiteral("Message box")) && said.contains(c.named);
        }, 20000)) << c.what << ": " << said.toStdString();
        EXPECT_EQ(p->state(), QProcess::Running) << c.what;
        EXPECT_FALSE(said.contains(QStringLiteral("OK to replace"))) << c.what;
        p->kill();
        p->waitForFinished(5000);
        if (!planted.isEmpty()) {
            QFile f(c.kept);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.what;
            EXPECT_EQ(f.readAll(), planted) << c.what;
        }
        if (dangling) {
            EXPECT_TRUE(QFileInfo(c.kept).isSymLink()) << c.what;
            EXPECT_FALSE(QFileInfo::exists(c.kept)) << c.what << ": nothing made through the link";
        }
    }
    QFile::remove(interfaces + QStringLiteral("/quorvane.ntv.lng"));
}

// A start-up file that holds no file (a link to nothing, a link to a
// device) is named and left as it is: the start replaces none of them with
// the installed version and asks nothing about them, whatever the messages
// are answered (the driver answers each as it shows).
TEST_F(ControllerProcess, StartUpFilesThatAreNoFilesAreNamedAndLeftUnasked)
{
    QProcess *first = start({});
    ASSERT_TRUE(waitReady(first));
    endController(first);
    const QString log = QString(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/quorvane/swap/QVlog.txt");
    const QString languages = userFolder() + QStringLiteral("/language_choices.ini");
    const QString settings = userFolder() + QStringLiteral("/quorvane.ini");
    const struct {
        QString file, to;
    } cases[] = {
        {languages, languages + QStringLiteral(".gone")},
        {settings, QStringLiteral("/dev/zero")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        KeptFile keep(c.file);
        ASSERT_TRUE(QFile::remove(c.file) && QFile::link(c.to, c.file));
        QFile::remove(log);
        extraEnvironment = {{QStringLiteral("QT_PLUGIN_PATH"), qvtest::testBinDir() + QStringLiteral("/plugins")},
                            {QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("quorvanedriver")},
                            {QStringLiteral("QUORVANE_DRIVE_ANSWER_BOXES"), QStringLiteral("1")}};
        QProcess *p = start({QStringLiteral("/log")});
        extraEnvironment.clear();
        // The start is over, every box on the way answered: the refresh and
        // the readers that follow it have said what they say.
        EXPECT_TRUE(waitReady(p));
        QFile f(log);
        const QString said = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        p->kill();
        p->waitForFinished(5000);
        EXPECT_EQ(said.count(QStringLiteral("Message box (Quorvane Tools): ") + c.file), 1)
            << "named once: " << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("OK to replace"))) << said.toStdString();
        EXPECT_EQ(QFileInfo(c.file).symLinkTarget(), c.to);
    }
}

// The interface language chosen last time translates the controller's own
// windows at start, a switch from the Interface menu translates them again,
// the menu names the languages, and a window made later comes up in the
// language of the moment.
TEST_F(ControllerProcess, InterfaceLanguageTranslatesTheControllersWindows)
{
    const QString interfaces = userFolder() + QStringLiteral("/interfaces");
    QDir().mkpath(interfaces);
    const auto writeText = [](const QString &name, const QString &text) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    writeText(interfaces + QStringLiteral("/quorvane.ntv.lng"), QString());
    writeText(
        interfaces + QStringLiteral("/quorvane.deu.lng"),
        QStringLiteral("[FormMain]\nTabSheetMain=Hauptseite\nMIChooseTexts=Texte w\u00e4hlen\n"
                       "File1=&Datei\nTools1=&Werkzeuge\nSettings1=&Einstellungen\n"
                       "Windows1=&Fenster\nHelp1=&Hilfe\nButtonMediaPause=Anhalten\n"
                       "[FormChooseTexts]\nFormChooseTexts=Texte ausw\u00e4hlen\n"
                       "[ResourceStrings]\n_QVBasicMode=Grundeinstellungen\n_QVPlay=Abspielen\n"));
    const QString settings = userFolder() + QStringLiteral("/quorvane.ini");
    const auto chooseLanguage = [&](int locale) {
        // The settings file's [GENERAL] section holds the language chosen last.
        QFile f(settings);
        QString text;
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            text = bytes.startsWith("\xff\xfe")
                       ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                       : QString::fromUtf8(bytes);
            f.close();
        }
        static const QRegularExpression old(QStringLiteral("interface language=[^\r\n]*\r?\n"));
        text.remove(old);
        if (!text.contains(QStringLiteral("[GENERAL]")))
            text += QStringLiteral("[GENERAL]\r\n");
        text.replace(QStringLiteral("[GENERAL]\r\n"),
                     QStringLiteral("[GENERAL]\r\ninterface language=%1\r\n").arg(locale));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xff\xfe");
        f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    chooseLanguage(1031);
    const QString report = qvtest::scratchDir() + QStringLiteral("/driven-controller.txt");
    QFile::remove(report);
    extraEnvironment = {{QStringLiteral("QT_PLUGIN_PATH"), qvtest::testBinDir() + QStringLiteral("/plugins")},
                        {QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("quorvanedriver")},
                        {QStringLiteral("QUORVANE_DRIVE_OUT"), report}};
    QProcess *p = start({});
    extraEnvironment.clear();
    ASSERT_TRUE(waitReady(p));
    const QString seen = qvtest::waitForFileText(report, 30000);
    tell(cmdClose);
    EXPECT_TRUE(p->waitForFinished(5000));
    chooseLanguage(0);
    QFile::remove(interfaces + QStringLiteral("/quorvane.deu.lng"));
    QFile::remove(interfaces + QStringLiteral("/quorvane.ntv.lng"));

    // The menu titles, the texts the controller sets from code (the user
    // label's basic-settings line, the media button's label) follow the
    // language too; the tool buttons keep the programs' names.
    const QString languages = QStringLiteral("Deutsch;American English");
    const QString german = QStringLiteral(
        "Grundeinstellungen|&Datei;&Werkzeuge;&Einstellungen;&Fenster;&Hilfe|tallyset|Anhalten");
    const QString english =
        QStringLiteral("basic settings|&File;&Tools;&Settings;&Windows;&Help|tallyset|Pause");
    EXPECT_EQ(
        seen.split(u'\n', Qt::SkipEmptyParts).join(u'\n').toStdString(),
        (QStringList{QStringLiteral("start|Hauptseite|Texte w\u00e4hlen|Deutsch|") + languages,
                     QStringLiteral("texts|start|") + german,
                     QStringLiteral("switched|Main|Choose Texts|American English|") + languages,
                     QStringLiteral("texts|switched|") + english,
                     QStringLiteral("back|Hauptseite|Texte w\u00e4hlen|Deutsch|") + languages,
                     QStringLiteral("texts|back|") + german,
                     QStringLiteral("chooser|Texte ausw\u00e4hlen")})
            .join(u'\n')
            .toStdString());
}
