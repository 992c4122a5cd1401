#pragma once
// What the controller checks before it makes its forms: the shared state it
// attaches to, and how it tells the user when it cannot start. A program
// started from the desktop has no terminal, so every such message goes to a
// message box as well as to standard error.

#include <QString>

namespace controller_startup {

// Tells the user of a start-up problem: standard error and a message box
// with the given icon flags.
void ReportStartupProblem(const QString &text, unsigned flags);

// Attaches the controller to the shared state. A state that had to be made
// afresh is reported and start-up goes on; a state that cannot be had is
// reported and false returned.
bool AttachSharedState();

}  // namespace controller_startup
