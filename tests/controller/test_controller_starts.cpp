// The controller as a user starts it: many starts at once, a start while the
// controller is stopped, asks its user something or ends, and the files a
// start reads that cannot be used.

#include "helper_controller_process.h"
#include "qvnamedmutex.h"
#include "second_instance.h"

using namespace qvane_minimal;

namespace {

// Whether the controller of the shared state is p's, and ready.
bool controllerIs(QProcess *p)
{
    const qvplatform::HWND shell = VEDRIX5::GetShellWnd();
    return shell && VEDRIX5::WindowProcess(shell) == p->processId() && VEDRIX5::GetQShellInitialised();
}

// Whether the second start p has handed its file over and waits for it to
// be taken.
bool handedOver(QProcess *p)
{
    return QFileInfo::exists(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/quorvane/swap/") +
                             QString::number(p->processId()) + QStringLiteral(".handover"));
}

}  // namespace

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
    }, ProcessWaitMs));
    for (QProcess *p : starts) {
        if (p->state() != QProcess::NotRunning)
            controller = p;
        else
            EXPECT_EQ(p->exitCode(), 0);
    }
    ASSERT_TRUE(controller);
    EXPECT_TRUE(waitFor([&] { return openedFiles() == files; }, ProcessWaitMs))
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
    ASSERT_TRUE(waitFor([&] { return handedOver(startA) && handedOver(startB); }, ProcessWaitMs));
    EXPECT_EQ(startA->state(), QProcess::Running) << "ended before its file was taken";
    EXPECT_EQ(startB->state(), QProcess::Running) << "ended before its file was taken";
    ::kill(pid, SIGCONT);
    for (QProcess *p : {startA, startB}) {
        ASSERT_TRUE(p->waitForFinished(ProcessWaitMs));
        EXPECT_EQ(p->exitCode(), 0);
    }
    EXPECT_TRUE(waitFor([&] { return openedFiles() == QStringList({a, b}); }, ProcessWaitMs))
        << openedFiles().join(u'|').toStdString();

    // Stopped for longer than a start waits: it says so, and its file is
    // not opened afterwards.
    ::kill(pid, SIGSTOP);
    const QString c = results(QStringLiteral("c.cnc"));
    QProcess *startC = start({c}, qgetenv("XDG_RUNTIME_DIR"));
    const QString said = waitForError(startC, QStringLiteral("did not answer"), ProcessWaitMs);
    EXPECT_TRUE(said.contains(c)) << said.toStdString();
    ::kill(pid, SIGCONT);
    // Its message box is up; the test ends it.
    startC->kill();
    startC->waitForFinished(ProcessWaitMs);
    // The controller goes on and reads what was posted to it meanwhile: a
    // later start's file, which it reads after those posts, opens, and the
    // withdrawn one does not.
    const QString d = results(QStringLiteral("d.cnc"));
    QProcess *startD = start({d});
    ASSERT_TRUE(startD->waitForFinished(ProcessWaitMs));
    EXPECT_EQ(startD->exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return openedFiles().contains(d); }, ProcessWaitMs));
    EXPECT_EQ(openedFiles(), QStringList({a, b, d}));
    endController(controller);
}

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

// The folder the pointer file names is not there (a disk unplugged): a
// start asks its user what to do. The pointer file a first start made comes
// back as it was at the end.
struct UnpluggedUserFolder {
    explicit UnpluggedUserFolder(const QString &pointer) : kept(pointer)
    {
        write("[Settings]\nfolder=" + (qvtest::scratchDir() + QStringLiteral("/unplugged disk/qv")).toUtf8() + "\n");
    }
    // The disk is back: the pointer file is as it was.
    void PlugBackIn() { write(kept.bytes); }
    void write(const QByteArray &bytes)
    {
        QFile f(kept.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    KeptFile kept;
};

// The stand-in user of the controllers started next: it answers each box
// once the file answer exists, with the button with where a box has it.
QList<QPair<QString, QString>> userAnswering(const QString &answer, const QString &with = QString())
{
    QList<QPair<QString, QString>> environment = {
        {QStringLiteral("QT_PLUGIN_PATH"), qvtest::testBinDir() + QStringLiteral("/plugins")},
        {QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("quorvanedriver")},
        {QStringLiteral("QUORVANE_DRIVE_ANSWER_BOXES_WHEN"), answer}};
    if (!with.isEmpty())
        environment.append({QStringLiteral("QUORVANE_DRIVE_ANSWER_WITH"), with});
    QFile::remove(answer);
    return environment;
}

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
        }, ProcessWaitMs)) << c.what << ": " << said.toStdString();
        EXPECT_EQ(p->state(), QProcess::Running) << c.what;
        EXPECT_FALSE(said.contains(QStringLiteral("OK to replace"))) << c.what;
        p->kill();
        p->waitForFinished(ProcessWaitMs);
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
        p->waitForFinished(ProcessWaitMs);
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
    ASSERT_NO_FATAL_FAILURE(startedOnceBefore());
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
    const QString seen = qvtest::waitForFileText(report, ProcessWaitMs);
    tell(cmdClose);
    EXPECT_TRUE(p->waitForFinished(ProcessWaitMs));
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

// While the running controller waits on a box its user has in front of
// them, before its main window is made (here: the folder its pointer file
// names is not there), a second start does not say that it did not answer:
// it waits on, however long the user takes, and its file opens once they
// have answered.
TEST_F(ControllerProcess, SecondStartWaitsOnWhileTheControllerWaitsOnItsUser)
{
    recordToolsApart();
    // A start makes the user folder and its pointer file.
    QProcess *first = start({});
    ASSERT_TRUE(waitReady(first));
    endController(first);
    UnpluggedUserFolder unplugged(userFolder() + QStringLiteral("/settings_folder.txt"));
    const QString answer = qvtest::scratchDir() + QStringLiteral("/the user answers");
    extraEnvironment = userAnswering(answer);
    QProcess *controller = start({});
    extraEnvironment.clear();
    ASSERT_TRUE(waitFor([&] { return VEDRIX5::GetControllerAsksUser() == controller->processId(); }, ProcessWaitMs))
        << "the controller does not say that it waits on a box";
    const QString file = results(QStringLiteral("e.cnc"));
    QProcess *second = start({file}, qgetenv("XDG_RUNTIME_DIR"));
    QString said;
    const auto ended = [&] {
        said += QString::fromLocal8Bit(second->readAllStandardError());
        return second->state() == QProcess::NotRunning || said.contains(QStringLiteral("did not answer"));
    };
    // Longer than a start waits for an answer.
    EXPECT_FALSE(waitFor(ended, second_instance::HandOverWaitMs + 3000)) << "ended or gave up: " << said.toStdString();
    ASSERT_TRUE(QFile(answer).open(QIODevice::WriteOnly));
    EXPECT_TRUE(waitFor(ended, 20000));
    EXPECT_EQ(second->exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(waitFor([&] { return openedFiles().contains(file); }, ProcessWaitMs))
        << openedFiles().join(u'|').toStdString();
    endController(controller);
}

// Two second starts wait while the controller asks its user something as it
// starts (the folder its pointer file names is not there); the user answers
// Cancel and that controller ends. Once it has gone, the starts do not say
// it did not answer: one of them goes on as the controller (the folder is
// back by then) and opens its file, and the other hands its file to it.
TEST_F(ControllerProcess, SecondStartsGoOnAsTheControllerOnceTheOneTheyWaitedOnHasEnded)
{
    recordToolsApart();
    QProcess *first = start({});
    ASSERT_TRUE(waitReady(first));
    endController(first);
    UnpluggedUserFolder unplugged(userFolder() + QStringLiteral("/settings_folder.txt"));
    const QString answer = qvtest::scratchDir() + QStringLiteral("/the user cancels");
    extraEnvironment = userAnswering(answer, QStringLiteral("Cancel"));
    QProcess *controller = start({});
    extraEnvironment.clear();
    ASSERT_TRUE(waitFor([&] { return VEDRIX5::GetControllerAsksUser() == controller->processId(); }, ProcessWaitMs))
        << "the controller does not say that it waits on a box";
    const QString a = results(QStringLiteral("a while asked.cnc")), b = results(QStringLiteral("b while asked.cnc"));
    QProcess *startA = start({a}, qgetenv("XDG_RUNTIME_DIR"));
    QProcess *startB = start({b}, qgetenv("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(waitFor([&] { return handedOver(startA) && handedOver(startB); }, ProcessWaitMs));

    // The disk is back; the user cancels the start.
    unplugged.PlugBackIn();
    ASSERT_TRUE(QFile(answer).open(QIODevice::WriteOnly));
    ASSERT_TRUE(waitFor([&] { return controller->state() == QProcess::NotRunning; }, ProcessWaitMs));

    QString saidA, saidB;
    const auto readErrors = [&] {
        saidA += QString::fromLocal8Bit(startA->readAllStandardError());
        saidB += QString::fromLocal8Bit(startB->readAllStandardError());
    };
    QProcess *next = nullptr;
    ASSERT_TRUE(waitFor([&] {
        readErrors();
        next = controllerIs(startA) ? startA : controllerIs(startB) ? startB : nullptr;
        return next != nullptr;
    }, ProcessWaitMs)) << "no start went on as the controller: " << saidA.toStdString() << " | " << saidB.toStdString();
    QProcess *handing = next == startA ? startB : startA;
    ASSERT_TRUE(waitFor([&] { return handing->state() == QProcess::NotRunning; }, ProcessWaitMs));
    readErrors();
    EXPECT_EQ(handing->exitCode(), 0) << saidA.toStdString() << " | " << saidB.toStdString();
    EXPECT_TRUE(waitFor([&] { return openedFiles() == QStringList({a, b}); }, ProcessWaitMs))
        << openedFiles().join(u'|').toStdString();
    readErrors();
    EXPECT_FALSE(saidA.contains(QStringLiteral("did not answer"))) << saidA.toStdString();
    EXPECT_FALSE(saidB.contains(QStringLiteral("did not answer"))) << saidB.toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
    endController(next);
}

// While the close question waits ("GlyphTally is still open. Close ...?"), a
// second start's file is not taken: no tool opens it under the question.
// Answered No, the controller goes on and opens it; answered Yes, the
// controller ends and the second start goes on as the controller, opening
// it.
TEST_F(ControllerProcess, AFileHandedOverWhileTheCloseQuestionWaitsOpensOnceItIsAnswered)
{
    recordToolsApart();
    for (const QString &with : {QStringLiteral("No"), QStringLiteral("Yes")}) {
        SCOPED_TRACE(with.toStdString());
        const QString answer = qvtest::scratchDir() + QStringLiteral("/the user answers ") + with;
        extraEnvironment = userAnswering(answer, with);
        QProcess *controller = start({});
        extraEnvironment.clear();
        ASSERT_TRUE(waitReady(controller));
        // A window of the character checker is open (this test's); told to
        // close, it does.
        QObject owner;
        qvplatform::HWND window = 0;
        window = qvplatform::RegisterWindow(&owner, [&](TMessage &m) {
            if (m.Msg == WM_TOOL_COMMAND && (m.WParam & 0xFFFF) == cmdClose)
                VEDRIX5::UnSetWnd(13, window);
        });
        const auto closeWindow = qScopeGuard([&] {
            VEDRIX5::UnSetWnd(13, window);
            qvplatform::UnregisterWindow(window);
        });
        VEDRIX5::SetNewWnd(13, window);
        tell(cmdClose);
        ASSERT_TRUE(waitFor([&] { return VEDRIX5::GetControllerAsksUser() == controller->processId(); }, ProcessWaitMs))
            << "no close question";

        const QString file = results(QStringLiteral("handed over while asked, then %1.cnc").arg(with));
        QProcess *second = start({file}, qgetenv("XDG_RUNTIME_DIR"));
        // It has handed the file over (unless the file was taken at once).
        ASSERT_TRUE(waitFor([&] {
            return handedOver(second) || second->state() == QProcess::NotRunning || openedFiles().contains(file);
        }, ProcessWaitMs));
        // It asks the controller every half second meanwhile.
        EXPECT_FALSE(waitFor([&] { return !handedOver(second) || openedFiles().contains(file); }, 3000))
            << "taken while the question waited";

        ASSERT_TRUE(QFile(answer).open(QIODevice::WriteOnly));
        QProcess *running = controller;
        if (with == u"Yes") {
            // Meanwhile this test's window is told to close, and does.
            ASSERT_TRUE(waitFor([&] { return controller->state() == QProcess::NotRunning; }, ProcessWaitMs));
            ASSERT_TRUE(waitFor([&] { return controllerIs(second); }, ProcessWaitMs))
                << "the second start did not go on as the controller: "
                << QString::fromLocal8Bit(second->readAllStandardError()).toStdString();
            running = second;
        } else {
            ASSERT_TRUE(waitFor([&] { return second->state() == QProcess::NotRunning; }, ProcessWaitMs));
            EXPECT_EQ(second->exitCode(), 0) << QString::fromLocal8Bit(second->readAllStandardError()).toStdString();
        }
        // Opened: its tool has its window up, and the controller is through
        // with starting it.
        EXPECT_TRUE(waitFor([&] {
            const qint64 tool = VEDRIX5::WindowProcess(VEDRIX5::GetActiveMainToolWindow(1));
            QFile args(argsDir + u'/' + QString::number(tool) + QStringLiteral(".args"));
            return tool > 0 && args.open(QIODevice::ReadOnly) && QString::fromUtf8(args.readAll()).trimmed() == file;
        }, ProcessWaitMs)) << openedFiles().join(u'|').toStdString();
        EXPECT_EQ(running->state(), QProcess::Running);
        endController(running);
    }
}

// A tool asks the controller to end while the controller, as it starts,
// opens the file it was given and waits for that tool's window: the
// controller ends once the window is up, the request not lost to an event
// loop that had not begun.
TEST_F(ControllerProcess, AnEndAskedForWhileTheStartOpensItsFileIsKept)
{
    recordToolsApart();
    const QString file = results(QStringLiteral("given at start.cnc"));
    QProcess *controller = start({file});
    // Once the controller has attached to the shared state (it names its
    // window there as it makes it), the tool it starts is held where it
    // attaches, after recording its arguments: its window is not up yet.
    ASSERT_TRUE(waitFor([&] { return VEDRIX5::WindowProcess(VEDRIX5::GetShellWnd()) == controller->processId(); },
                        ProcessWaitMs));
    qvplatform::NamedMutex attaching(QStringLiteral("state"));
    ASSERT_TRUE(attaching.Create(ProcessWaitMs)) << attaching.Error().toStdString();
    qint64 tool = 0;
    ASSERT_TRUE(waitFor([&] {
        const QList<qint64> pids = toolPids();
        tool = pids.isEmpty() ? 0 : pids.first();
        return tool != 0;
    }, ProcessWaitMs));
    ::kill(pid_t(tool), SIGSTOP);
    const auto goOn = qScopeGuard([&] { ::kill(pid_t(tool), SIGCONT); });
    attaching.Release();
    tell(cmdTerminateController);
    // The request is read before the tool's window is announced.
    ::kill(pid_t(tool), SIGCONT);
    EXPECT_TRUE(waitFor([&] { return controller->state() == QProcess::NotRunning; }, ProcessWaitMs))
        << "the end asked for was lost";
}
