#include "exception_handling_unit.h"

#include "Logging_utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace exception_handling_unit {

using Logging_utilities::LogIfKeeping;

namespace {

// Kept as bytes so that the signal handler needs no allocation to open it.
char reportPath[4096] = {0};
QString reportFolder;

QString programFile()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void storeReportPath()
{
    const QByteArray p = QFile::encodeName(ReportFileName());
    std::strncpy(reportPath, p.constData(), sizeof reportPath - 1);
}

int collectModule(dl_phdr_info *info, size_t, void *data)
{
    if (info->dlpi_name && *info->dlpi_name)
        static_cast<QStringList *>(data)->append(QString::fromLocal8Bit(info->dlpi_name));
    return 0;
}

TCrashReport currentReport()
{
    TCrashReport r;
    r.moduleFile = programFile();
    r.modules << r.moduleFile;
    dl_iterate_phdr(collectModule, &r.modules);
    r.outputPath = reportFolder;
    return r;
}

void writeAll(int fd, const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

// Writes the report with plain system calls; false when it cannot.
bool writeReport(const char *what)
{
    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    writeAll(fd, "Quorvane Tools error report\n");
    writeAll(fd, "Program: ");
    writeAll(fd, QFile::encodeName(programFile()).constData());
    writeAll(fd, "\nError: ");
    writeAll(fd, what);
    writeAll(fd, "\n\nBacktrace:\n");
    void *frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, fd);
    ::close(fd);
    return true;
}

void report(const char *what)
{
    static volatile sig_atomic_t busy = 0;
    if (busy)
        return;
    busy = 1;
    const TCrashReport r = currentReport();
    bool handled = false, execute = true;
    OnExceptionNoticed(r, handled);
    OnReportAction(r, atSavingBugReport, execute);
    if (writeReport(what))
        OnReportAction(r, atSavedBugReport, execute);
    else
        OnReportActionFailed(r, atSavingBugReport);
    OnReportAction(r, atTerminating, execute);
}

void onSignal(int sig)
{
    report(strsignal(sig));
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void onTerminate()
{
    QByteArray what = "uncaught exception";
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &x) {
            what += QByteArray(": ") + x.what();
        } catch (...) {
        }
    }
    report(what.constData());
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

void InstallCrashReportHooks()
{
    SetReportFolder(QFileInfo(programFile()).absolutePath());
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, onSignal);
    std::set_terminate(onTerminate);
}

void SetReportFolder(const QString &folder)
{
    reportFolder = folder;
    storeReportPath();
}

QString ReportFolder() { return reportFolder; }

QString ReportFileName()
{
    return QDir(reportFolder).filePath(QFileInfo(programFile()).completeBaseName() +
                                       QStringLiteral(".elf"));
}

void OnExceptionNoticed(const TCrashReport &, bool &handled)
{
    LogIfKeeping(QStringLiteral("Quorvane Error noticed"), true);
    handled = true;
}

void OnReportAction(const TCrashReport &report, int action, bool &execute)
{
    execute = true;
    switch (action) {
    case atShowingException:
        for (int i = 0; i < report.modules.size(); ++i)
            LogIfKeeping(QStringLiteral("Module %1: %2").arg(i + 1).arg(report.modules[i]));
        LogIfKeeping(QStringLiteral("Showing error"));
        break;
    case atShowedException: LogIfKeeping(QStringLiteral("finished showing")); break;
    case atSavingBugReport:
        LogIfKeeping(QStringLiteral("Saving error in ") + QDir(report.outputPath).absolutePath() +
                     u'/' + QFileInfo(report.moduleFile).completeBaseName() +
                     QStringLiteral(".elf"));
        break;
    case atSavedBugReport: LogIfKeeping(QStringLiteral("Saved")); break;
    case atSendingBugReport: LogIfKeeping(QStringLiteral("Sending email")); break;
    case atSentBugReport: LogIfKeeping(QStringLiteral("Sent email")); break;
    case atTerminating: LogIfKeeping(QStringLiteral("Quitting")); break;
    default: break;
    }
}

void OnReportActionFailed(const TCrashReport &, int action)
{
    LogIfKeeping(QStringLiteral("***"));
    const char *text = nullptr;
    switch (action) {
    case atShowingException: text = "Failed to show"; break;
    case atShowedException: text = "Failed to complete showing"; break;
    case atSavingBugReport: text = "Failed to save"; break;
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
    LogIfKeeping(QStringLiteral("quitting exception_handling_unit\r\n") + QString(50, u'*'));
}

}  // namespace exception_handling_unit
