#include "instructions_program.h"

#include "Logging_utilities.h"
#include "qvprocess.h"

#include <QDir>
#include <QFileInfo>

namespace instructions_program {

bool StartInstructionsProgram(const QString &programFolder, const QString &instructionsFolder)
{
    const QString program = QDir(programFolder).filePath(QStringLiteral("teacher"));
    const QString folder = instructionsFolder.isEmpty() ? programFolder : instructionsFolder;
    if (!qvplatform::IsExecutableFile(program) ||
        !QFileInfo(QDir(folder).filePath(QStringLiteral("teacher.rtf"))).isFile())
        return false;
    // Its window cannot be looked up on every desktop; one copy running is
    // told by its process instead.
    if (qvplatform::ProgramRunning(program))
        return false;
    const bool started = qvplatform::StartProgram(program, {});
    Logging_utilities::LogIfKeeping(
        (started ? QStringLiteral("Started ") : QStringLiteral("Could not start ")) + program);
    return started;
}

}  // namespace instructions_program
