#include "file_editing.h"

#include "File_utils.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "qvdocuments.h"
#include "qvresourcestrings.h"
#include "qvsavefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace file_editing {

namespace {

// A name in folder that is not taken yet.
QString newFileIn(const QString &folder)
{
    const QDir dir(folder);
    QString name = dir.filePath(QStringLiteral("new text.txt"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = dir.filePath(QStringLiteral("new text %1.txt").arg(n));
    return name;
}

// The file made empty when it is missing; false when it cannot be.
bool ensureFile(const QString &fileName)
{
    if (QFileInfo::exists(fileName))
        return true;
    qvplatform::TSaveFile file(fileName);
    return File_utils::ForceDirectories(QFileInfo(fileName).absolutePath()) &&
           file.open(QIODevice::WriteOnly) && file.commit();
}

}  // namespace

bool EditInNotepad(QWidget *owner, const QString &fileName, const QString &folder)
{
    (void)owner;
    // A bare or relative name stands in folder, not the working folder.
    const QString file = fileName.isEmpty() ? newFileIn(folder)
                         : folder.isEmpty() || QDir::isAbsolutePath(fileName)
                             ? fileName
                             : QDir(folder).filePath(fileName);
    const bool made = !QFileInfo::exists(file);
    if (!ensureFile(file)) {
        Qvane_error_dlgs::FailedToCreateFileOrFolder(file);
        return false;
    }
    if (qvplatform::OpenTextInEditor(file))
        return true;
    // Nothing opened it: an empty file made for the editor would only be
    // left behind.
    if (made)
        QFile::remove(file);
    Mykpsmall::MyPMsgDlg(Text(RS::_QVNoTextEditor).arg(QDir::toNativeSeparators(file)), Qvane_error_dlgs::Caption(),
                         Mykpsmall::MB_ICONEXCLAMATION);
    return false;
}

}  // namespace file_editing
