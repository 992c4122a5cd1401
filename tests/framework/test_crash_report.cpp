/*
 * Tests the crash-report hooks in two ways. The first test forks a child for each fault through
 * gtest's death tests. The child limits core files, installs the hooks, sets the report folder and
 * log, and faults; the parent checks the signal the child died of, then reads the report and log
 * it left. The second test calls the report-action hooks directly in this process and checks that
 * their log lines appear in the expected order. Both tests set the shared log filename and the
 * keeping_log switch before anything is logged.
 */
#include "Logging_utilities.h"
#include "exception_handling_unit.h"
#include "qvtest.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <sys/resource.h>

using namespace exception_handling_unit;

namespace {
// Returns the file's bytes, or an empty array if it cannot be opened, so a missing report fails
// the content checks instead of throwing.
QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum class Fault { NullWrite, StackOverflow, Abort, UncaughtException };

// Volatile, so the compiler cannot see a fixed depth and turn the recursion into a loop. 2^30
// frames of at least 1 KiB each is far more than any stack.
volatile int recursionLimit = 1 << 30;

// Deep enough to overflow any stack; not a tail call, so it stays recursive.
int recurse(int depth)
{
    // Each frame holds 1 KiB, and adding pad[0] after the call leaves work to do once it returns.
    volatile char pad[1024];
    pad[0] = char(depth);
    if (depth >= recursionLimit)
        return 0;
    return recurse(depth + 1) + pad[0];
}

void crashWithLog(const QString &folder, const QString &log, Fault fault)
{
    // No core file from the child in the working folder.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    // The hooks are installed in the child, before the fault, so they handle the signal there.
    InstallCrashReportHooks();
    SetReportFolder(folder);
    Logging_utilities::SetLogFilename(log);
    Logging_utilities::keeping_log = true;
    switch (fault) {
    case Fault::NullWrite: {
        // A volatile pointer keeps the write from being removed as undefined behaviour.
        volatile int *volatile nowhere = nullptr;
        *nowhere = 1;
        break;
    }
    case Fault::StackOverflow: recurse(0); break;
    case Fault::Abort: std::abort();
    case Fault::UncaughtException:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
        // Escapes a noexcept function: straight to std::terminate.
        [] () noexcept { throw std::runtime_error("no more lists"); }();
#pragma GCC diagnostic pop
        break;
    }
}
}  // namespace

// Each fault, in a child process, leaves its report naming what happened and
// the log lines of each stage; a stack overflow too, its handler running on
// a stack of its own.
TEST(CrashReport, FaultsLeaveTheirReportAndLogLines)
{
    // The child must see this process's scratch folder: fork, do not re-run.
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct { const char *name; Fault fault; int signal; const char *error; } cases[] = {
        {"null", Fault::NullWrite, SIGSEGV, "Error: Segmentation fault"},
        {"overflow", Fault::StackOverflow, SIGSEGV, "Error: Segmentation fault"},
        {"abort", Fault::Abort, SIGABRT, "Error: Aborted"},
        {"exception", Fault::UncaughtException, SIGABRT, "Error: uncaught exception: no more lists"},
    };
    for (const auto &c : cases) {
        const QString folder = qvtest::scratchDir() + QStringLiteral("/crash-") + QString::fromLatin1(c.name);
        QDir().mkpath(folder);
        const QString log = folder + QStringLiteral("/log.txt");
        // The child must still die of the original signal, so the hooks may report but not swallow
        // it. The empty pattern accepts any stderr.
        EXPECT_EXIT(crashWithLog(folder, log, c.fault), ::testing::KilledBySignal(c.signal), "")
            << c.name;
        // The folder was set only in the child, so the parent sets it again to get the same report
        // name.
        SetReportFolder(folder);
        const QByteArray report = readFile(ReportFileName());
        EXPECT_TRUE(report.startsWith("Quorvane Tools error report\nProgram: ")) << report.constData();
        EXPECT_TRUE(report.contains(c.error)) << c.name << "\n" << report.constData();
        // The backtrace has frames, one per line.
        const qsizetype trace = report.indexOf("Backtrace:\n");
        EXPECT_GE(trace, 0) << c.name;
        // At least three newlines from "Backtrace:" on means the trace lists some frames.
        EXPECT_GE(report.mid(trace).count('\n'), 3) << c.name << "\n" << report.constData();
        const QByteArray lines = readFile(log);
        const QByteArray saving = "Saving error in " + QFile::encodeName(ReportFileName());
        for (const QByteArray &want : {QByteArray("Quorvane Error noticed"), saving,
                                       QByteArray("Saved"), QByteArray("Quitting")})
            EXPECT_TRUE(lines.contains(want)) << c.name << ": " << want.constData() << "\n"
                                              << lines.constData();
        // The notice carries the date and time, as every timed log line does.
        const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toLatin1();
        // The log's first line is the error notice, so it must begin with today's ISO date.
        EXPECT_TRUE(lines.startsWith(today)) << c.name << "\n" << lines.constData();
    }
}

TEST(CrashReport, HookLinesByAction)
{
    const QString log = qvtest::scratchDir() + QStringLiteral("/hooks.txt");
    Logging_utilities::SetLogFilename(log);
    Logging_utilities::keeping_log = true;
    // The report holds the module paths, the report folder and the program path. From these the
    // save line below reads "/u/a.elf".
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
    // At least one of the three action calls must set execute.
    EXPECT_TRUE(execute);
    const QString text = QString::fromUtf8(readFile(log));
    const QStringList want = {QStringLiteral("Module 1: /bin/a"), QStringLiteral("Module 2: /lib/b.so"),
                              QStringLiteral("Showing error"), QStringLiteral("Saving error in /u/a.elf"),
                              QStringLiteral("***"), QStringLiteral("Failed to send"),
                              QStringLiteral("quitting exception_handling_unit")};
    // Each wanted line is looked for from where the previous one was found, which checks their
    // order. Taking the maximum keeps a missing line (-1) from moving the search back.
    qsizetype at = 0;
    for (const QString &w : want) {
        const qsizetype p = text.indexOf(w, at);
        EXPECT_GE(p, 0) << w.toStdString() << "\n" << text.toStdString();
        at = std::max<qsizetype>(p, at);
    }
    // The log must hold a run of 50 asterisks.
    EXPECT_TRUE(text.contains(QString(50, u'*')));
    EXPECT_FALSE(text.contains(QStringLiteral("Failed to quit")));
}
