#include "File_utils.h"

#include "My_string_functions.h"
#include "qvcodepages.h"
#include "qvresourcestrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include "qvsavefile.h"
#include <QSet>

#include <cerrno>

#include <fcntl.h>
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

bool KeepBackup(const QString &name, const QString &backupOf, TBackupBy by)
{
    // In a held folder the backup is made where the file is now, beside it,
    // whatever the folder's name leads to.
    const QString fileName = qvplatform::ThroughHeldFolder(name);
    const QString backupName = qvplatform::ThroughHeldFolder(backupOf);
    if (!QFileInfo::exists(fileName))
        return true;
    const QString temporary = temporaryName(fileName);
    const QByteArray temporaryBytes = QFile::encodeName(temporary);
    const bool made = (by == TBackupBy::Link &&
                       ::link(QFile::encodeName(fileName).constData(), temporaryBytes.constData()) == 0) ||
                      copyToNew(fileName, temporary);
    if (!made)
        return false;
    // In the user folder a backup is its owner's alone, as every file there,
    // whatever an older version left the file open to.
    if (qvplatform::InUserFolder(backupOf)) {
        const int fd = ::open(temporaryBytes.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
    }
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

namespace {

// The folder and every folder above it that is missing, made with mode (less
// the umask).
bool forceDirectories(const QString &folder, QString *why, mode_t mode)
{
    if (folder.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    // Nothing is made in a held folder deleted since it was held, nor is its
    // old name made again: the folder is named as gone.
    if (const QString problem = qvplatform::HeldFolderProblem(absolute); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    // A folder held for saves (or one in it) is made where that folder is
    // now: its old name, which the user may have moved away, is never made
    // again.
    const QString cleaned = qvplatform::ThroughHeldFolder(absolute);
    QStringList missing;
    QString existing = cleaned;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return false;
        missing.prepend(existing);
        existing = parent;
    }
    for (const QString &made : missing)
        if (::mkdir(QFile::encodeName(made).constData(), mode) != 0 && errno != EEXIST)
            return false;
    return QFileInfo(cleaned).isDir();
}

}  // namespace

bool ForceDirectories(const QString &folder, QString *why) { return forceDirectories(folder, why, 0777); }

bool ForcePrivateDirectories(const QString &folder, QString *why)
{
    // Every folder missing on the way is made its owner's alone, whatever
    // the umask: one made open to a group others share would be refused
    // as soon as it is judged.
    return forceDirectories(folder, why, 0700);
}

QString DecodeText(const QByteArray &bytes, int codePage)
{
    // UTF-16LE without a mark as the platform's test recognises it; the rest
    // by the suite's one rule for text of unknown encoding.
    if (qvcodepages::TextSignature(bytes.constData(), bytes.size()) == 0 &&
        qvcodepages::IsTextUnicode(bytes.constData(), bytes.size()))
        return qvcodepages::ToUnicode(bytes, qvcodepages::CP_UTF16LE);
    return qvcodepages::DecodeText(bytes, codePage);
}

TReadOutcome ReadTextFile(const QString &fileName, qint64 maxBytes, QString &text, QString *why,
                          int codePage)
{
    text.clear();
    QByteArray bytes;
    const TReadOutcome outcome = ReadFileBytes(fileName, maxBytes, bytes, why);
    if (outcome != TReadOutcome::Read)
        return outcome;
    QString decoded = DecodeText(bytes, codePage);
    bytes.clear();
    // Zeros padding the end (left by some editors) are no text.
    qsizetype end = decoded.size();
    while (end > 0 && decoded[end - 1].isNull())
        --end;
    decoded.truncate(end);
    qsizetype lineStart = 0, line = 1;
    const char16_t *d = reinterpret_cast<const char16_t *>(decoded.constData());
    for (qsizetype i = 0, n = decoded.size(); i <= n; ++i) {
        const char16_t c = i < n ? d[i] : u'\n';
        if (c == u'\n' || c == u'\r') {
            if (i - lineStart > TextLineMaxChars) {
                if (why)
                    *why = qvlocalizer::Text(qvresourcestrings::_QVLineLongerThan)
                               .arg(QString::number(line), QString::number(TextLineMaxChars));
                return TReadOutcome::Refused;
            }
            if (c == u'\n' || i + 1 >= n || d[i + 1] != u'\n')
                ++line;
            lineStart = i + 1;
        } else if (c < 0x20 && c != u'\t' && c != u'\f') {
            if (why)
                *why = qvlocalizer::Text(qvresourcestrings::_QVNotTextControlCharacter).arg(line);
            return TReadOutcome::Refused;
        }
    }
    text = std::move(decoded);
    return TReadOutcome::Read;
}

bool LoadTextLines(const QString &fileName, QStringList &lines, QString *why, qint64 maxBytes)
{
    lines.clear();
    QString text;
    if (ReadTextFile(fileName, maxBytes, text, why) != TReadOutcome::Read)
        return false;
    for (const QStringView line : My_string_functions::SplitLines(text))
        lines.append(line.toString());
    // A final line break does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

bool SaveTextLines(const QString &fileName, const QStringList &lines, TTextEncoding encoding,
                   QString *why)
{
    qvplatform::TSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (why)
            *why = f.errorString();
        return false;
    }
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    f.write(encoding == TTextEncoding::Utf8WithSignature ? "\xEF\xBB\xBF" + text.toUtf8()
                                                         : qvcodepages::FromUnicode(text));
    if (f.commit())
        return true;
    if (why)
        *why = f.errorString();
    return false;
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
