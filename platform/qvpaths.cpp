#include "qvpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace qvplatform {

QString DataFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/quorvane"));
}

QString DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace qvplatform
