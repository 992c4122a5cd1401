#include "File_utils.h"

#include "qvcodepages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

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

namespace {

QChar randomLetter(bool upper)
{
    return QChar((upper ? u'A' : u'a') + char16_t(QRandomGenerator::global()->bounded(26)));
}

// A name beside fileName for a file that is renamed into place once whole:
// fileName, a dot and six letters of both cases.
QString temporaryName(const QString &fileName)
{
    QString name = fileName + u'.' + randomLetter(true) + randomLetter(false);
    for (int i = 0; i < 4; ++i)
        name += randomLetter(QRandomGenerator::global()->bounded(2) == 0);
    return name;
}

// Copies source to a new file target (which must not exist), with the
// source's permissions and modification time.
bool copyToNew(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && in.error() == QFile::NoError && out.flush();
    if (ok) {
        out.setPermissions(in.permissions());
        out.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    }
    out.close();
    if (!ok)
        out.remove();
    return ok;
}

}  // namespace

bool KeepBackup(const QString &fileName, const QString &backupName, TBackupBy by)
{
    if (!QFileInfo::exists(fileName))
        return true;
    const QString temporary = temporaryName(fileName);
    const QByteArray temporaryBytes = QFile::encodeName(temporary);
    const bool made = (by == TBackupBy::Link &&
                       ::link(QFile::encodeName(fileName).constData(), temporaryBytes.constData()) == 0) ||
                      copyToNew(fileName, temporary);
    if (!made)
        return false;
    // The old backup goes only as the new one takes its name.
    if (::rename(temporaryBytes.constData(), QFile::encodeName(backupName).constData()) == 0)
        return true;
    ::unlink(temporaryBytes.constData());
    return false;
}

bool IsSaveTemporaryOf(const QString &name, const QString &stem)
{
    if (name.size() != stem.size() + 7 || !name.startsWith(stem) || name[stem.size()] != u'.')
        return false;
    bool upper = false, lower = false;
    for (qsizetype i = stem.size() + 1; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        upper |= c >= u'A' && c <= u'Z';
        lower |= c >= u'a' && c <= u'z';
        if (!(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z'))
            return false;
    }
    return upper && lower;
}

int RemoveSaveTemporaries(const QString &folder, const QStringList &stems)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    QSet<QString> present;
    for (const QFileInfo &e : entries)
        present.insert(e.fileName());
    int removed = 0;
    for (const QFileInfo &e : entries) {
        const QString name = e.fileName();
        if (name.size() < 8)
            continue;
        const QString stem = name.left(name.size() - 7);
        const bool known = stems.isEmpty() ? present.contains(stem) : stems.contains(stem);
        if (known && IsSaveTemporaryOf(name, stem) && QFile::remove(e.filePath()))
            ++removed;
    }
    return removed;
}

bool ForcePrivateDirectories(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString cleaned = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(cleaned).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(cleaned).absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(cleaned).constData(), 0700) == 0 || QFileInfo(cleaned).isDir();
}

bool LoadTextLines(const QString &fileName, QStringList &lines)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = qvcodepages::ToUnicode(bytes.mid(2), qvcodepages::CP_UTF16LE);
    else if (bytes.startsWith("\xFE\xFF"))
        text = qvcodepages::ToUnicode(bytes.mid(2), qvcodepages::CP_UTF16BE);
    else
        text = qvcodepages::ToUnicode(bytes);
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
