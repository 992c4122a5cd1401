// The fixture of the controller process tests: real controllers started
// offscreen, and this test process attached to the same shared state,
// talking to them as a tool would.

#pragma once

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


class ControllerProcess : public ::testing::Test {
protected:
    static constexpr int ProcessWaitMs = qvtest::ProcessWaitMs;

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
                p->waitForFinished(ProcessWaitMs);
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
        EXPECT_TRUE(p->waitForStarted(ProcessWaitMs));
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
    // What an earlier start leaves in the test's home: the user folder, the
    // settings copied into it and the pointer file. A test that plants files
    // there starts from it, as every start but the first does.
    void startedOnceBefore()
    {
        QProcess *p = start({});
        ASSERT_TRUE(waitReady(p));
        tell(qvane_messages::cmdClose);
        ASSERT_TRUE(p->waitForFinished(5000));
    }

    // Ends the controller p as a tool asks it to.
    void endController(QProcess *p)
    {
        tell(qvane_messages::cmdTerminateController);
        EXPECT_TRUE(p->waitForFinished(ProcessWaitMs));
    }

    // Waits until the controller of process p has declared itself ready.
    static bool waitReady(QProcess *p)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ProcessWaitMs) {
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
        qvplatform::PostMessage(VEDRIX5::GetShellWnd(), qvane_messages::WM_TOOL_COMMAND, (13 << 16) | code, 0);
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
