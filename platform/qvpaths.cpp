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

QString DefaultUserFolder()
{
    const QString documents = DocumentsFolder();
    return documents.isEmpty() ? QString() : QDir::cleanPath(documents) + QStringLiteral("/qvane5");
}

}  // namespace qvplatform
