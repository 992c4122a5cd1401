#include "File_utils.h"

#include "qvcodepages.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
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

bool LoadTextLines(const QString &fileName, QStringList &lines)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = qvcodepages::DecodeText(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    lines = text.split(u'\n');
    // A final line break does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

bool SaveTextLines(const QString &fileName, const QStringList &lines, TTextEncoding encoding)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    f.write(encoding == TTextEncoding::Utf8WithSignature ? "\xEF\xBB\xBF" + text.toUtf8()
                                                         : qvcodepages::FromUnicode(text));
    return f.commit();
}

QString UserFolderInFilename(const QString &userFolder, const QString &fileName, bool toStored)
{
    if (userFolder.isEmpty() || fileName.isEmpty())
        return fileName;
    const QString folder = IncludeTrailingPathDelimiter(userFolder);
    if (toStored)
        return fileName.startsWith(folder) ? fileName.mid(folder.size()) : fileName;
    return QDir::isRelativePath(fileName) ? folder + fileName : fileName;
}

QString TranslatedFilenameFromUserDirFName(const QString &userFolder, const QString &fileName)
{
    return UserFolderInFilename(userFolder, fileName.trimmed(), false);
}

}  // namespace File_utils
