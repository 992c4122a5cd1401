#pragma once
// The controller's state in a test process, with no other program of the
// suite installed: the program folder is an empty scratch folder, the
// shared state is attached, the user folder fixed and the tool window lists
// made, as the controller's start does before its main window is made.

#include <QString>

namespace controller_alone {

// The empty program folder the controller looks in.
QString NoProgramsFolder();
// Sets all of it up; a failure to attach the shared state fails the test
// (call it in ASSERT_NO_FATAL_FAILURE).
void StartWithoutPrograms();

}  // namespace controller_alone
