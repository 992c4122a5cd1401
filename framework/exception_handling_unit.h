#pragma once
// The crash reporter of every program: fatal signals and uncaught exceptions
// write a text report "<program>.elf" with a backtrace into the report folder
// and log each stage of the report.
//
// A fatal signal may come from a corrupt heap or an overflowed stack, so its
// handler runs on a stack of its own and does only async-signal-safe work:
// the report's path and first lines are prepared beforehand (at installation
// and whenever the folder changes). An uncaught exception leaves the program
// sound enough for the three hooks below, which the signal path mirrors with
// the same lines.

#include <QString>
#include <QStringList>

namespace exception_handling_unit {

// Stages of a report, as the hooks receive them.
enum TReportAction {
    atShowingException = 0,
    atShowedException = 1,
    atSavingBugReport = 2,
    atSavedBugReport = 3,
    atSendingBugReport = 4,
    atSentBugReport = 5,
    atTerminating = 8,
};

struct TCrashReport {
    QStringList modules;  // the program and the libraries it loaded
    QString outputPath;   // folder of the ".elf" report
    QString moduleFile;   // the program file
};

// Installs the handlers of fatal signals (on an alternate stack of the
// calling thread, the GUI thread) and uncaught exceptions, the report folder
// being the program's folder until SetReportFolder is called.
void InstallCrashReportHooks();
// Where "<program>.elf" goes (the user folder, once it is known).
void SetReportFolder(const QString &folder);
QString ReportFolder();
// Full name of the report file.
QString ReportFileName();

// The three hooks.
void OnExceptionNoticed(const TCrashReport &report, bool &handled);
void OnReportAction(const TCrashReport &report, int action, bool &execute);
void OnReportActionFailed(const TCrashReport &report, int action);
// Logged when the program ends (its last step).
void LogCrashReporterQuit();

}  // namespace exception_handling_unit
