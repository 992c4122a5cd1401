#pragma once
// Starting programs and asking after processes.

#include <QString>
#include <QStringList>

namespace qvplatform {

// True when path names an existing regular file (links followed) that this
// user may execute.
bool IsExecutableFile(const QString &path);

// Splits a parameter string into arguments: blanks separate arguments, a
// double-quoted stretch belongs to one argument and loses its quotes, and
// two quotes inside such a stretch stand for one quote character. No shell
// is involved and nothing in the text is expanded.
QStringList SplitParameters(const QString &params);
// One argument as a parameter string that SplitParameters gives back whole,
// whatever blanks or quotes it holds.
QString QuoteParameter(const QString &argument);

// Starts a program detached with an argument list (never through a shell).
// Returns false when it could not be started; *pid gets its process id.
bool StartProgram(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);

// True when a process with this id exists.
bool ProcessAlive(qint64 pid);

// True when a process of this user runs the program at path: its executable
// is that file, or the file is the script an interpreter runs (the
// process's second argument).
bool ProgramRunning(const QString &path);

}  // namespace qvplatform
