#pragma once
// What the controller checks before it makes its forms: the shared state it
// attaches to, and how it tells the user when it cannot start. A program
// started from the desktop has no terminal, so every such message goes to a
// message box as well as to standard error.

#include <QString>
#include <QStringList>

namespace controller_startup {

// Tells the user of a start-up problem: standard error and a message box
// with the given icon flags.
void ReportStartupProblem(const QString &text, unsigned flags);

// The arguments after the program's name, as the system gave them. A file
// name that is not valid UTF-8 has no name that opens the file again: when
// an argument of the file name is such (those CommandLineFileName takes,
// after a leading "/log"), the file name is left out of the result and
// returned in *unusable as shown (the bytes that are not valid UTF-8 as
// U+FFFD), to be named to the user. An option after the file name is not
// part of it and does not spoil it.
QStringList CommandLineArguments(int argc, char **argv, QString *unusable);

// Attaches the controller to the shared state. A state that had to be made
// afresh is reported and start-up goes on; a state that cannot be had is
// reported and false returned.
bool AttachSharedState();

}  // namespace controller_startup
