#pragma once
// What the controller checks before it makes its forms: the arguments it
// was given. (The shared state it attaches to, and how it tells the user
// when it cannot start, are every program's:
// application_utilities::AttachSharedState and ReportStartupProblem.)

#include <QString>
#include <QStringList>

namespace controller_startup {

// The arguments after the program's name, as the system gave them. A file
// name that is not valid UTF-8 has no name that opens the file again: when
// an argument of the file name is such (those CommandLineFileName takes,
// after a leading "/log"), the file name is left out of the result and
// returned in *unusable as shown (the bytes that are not valid UTF-8 as
// U+FFFD), to be named to the user. An option after the file name is not
// part of it and does not spoil it.
QStringList CommandLineArguments(int argc, char **argv, QString *unusable);

}  // namespace controller_startup
