// The controller as a user runs it: real processes, offscreen. This test
// process attaches to the same shared state and talks to the controller as
// a tool would.

#include "helper_controller_process.h"

using namespace qvane_minimal;

TEST_F(ControllerProcess, SecondStartHandsOverItsFileThenClosingEndsTheTools)
{
    QProcess *first = start({});
    ASSERT_TRUE(waitReady(first));
    const QString file = qvtest::scratchDir() + QStringLiteral("/my results/run one.cnc");
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile(file).open(QIODevice::WriteOnly);

    QString out;
    EXPECT_EQ(qvtest::runProgram(qvtest::binDir() + QStringLiteral("/quorvane"), {file}, &out, ProcessWaitMs), 0)
        << out.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    // The first controller starts the Siftline tool with the file as one argument.
    ASSERT_TRUE(waitFor([] { return VEDRIX5::GetActiveMainToolWindow(1) != 0; }, ProcessWaitMs));
    QFile args(argsFile());
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), file + u'\n');
    const qint64 toolPid = VEDRIX5::WindowProcess(VEDRIX5::GetActiveMainToolWindow(1));
    ASSERT_GT(toolPid, 0);

    // A tool asks the controller to end: it tells the open tools to close.
    tell(cmdTerminateController);
    EXPECT_TRUE(first->waitForFinished(ProcessWaitMs));
    EXPECT_TRUE(waitFor([&] { return !qvplatform::ProcessAlive(toolPid); }, ProcessWaitMs));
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
    ASSERT_TRUE(first->waitForFinished(ProcessWaitMs));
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
    EXPECT_TRUE(second->waitForFinished(ProcessWaitMs));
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
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(downloaded); }, ProcessWaitMs)) << qPrintable(downloaded);

        ::kill(pid_t(controller->processId()), signal);
        ASSERT_TRUE(controller->waitForFinished(ProcessWaitMs)) << signal;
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
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(downloaded); }, ProcessWaitMs)) << qPrintable(downloaded);

    const QString moved = userFolder() + QStringLiteral(".moved");
    const QString theirs = qvtest::scratchDir() + QStringLiteral("/someone else's");
    ASSERT_TRUE(QDir().mkpath(theirs));
    // The following tests of this program find their user folder back,
    // however this one ends.
    const auto putBack = qScopeGuard([&] {
        if (!QFileInfo::exists(moved))
            return;
        if (QFileInfo(userFolder()).isSymLink()) {
            EXPECT_TRUE(QFile::remove(userFolder()));
        }
        EXPECT_TRUE(QDir().rename(moved, userFolder()));
    });
    ASSERT_TRUE(QDir().rename(userFolder(), moved));
    ASSERT_TRUE(QFile::link(theirs, userFolder()));
    tell(cmdClose);
    ASSERT_TRUE(controller->waitForFinished(ProcessWaitMs));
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
        ASSERT_TRUE(p->waitForFinished(ProcessWaitMs));
        ASSERT_TRUE(waitFor([&] { return !pids().isEmpty(); }, ProcessWaitMs)) << "run " << run;
    }
    EXPECT_EQ(pids().size(), 1) << "a second copy was started while the first ran";
}

// The chooser's view style survives a session that never opens Choose Texts.
TEST_F(ControllerProcess, HistoryKeepsTheChoosersViewStyle)
{
    ASSERT_NO_FATAL_FAILURE(startedOnceBefore());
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
    ASSERT_TRUE(p->waitForFinished(ProcessWaitMs));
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
        EXPECT_TRUE(p->waitForFinished(ProcessWaitMs));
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
        if (!left.isEmpty()) {
            EXPECT_EQ(first.toStdString(), left.toStdString());
        }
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
    ASSERT_TRUE(first->waitForFinished(ProcessWaitMs));

    // Its registration is left behind, but its process is gone.
    QProcess *second = start({});
    ASSERT_TRUE(waitReady(second));
    EXPECT_EQ(second->state(), QProcess::Running);
    tell(cmdClose);
    EXPECT_TRUE(second->waitForFinished(ProcessWaitMs));
    EXPECT_EQ(second->exitCode(), 0);
}

TEST_F(ControllerProcess, TemporariesOfStoppedSavesAndCopiesToViewAreRemoved)
{
    // What a save killed half-way leaves beside the settings file and its
    // backup goes at the next start; the user's own files stay. Copies made
    // to view go at the start and when the controller closes.
    ASSERT_NO_FATAL_FAILURE(startedOnceBefore());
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
    EXPECT_TRUE(p->waitForFinished(ProcessWaitMs));
    EXPECT_FALSE(QFileInfo::exists(viewed));
    for (const QString &name : kept)
        QFile::remove(name);
    if (madeSettings)
        QFile::remove(settings);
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
                                     QFileInfo(path("state")).size() > 0; }, ProcessWaitMs));
    first->kill();
    first->waitForFinished(ProcessWaitMs);
    QFile state(path("state"));
    ASSERT_TRUE(state.open(QIODevice::ReadWrite));
    ASSERT_TRUE(state.seek(16));  // the mutex's lock word, after magic, version and size
    state.write(QByteArray("\xF0\xFF\xFF\x3F", 4));
    state.close();

    QProcess *second = start({}, runtime);
    const QString said = waitForError(second, QStringLiteral("state.damaged"), ProcessWaitMs);
    EXPECT_TRUE(said.contains(QStringLiteral("state.damaged"))) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("state.damaged")));
    // Its message box is up; the test ends it.
    EXPECT_EQ(second->state(), QProcess::Running);
    second->kill();
    second->waitForFinished(ProcessWaitMs);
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
        const QString said = waitForError(p, planted, ProcessWaitMs);
        EXPECT_TRUE(said.contains(planted)) << c.what << ": " << said.toStdString();
        // Its message box is up (a silent end would have been the fault).
        EXPECT_EQ(p->state(), QProcess::Running) << c.what;
        p->kill();
        p->waitForFinished(ProcessWaitMs);
        if (!rootLogBefore) {
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/QVlog.txt"))) << c.what;
        }
        QDir().rmdir(planted);
        QFile::remove(planted);
    }
}
