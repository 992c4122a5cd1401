#include "file_editing.h"

#include "Mykpsmall.h"
#include "qvdocuments.h"
#include "qvprocess.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace file_editing {

namespace {

// $VISUAL or $EDITOR started in folder with no file.
bool startEmptyEditor(const QString &folder)
{
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        QStringList command = qvplatform::SplitParameters(qEnvironmentVariable(variable));
        if (command.isEmpty())
            continue;
        const QString program = QStandardPaths::findExecutable(command.takeFirst());
        if (program.isEmpty())
            continue;
        return QProcess::startDetached(program, command, folder);
    }
    return false;
}

// Reports a program that could not be started (nothing when it started).
void checkExec(bool started, const QString &program)
{
    if (!started)
        Mykpsmall::MyPMsgDlg(QStringLiteral("Could not start %1.").arg(program), QString(),
                             Mykpsmall::MB_ICONEXCLAMATION);
}

}  // namespace

bool EditInNotepad(QWidget *owner, const QString &fileName, const QString &folder)
{
    (void)owner;
    const bool started = !fileName.isEmpty() && QFileInfo(fileName).isFile()
                             ? qvplatform::OpenTextInEditor(fileName)
                             : startEmptyEditor(folder);
    checkExec(started, QStringLiteral("notepad"));
    return started;
}

}  // namespace file_editing
