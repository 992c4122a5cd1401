#include "File_utils.h"

#include <QDir>
#include <QFileInfo>

namespace File_utils {

bool DriveAndFileExist(const QString &fileName)
{
    const QFileInfo info(fileName);
    return !fileName.isEmpty() && info.exists() && !info.isDir();
}

bool DriveAndFolderExist(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

qint64 FileSize(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isDir() ? info.size() : -1;
}

QString IncludeTrailingPathDelimiter(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool ForceDirectories(const QString &folder)
{
    return !folder.isEmpty() && QDir().mkpath(folder);
}

}  // namespace File_utils
