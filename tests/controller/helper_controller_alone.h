#pragma once
// The controller's state in a test process, with no other program of the
// suite installed: the program folder is an empty scratch folder, the
// shared state is attached, the user folder fixed and the tool window lists
// made, as the controller's start does before its main window is made.

#include <QString>

#include <gtest/gtest.h>

namespace controller_alone {

// The empty program folder the controller looks in.
QString NoProgramsFolder();

// What StartWithoutPrograms set up, for as long as it lives: its end frees
// the tool window lists and forgets the program folder, also when a failed
// assertion ends the test early.
class [[nodiscard]] TControllerAlone {
public:
    TControllerAlone(const TControllerAlone &) = delete;
    TControllerAlone &operator=(const TControllerAlone &) = delete;
    ~TControllerAlone();
    // Success, or why the shared state could not be attached:
    // ASSERT_TRUE(alone.started).
    const ::testing::AssertionResult started;

private:
    explicit TControllerAlone(const QString &programs);
    friend TControllerAlone StartWithProgramsIn(const QString &programs);
};

// Sets all of it up with programs as the program folder.
TControllerAlone StartWithProgramsIn(const QString &programs);
// The same with the empty NoProgramsFolder.
TControllerAlone StartWithoutPrograms();

}  // namespace controller_alone
