#pragma once
// The instructions program a class installation may ship: "teacher" in the
// program folder, shown at start when its instructions are in place.

#include <QString>

namespace instructions_program {

// Starts programFolder/teacher when it is an executable file,
// instructionsFolder (the program folder when empty) holds "teacher.rtf"
// and the program does not run yet. Whether it was started.
bool StartInstructionsProgram(const QString &programFolder, const QString &instructionsFolder);

}  // namespace instructions_program
