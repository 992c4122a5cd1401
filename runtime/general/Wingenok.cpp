#include "Wingenok.h"

#include "Mykpsmall.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace Wingenok {

const QString WideNumbersStr = QStringLiteral("0123456789");

qint64 FreeDiskSpace(const QString &path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QStorageInfo info(existing);
    return info.isValid() ? info.bytesAvailable() : -1;
}

bool ProceedIfLittleDiskSpace(const QString &path, qint64 needed)
{
    const qint64 free = FreeDiskSpace(path);
    if (free < 0 || free >= needed)
        return true;
    return Mykpsmall::MyPMsgDlg(
               QStringLiteral("There is little space left on the disk holding\r%1\r(%2 bytes "
                              "free).\rGo on anyway?")
                   .arg(path)
                   .arg(free),
               QStringLiteral("Quorvane Tools"),
               Mykpsmall::MB_YESNO | Mykpsmall::MB_ICONEXCLAMATION) == Mykpsmall::mrYes;
}

}  // namespace Wingenok
