/*
 * Reports a crash by writing a text report with a backtrace and logging each stage of it, for
 * either of two causes: a fatal signal or an uncaught exception. A fatal signal is handled on an
 * alternate stack by onSignal, which uses only buffers filled earlier by prepare, plus raw open,
 * write and close. An uncaught exception goes through onTerminate, which calls the three public
 * hooks; they log the same lines through LogIfKeeping. A shared reporting flag lets only the first
 * fault write a report. After that, both paths end the program. SetReportFolder re-runs prepare,
 * so the signal path always uses the latest folder.
 */
#include "exception_handling_unit.h"

#include "Logging_utilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace exception_handling_unit {

using Logging_utilities::LogIfKeeping;

namespace {

// The log lines of a report, shared by the hooks and the fatal-signal path.
constexpr const char *kNoticed = "Quorvane Error noticed";
// Each path logs the failure mark line first and then the stage's failure text.
constexpr const char *kSaved = "Saved";
constexpr const char *kFailedMark = "***";
constexpr const char *kFailedToSave = "Failed to save";
constexpr const char *kQuitting = "Quitting";

// onSignal restores the default action and raises the signal again, so each of these still ends
// the program after its report.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the fatal-signal path needs, made while the program is still sound:
// in the handler only async-signal-safe calls run (open, write, close,
// backtrace into a prepared buffer, sigaction, raise, _exit), with no
// allocation, no Qt and no locale.
struct TPrepared {
    // Left empty when the encoded name does not fit. writeReport then returns false and the
    // failure lines are logged instead.
    char reportPath[4096] = {0};
    char header[8192] = {0};       // the report's first lines, up to "Error: "
    char savingLine[8192] = {0};   // "Saving error in <report file>"
    long utcOffset = 0;            // seconds east of UTC, for the log's time stamp
};
// Written only by prepare, outside any handler. onSignal and its helpers only read it.
TPrepared prepared;
QString reportFolder;

// The fatal-signal handler's own stack: a stack overflow leaves none.
alignas(16) char alternateStack[64 * 1024];

// Set by the first report; a second fault while reporting only ends the program.
volatile sig_atomic_t reporting = 0;

// The resolved path of the running executable. This is empty when the link cannot be resolved.
QString programFile()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// For folder "/home/u/rep" and program "/opt/bin/tool.x", this gives "Saving error in
// /home/u/rep/tool.elf". completeBaseName drops only the last suffix.
QString savingText(const QString &folder, const QString &moduleFile)
{
    return QStringLiteral("Saving error in ") + QDir(folder).absolutePath() + u'/' +
           QFileInfo(moduleFile).completeBaseName() + QStringLiteral(".elf");
}

// Copies at most room - 1 bytes and always adds the terminator. A 5000-byte text in a 4096-byte
// buffer keeps 4095 bytes. room must be at least 1.
void copyText(char *to, size_t room, const QByteArray &text)
{
    const size_t n = std::min(size_t(text.size()), room - 1);
    std::memcpy(to, text.constData(), n);
    to[n] = '\0';
}

// Allocates and uses Qt, so it must run outside a handler, before any fault it is meant to serve.
void prepare()
{
    const QByteArray path = QFile::encodeName(ReportFileName());
    // A name the buffer cannot hold is not cut short into another file's name.
    copyText(prepared.reportPath, sizeof prepared.reportPath,
             size_t(path.size()) < sizeof prepared.reportPath ? path : QByteArray());
    copyText(prepared.header, sizeof prepared.header,
             "Quorvane Tools error report\nProgram: " + QFile::encodeName(programFile()) +
                 "\nError: ");
    copyText(prepared.savingLine, sizeof prepared.savingLine,
             savingText(reportFolder, programFile()).toUtf8());
    // Taken at prepare time. A later change of the zone offset is not seen by the signal path's
    // time stamp.
    prepared.utcOffset = QDateTime::currentDateTime().offsetFromUtc();
}

// dl_iterate_phdr callback. Entries without a name are skipped, and returning 0 continues the
// walk. The program itself is added by currentReport from its real path.
int collectModule(dl_phdr_info *info, size_t, void *data)
{
    if (info->dlpi_name && *info->dlpi_name)
        static_cast<QStringList *>(data)->append(QString::fromLocal8Bit(info->dlpi_name));
    return 0;
}

TCrashReport currentReport()
{
    // The modules list holds the program file first, then each named loaded object.
    TCrashReport r;
    r.moduleFile = programFile();
    r.modules << r.moduleFile;
    dl_iterate_phdr(collectModule, &r.modules);
    r.outputPath = reportFolder;
    return r;
}

// --- Async-signal-safe writers -------------------------------------------

void writeAll(int fd, const char *text)
{
    // Loops because write may store only part of the text. It gives up silently on an error or a
    // zero-byte write.
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

// Fills width digits from right to left. Value 7 with width 2 gives "07", and year 12345 with
// width 4 keeps "2345". The value is expected to be non-negative.
void putDigits(char *at, long value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

// "yyyy-MM-dd hh:mm:ss" of the local time, by arithmetic only.
void formatNow(char (&out)[20])
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long local = now.tv_sec + prepared.utcOffset;
    long long days = local / 86400;
    long secs = long(local % 86400);
    // C++ division truncates toward zero, so times before 1970 need this correction. local = -1
    // gives days -1 and secs 86399, which is 23:59:59 of the day before.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    const long long z = days + 719468;
    // Years are counted from March in 400-year eras. For days = 0: era 4, doe 135080, yoe 369, doy
    // 306 and mp 10 give day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long day = long(doy - (153 * mp + 2) / 5 + 1);
    const long month = long(mp < 10 ? mp + 3 : mp - 9);
    const long year = long(yoe + era * 400 + (month <= 2 ? 1 : 0));
    // Copying all 20 bytes includes the terminator, so out ends as a C string.
    std::memcpy(out, "0000-00-00 00:00:00", 20);
    putDigits(out, year, 4);
    putDigits(out + 5, month, 2);
    putDigits(out + 8, day, 2);
    putDigits(out + 11, secs / 3600, 2);
    putDigits(out + 14, secs / 60 % 60, 2);
    putDigits(out + 17, secs % 60, 2);
}

// Appends a line to the suite's log while it is kept.
void logLine(const char *text, bool withTime = false)
{
    const char *log = Logging_utilities::NativeLogFilename();
    if (!Logging_utilities::keeping_log || !log[0])
        return;
    // The file is opened and closed for each line, so no descriptor is held between calls.
    // O_APPEND keeps every line at the file's end.
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (withTime) {
        char stamp[20];
        formatNow(stamp);
        writeAll(fd, stamp);
        writeAll(fd, " ");
    }
    writeAll(fd, text);
    writeAll(fd, "\n");
    ::close(fd);
}

// Writes the report; false when it cannot.
bool writeReport(const char *what)
{
    if (!prepared.reportPath[0])
        return false;
    // O_TRUNC replaces any report left by an earlier run.
    const int fd = ::open(prepared.reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    writeAll(fd, prepared.header);
    writeAll(fd, what);
    writeAll(fd, "\n\nBacktrace:\n");
    void *frames[64];
    // The frames include the handler's own. backtrace_symbols_fd writes one line per frame
    // straight to the file without allocating.
    const int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, fd);
    ::close(fd);
    return true;
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "Segmentation fault";
    case SIGBUS: return "Bus error";
    case SIGFPE: return "Floating point exception";
    case SIGILL: return "Illegal instruction";
    case SIGABRT: return "Aborted";
    default: return "Fatal signal";
    }
}

void onSignal(int sig, siginfo_t *, void *)
{
    // Only the first fault reports. A fault while reporting falls straight through to the default
    // action below.
    if (!reporting) {
        reporting = 1;
        // The log lines follow the same order the hooks write them on the exception path, and only
        // the first one carries a time stamp.
        logLine(kNoticed, true);
        logLine(prepared.savingLine);
        if (writeReport(signalName(sig))) {
            logLine(kSaved);
        } else {
            logLine(kFailedMark);
            logLine(kFailedToSave);
        }
        logLine(kQuitting);
    }
    // End as the signal would have ended the program without a handler.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its handler runs. It is unblocked here so that raise delivers it
    // at once under the default action. _exit is the fallback if the program survives that.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

// An uncaught exception leaves a sound heap and stack: the hooks run in full.
void onTerminate()
{
    if (!reporting) {
        reporting = 1;
        QByteArray what = "uncaught exception";
        // This is null when terminate was reached without an exception being handled. Only
        // exceptions derived from std::exception add their what() text.
        if (const std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &x) {
                what += QByteArray(": ") + x.what();
            } catch (...) {
            }
        }
        // Collecting the modules allocates, which is acceptable here because the heap is still
        // usable.
        const TCrashReport r = currentReport();
        bool handled = false, execute = true;
        OnExceptionNoticed(r, handled);
        OnReportAction(r, atSavingBugReport, execute);
        if (writeReport(what.constData()))
            OnReportAction(r, atSavedBugReport, execute);
        else
            OnReportActionFailed(r, atSavingBugReport);
        OnReportAction(r, atTerminating, execute);
    }
    // Restoring the default first makes abort end the program directly, without entering onSignal.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

void InstallCrashReportHooks()
{
    // The unwinder is loaded on first use, which allocates: use it now.
    void *frames[2];
    ::backtrace(frames, 2);
    // Also runs prepare, so the signal path has its buffers before the handlers exist.
    SetReportFolder(QFileInfo(programFile()).absolutePath());

    // The alternate stack belongs only to the calling thread. A fault on another thread runs the
    // handler on that thread's own stack.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // With an empty mask, only the signal being handled is blocked while onSignal runs.
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        ::sigaction(sig, &action, nullptr);
    std::set_terminate(onTerminate);
}

void SetReportFolder(const QString &folder)
{
    reportFolder = folder;
    prepare();
}

QString ReportFolder() { return reportFolder; }

// For folder "/home/u" and program "/opt/q/tool", this gives "/home/u/tool.elf".
QString ReportFileName()
{
    return QDir(reportFolder).filePath(QFileInfo(programFile()).completeBaseName() +
                                       QStringLiteral(".elf"));
}

void OnExceptionNoticed(const TCrashReport &, bool &handled)
{
    LogIfKeeping(QString::fromLatin1(kNoticed), true);
    handled = true;
}

void OnReportAction(const TCrashReport &report, int action, bool &execute)
{
    // execute is always set true. The module list is logged only at atShowingException, a stage
    // that onTerminate does not send.
    execute = true;
    switch (action) {
    case atShowingException:
        for (int i = 0; i < report.modules.size(); ++i)
            LogIfKeeping(QStringLiteral("Module %1: %2").arg(QString::number(i + 1), report.modules[i]));
        LogIfKeeping(QStringLiteral("Showing error"));
        break;
    case atShowedException: LogIfKeeping(QStringLiteral("finished showing")); break;
    case atSavingBugReport: LogIfKeeping(savingText(report.outputPath, report.moduleFile)); break;
    case atSavedBugReport: LogIfKeeping(QString::fromLatin1(kSaved)); break;
    case atSendingBugReport: LogIfKeeping(QStringLiteral("Sending email")); break;
    case atSentBugReport: LogIfKeeping(QStringLiteral("Sent email")); break;
    case atTerminating: LogIfKeeping(QString::fromLatin1(kQuitting)); break;
    default: break;
    }
}

void OnReportActionFailed(const TCrashReport &, int action)
{
    // The mark is logged for every stage. An action outside the listed stages adds no second line.
    LogIfKeeping(QString::fromLatin1(kFailedMark));
    const char *text = nullptr;
    switch (action) {
    case atShowingException: text = "Failed to show"; break;
    case atShowedException: text = "Failed to complete showing"; break;
    case atSavingBugReport: text = kFailedToSave; break;
    case atSavedBugReport: text = "Failed to complete save"; break;
    case atSendingBugReport: text = "Failed to send"; break;
    case atSentBugReport: text = "Failed to complete send"; break;
    case atTerminating: text = "Failed to quit"; break;
    default: break;
    }
    if (text)
        LogIfKeeping(QString::fromLatin1(text));
}

void LogCrashReporterQuit()
{
    // A closing line followed by a row of 50 asterisks as a separator.
    LogIfKeeping(QStringLiteral("quitting exception_handling_unit\r\n") + QString(50, u'*'));
}

}  // namespace exception_handling_unit
