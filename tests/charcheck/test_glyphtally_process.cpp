// glyphtally as a user starts it: with no controller running it starts the
// controller and registers its window; the controller can be restarted
// while it runs; it closes on the close command. Driven by a stand-in user
// (a plugin loaded into it): a chosen archive is counted by its members,
// and closing the window during a count stops it and ends the program.

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvnamedmutex.h"
#include "qvprocess.h"

#include "qvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QProcess>

#include <zip.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

#include <sys/file.h>
#include <sys/stat.h>

using namespace qvane_minimal;

namespace {

constexpr quint8 kGlyphTally = 13;
constexpr quint8 kThisTest = 21;

using qvtest::waitFor;

// An archive of one member, mebibytes MiB of the byte c, compressed as
// fast as deflate goes; the member is read from one MiB held once.
void writeRepeatedZip(const QString &path, char c, int mebibytes)
{
    const QByteArray block(1 << 20, c);
    const QList<zip_buffer_fragment_t> fragments(
        mebibytes, zip_buffer_fragment_t{reinterpret_cast<zip_uint8_t *>(const_cast<char *>(block.constData())),
                                         zip_uint64_t(block.size())});
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr) << "libzip cannot make " << path.toStdString() << ": error " << error;
    zip_source_t *member =
        zip_source_buffer_fragment(za, fragments.constData(), zip_uint64_t(fragments.size()), 0);
    const zip_int64_t at = member ? zip_file_add(za, "large.txt", member, 0) : -1;
    if (at < 0 && member)
        zip_source_free(member);
    const bool made = at >= 0 && zip_set_file_compression(za, zip_uint64_t(at), ZIP_CM_DEFLATE, 1) == 0 &&
                      zip_close(za) == 0;
    if (!made) {
        const std::string why = zip_strerror(za);
        zip_discard(za);
        FAIL() << "the archive " << path.toStdString() << " was not made: " << why;
    }
}

qint64 controllerPid()
{
    const qvplatform::HWND shell = VEDRIX5::GetShellWnd();
    return shell && VEDRIX5::GetQShellInitialised() ? VEDRIX5::WindowProcess(shell) : 0;
}

class GlyphTallyProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(kThisTest)) << VEDRIX5::LastError().toStdString();
        ASSERT_TRUE(qvplatform::OpenEndpoint());
    }

    void TearDown() override
    {
        // Whatever this test started ends with it, also when it failed.
        for (qint64 pid : {controllerPid(), VEDRIX5::WindowProcess(VEDRIX5::GetShellWnd())})
            if (pid > 0 && pid != QCoreApplication::applicationPid() && qvplatform::ProcessAlive(pid))
                ::kill(pid_t(pid), SIGKILL);
        for (QProcess *p : started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(qvtest::ProcessWaitMs);
            }
            delete p;
        }
        for (qint64 pid : spawned)
            if (qvplatform::ProcessAlive(pid))
                ::kill(pid_t(pid), SIGKILL);
    }

    // Starts program; with keepErrors its standard error is kept to be read.
    QProcess *start(const QString &program, const QList<QPair<QString, QString>> &extra = {},
                    bool keepErrors = false)
    {
        auto *p = new QProcess;
        started << p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QUORVANE_PROGRAM_DIR"));
        for (const auto &[name, value] : extra)
            env.insert(name, value);
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(QProcess::nullDevice());
        if (!keepErrors)
            p->setStandardErrorFile(QProcess::nullDevice());
        p->start(qvtest::binDir() + u'/' + program, {});
        EXPECT_TRUE(p->waitForStarted(qvtest::ProcessWaitMs));
        return p;
    }

    static void tellController(quint16 code)
    {
        qvplatform::PostMessage(VEDRIX5::GetShellWnd(), WM_TOOL_COMMAND, (kThisTest << 16) | code, 0);
    }

    // Runs glyphtally with the stand-in user on name, closing the window
    // "counting" or when "done"; what the window showed at the end: the two
    // labels, then the rows as "text<TAB>count".
    QStringList drive(const QString &name, const QString &close,
                      const QList<QPair<QString, QString>> &environment = {})
    {
        const QString report = qvtest::scratchDir() + QStringLiteral("/driven.txt");
        QFile::remove(report);
        QProcess *tool = start(QStringLiteral("glyphtally"),
                               QList<QPair<QString, QString>>{
                                   {QStringLiteral("QT_PLUGIN_PATH"), qvtest::testBinDir() + QStringLiteral("/plugins")},
                                   {QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("glyphtallydriver")},
                                   {QStringLiteral("GLYPHTALLY_DRIVE_FILE"), name},
                                   {QStringLiteral("GLYPHTALLY_DRIVE_OUT"), report},
                                   {QStringLiteral("GLYPHTALLY_DRIVE_CLOSE"), close}} +
                                   environment);
        spawnedController();
        // It may have ended while the controller was awaited.
        EXPECT_TRUE(tool->state() == QProcess::NotRunning || tool->waitForFinished(120000))
            << "glyphtally did not end";
        EXPECT_EQ(tool->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool->exitCode(), 0);
        QFile f(report);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n');
    }

    // The controller the tool started ends with the test.
    void spawnedController()
    {
        if (waitFor([] { return controllerPid() != 0; }, qvtest::ProcessWaitMs))
            spawned << controllerPid();
    }

    static quint64 countOf(const QStringList &report, const QString &row)
    {
        for (const QString &line : report)
            if (line.startsWith(row + u'\t'))
                return line.mid(row.size() + 1).toULongLong();
        ADD_FAILURE() << "no row " << row.toStdString();
        return 0;
    }

    QList<QProcess *> started;
    QList<qint64> spawned;
};

}  // namespace

TEST_F(GlyphTallyProcess, StartsTheControllerRegistersAndOutlivesARestart)
{
    ASSERT_FALSE(qvplatform::NamedMutex::Exists(SuiteMutexName));
    QProcess *tool = start(QStringLiteral("glyphtally"));

    // The controller comes up first, then the tool's window is registered.
    ASSERT_TRUE(waitFor([] { return controllerPid() != 0; }, qvtest::ProcessWaitMs));
    const qint64 first = controllerPid();
    spawned << first;
    ASSERT_TRUE(waitFor([] { return VEDRIX5::GetActiveMainToolWindow(kGlyphTally) != 0; }, qvtest::ProcessWaitMs));
    EXPECT_EQ(VEDRIX5::WindowProcess(VEDRIX5::GetActiveMainToolWindow(kGlyphTally)), tool->processId());
    EXPECT_TRUE(qvplatform::NamedMutex::Exists(SuiteMutexName));

    // The controller dies; a new one starts although the tool still runs.
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return !qvplatform::ProcessAlive(first); }, qvtest::ProcessWaitMs));
    QProcess *second = start(QStringLiteral("quorvane"));
    ASSERT_TRUE(waitFor([&] { return controllerPid() == second->processId(); }, qvtest::ProcessWaitMs));
    EXPECT_EQ(tool->state(), QProcess::Running);

    // The tool closes on the close command, the controller on 952.
    qvplatform::PostMessage(VEDRIX5::GetActiveMainToolWindow(kGlyphTally), WM_TOOL_COMMAND,
                            (kThisTest << 16) | cmdClose, 0);
    EXPECT_TRUE(tool->waitForFinished(qvtest::ProcessWaitMs));
    EXPECT_EQ(tool->exitCode(), 0);
    tellController(cmdTerminateController);
    EXPECT_TRUE(second->waitForFinished(qvtest::ProcessWaitMs));
}

TEST_F(GlyphTallyProcess, ChosenArchiveIsCountedByItsTextMembers)
{
    const QString zip = qvtest::scratchDir() + QStringLiteral("/members.zip");
    ASSERT_TRUE(qvtest::writeZip(zip, {{QStringLiteral("a.txt"), QByteArray("abc\r\n")},
                                       {QStringLiteral("sub/b.txt"), "\xEF\xBB\xBF" + QStringLiteral("\u00E9").toUtf8()}}));
    const QStringList report = drive(zip, QStringLiteral("done"));
    ASSERT_GE(report.size(), 3);
    EXPECT_EQ(report[0], QStringLiteral("based on 2 files"));
    EXPECT_EQ(report[1], QStringLiteral("Ansi: 1; UTF-8: 1"));
    EXPECT_EQ(countOf(report, QStringLiteral(" 97 a")), 1u);
    EXPECT_EQ(countOf(report, QStringLiteral("233 \u00E9")), 1u);
    // Nothing of the archive's own bytes: its signature is "PK".
    EXPECT_EQ(countOf(report, QStringLiteral(" 80 P")), 0u);
    EXPECT_EQ(countOf(report, QStringLiteral(" 75 K")), 0u);
}

// A Russian user's 8-bit text (windows-1251, no signature) is read in the
// page of the locale the program starts in, not as Latin letters.
TEST_F(GlyphTallyProcess, EightBitTextIsReadInThePageOfTheUsersLocale)
{
    const QString file = qvtest::scratchDir() + QStringLiteral("/russian.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xCF\xF0\xE8\xE2\xE5\xF2");  // "Привет"
    }
    const QStringList report = drive(file, QStringLiteral("done"),
                                     {{QStringLiteral("LC_ALL"), QString()},
                                      {QStringLiteral("LC_CTYPE"), QString()},
                                      {QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8")}});
    ASSERT_GE(report.size(), 3);
    EXPECT_EQ(report[1], QStringLiteral("Ansi"));
    EXPECT_EQ(countOf(report, QStringLiteral("1055 \u041F")), 1u);  // П
    EXPECT_EQ(countOf(report, QStringLiteral("1090 \u0442")), 1u);  // т
    EXPECT_FALSE(report.join(u'\n').contains(QStringLiteral("207 \u00CF")))
        << "read as windows-1252: " << report.join(u'|').toStdString();
}

TEST_F(GlyphTallyProcess, ClosingTheWindowDuringACountStopsItAndEndsTheProgram)
{
    // One gigabyte of "y" in a small archive: a count that would take a while.
    const QString archive = qvtest::scratchDir() + QStringLiteral("/large.zip");
    ASSERT_NO_FATAL_FAILURE(writeRepeatedZip(archive, 'y', 1024));

    const QStringList report = drive(archive, QStringLiteral("counting"));
    ASSERT_GE(report.size(), 3);
    // The count stopped soon after the window closed, as Stop stops it.
    const quint64 ys = countOf(report, QStringLiteral("121 y"));
    EXPECT_GT(ys, 0u);
    EXPECT_LT(ys, quint64(1) << 30);
}

// Started from the desktop (no terminal) while a program of an older version
// of the suite runs, in the same run-time folder: glyphtally says in a box
// that an older version runs and must be closed first, not that the state
// is damaged.
TEST_F(GlyphTallyProcess, AnOlderVersionRunningIsSaidInABox)
{
    const QString runtime = qvtest::scratchDir() + QStringLiteral("/older-version-runtime");
    ASSERT_TRUE(QDir().mkpath(runtime + QStringLiteral("/quorvane")));
    for (const QString &dir : {runtime, QString(runtime + QStringLiteral("/quorvane"))})
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    // The older version's state: the suite's magic, the layout version before
    // this one's and the size of that layout (another than this one's).
    QFile ours(VEDRIX5::StateFilePath());
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
    QByteArray older = ours.read(12);
    ASSERT_EQ(older.size(), 12);
    quint32 fields[2] = {};
    std::memcpy(&fields[0], older.constData() + 8, sizeof(quint32));
    --fields[0];
    fields[1] = quint32(ours.size() - 4096);
    older.truncate(8);
    older.append(reinterpret_cast<const char *>(fields), sizeof(fields));
    older.append(QByteArray(qsizetype(fields[1]) - older.size(), '\0'));
    const QString statePath = runtime + QStringLiteral("/quorvane/state");
    QFile state(statePath);
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write(older);
    state.close();
    state.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // A program of the older version holds it, as every one attached does.
    QFile holder(statePath);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(holder.handle(), LOCK_SH), 0);

    QProcess *tool = start(QStringLiteral("glyphtally"), {{QStringLiteral("XDG_RUNTIME_DIR"), runtime}}, true);
    QString said;
    EXPECT_TRUE(waitFor([&] {
        said += QString::fromLocal8Bit(tool->readAllStandardError());
        return said.contains(QStringLiteral("An older version of the suite is running")) ||
               tool->state() == QProcess::NotRunning;
    }, qvtest::ProcessWaitMs)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("An older version of the suite is running"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("damaged"))) << said.toStdString();
    // Its box is up: the program waits for the user to read it.
    EXPECT_FALSE(tool->waitForFinished(1000)) << "ended without a box";
    tool->kill();
    tool->waitForFinished(qvtest::ProcessWaitMs);
    EXPECT_FALSE(QFileInfo::exists(statePath + QStringLiteral(".damaged")));
}
