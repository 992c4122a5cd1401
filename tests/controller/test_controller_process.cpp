// The controller as a user runs it: real processes, offscreen. This test
// process attaches to the same shared state and talks to the controller as
// a tool would.

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvprocess.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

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

    QProcess *start(const QStringList &args)
    {
        auto *p = new QProcess;
        started << p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVANE_PROGRAM_DIR"), toolDir);
        env.insert(QStringLiteral("QV_TESTTOOL_ARGS_FILE"), argsFile());
        p->setProcessEnvironment(env);
        // Tools the controller starts inherit its output: keep it off our own.
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(qvtest::binDir() + QStringLiteral("/quorvane"), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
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

    // Runs the event loop until done() or the time is up.
    static bool waitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            Mykpsmall::MyWaitProcess(50);
        }
        return true;
    }

    static QString argsFile() { return qvtest::scratchDir() + QStringLiteral("/tool-args.txt"); }
    static QString userFolder() { return QDir::homePath() + QStringLiteral("/Documents/qvane5"); }

    static inline QString toolDir;
    QList<QProcess *> started;
};

TEST_F(ControllerProcess, SecondStartHandsOverItsFileThenClosingEndsTheTools)
{
    QProcess *first = start({});
    ASSERT_TRUE(waitReady(first));
    const QString file = qvtest::scratchDir() + QStringLiteral("/my results/run one.cnc");
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile(file).open(QIODevice::WriteOnly);

    QElapsedTimer clock;
    clock.start();
    QString out;
    EXPECT_EQ(qvtest::runProgram(qvtest::binDir() + QStringLiteral("/quorvane"), {file}, &out, 5000), 0)
        << out.toStdString();
    EXPECT_LT(clock.elapsed(), 2000);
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

}  // namespace
