#include "Logging_utilities.h"
#include "exception_handling_unit.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

using namespace exception_handling_unit;

namespace {
QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void crashWithLog(const QString &folder, const QString &log, bool throwIt)
{
    // No core file from the child in the working folder.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    InstallCrashReportHooks();
    SetReportFolder(folder);
    Logging_utilities::SetLogFilename(log);
    Logging_utilities::keeping_log = true;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
    if (throwIt)  // escapes a noexcept function: straight to std::terminate
        [] () noexcept { throw std::runtime_error("no more lists"); }();
#pragma GCC diagnostic pop
    std::raise(SIGSEGV);
}
}  // namespace

TEST(CrashReport, FatalSignalWritesReportAndLogsStages)
{
    // The child must see this process's scratch folder: fork, do not re-run.
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString folder = qvtest::scratchDir();
    const QString log = folder + QStringLiteral("/crash-log.txt");
    EXPECT_EXIT(crashWithLog(folder, log, false), ::testing::KilledBySignal(SIGSEGV), "");
    SetReportFolder(folder);
    const QByteArray report = readFile(ReportFileName());
    EXPECT_TRUE(report.contains("Segmentation fault")) << report.constData();
    EXPECT_TRUE(report.contains("Backtrace:"));
    const QByteArray lines = readFile(log);
    for (const char *want : {"Quorvane Error noticed", "Saving error in ", ".elf", "Saved", "Quitting"})
        EXPECT_TRUE(lines.contains(want)) << want << "\n" << lines.constData();
}

TEST(CrashReport, UncaughtExceptionIsReported)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString folder = qvtest::scratchDir() + QStringLiteral("/exc");
    QDir().mkpath(folder);
    EXPECT_EXIT(crashWithLog(folder, folder + QStringLiteral("/log.txt"), true),
                ::testing::KilledBySignal(SIGABRT), "");
    SetReportFolder(folder);
    EXPECT_TRUE(readFile(ReportFileName()).contains("uncaught exception: no more lists"));
}

TEST(CrashReport, HookLinesByAction)
{
    const QString log = qvtest::scratchDir() + QStringLiteral("/hooks.txt");
    Logging_utilities::SetLogFilename(log);
    Logging_utilities::keeping_log = true;
    TCrashReport r{{QStringLiteral("/bin/a"), QStringLiteral("/lib/b.so")}, QStringLiteral("/u"),
                   QStringLiteral("/bin/a")};
    bool execute = false;
    OnReportAction(r, atShowingException, execute);
    OnReportAction(r, atSavingBugReport, execute);
    OnReportAction(r, 7, execute);
    OnReportActionFailed(r, atSendingBugReport);
    OnReportActionFailed(r, 6);
    LogCrashReporterQuit();
    Logging_utilities::keeping_log = false;
    EXPECT_TRUE(execute);
    const QString text = QString::fromUtf8(readFile(log));
    const QStringList want = {QStringLiteral("Module 1: /bin/a"), QStringLiteral("Module 2: /lib/b.so"),
                              QStringLiteral("Showing error"), QStringLiteral("Saving error in /u/a.elf"),
                              QStringLiteral("***"), QStringLiteral("Failed to send"),
                              QStringLiteral("quitting exception_handling_unit")};
    qsizetype at = 0;
    for (const QString &w : want) {
        const qsizetype p = text.indexOf(w, at);
        EXPECT_GE(p, 0) << w.toStdString() << "\n" << text.toStdString();
        at = std::max<qsizetype>(p, at);
    }
    EXPECT_TRUE(text.contains(QString(50, u'*')));
    EXPECT_FALSE(text.contains(QStringLiteral("Failed to quit")));
}
