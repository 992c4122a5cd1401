// glyphtally as a user starts it: with no controller running it starts the
// controller and registers its window; the controller can be restarted
// while it runs; it closes on the close command.

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvnamedmutex.h"
#include "qvprocess.h"

#include "qvtest.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace qvane_minimal;

namespace {

constexpr quint8 kGlyphTally = 13;
constexpr quint8 kThisTest = 21;

using qvtest::waitFor;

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
                p->waitForFinished(5000);
            }
            delete p;
        }
        for (qint64 pid : spawned)
            if (qvplatform::ProcessAlive(pid))
                ::kill(pid_t(pid), SIGKILL);
    }

    QProcess *start(const QString &program)
    {
        auto *p = new QProcess;
        started << p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QUORVANE_PROGRAM_DIR"));
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(qvtest::binDir() + u'/' + program, {});
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    static void tellController(quint16 code)
    {
        qvplatform::PostMessage(VEDRIX5::GetShellWnd(), WM_TOOL_COMMAND, (kThisTest << 16) | code, 0);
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
    ASSERT_TRUE(waitFor([] { return controllerPid() != 0; }, 30000));
    const qint64 first = controllerPid();
    spawned << first;
    ASSERT_TRUE(waitFor([] { return VEDRIX5::GetActiveMainToolWindow(kGlyphTally) != 0; }, 30000));
    EXPECT_EQ(VEDRIX5::WindowProcess(VEDRIX5::GetActiveMainToolWindow(kGlyphTally)), tool->processId());
    EXPECT_TRUE(qvplatform::NamedMutex::Exists(SuiteMutexName));

    // The controller dies; a new one starts although the tool still runs.
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return !qvplatform::ProcessAlive(first); }, 5000));
    QProcess *second = start(QStringLiteral("quorvane"));
    ASSERT_TRUE(waitFor([&] { return controllerPid() == second->processId(); }, 30000));
    EXPECT_EQ(tool->state(), QProcess::Running);

    // The tool closes on the close command, the controller on 952.
    qvplatform::PostMessage(VEDRIX5::GetActiveMainToolWindow(kGlyphTally), WM_TOOL_COMMAND,
                            (kThisTest << 16) | cmdClose, 0);
    EXPECT_TRUE(tool->waitForFinished(5000));
    EXPECT_EQ(tool->exitCode(), 0);
    tellController(cmdTerminateController);
    EXPECT_TRUE(second->waitForFinished(5000));
}
