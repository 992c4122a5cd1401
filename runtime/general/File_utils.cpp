#include "File_utils.h"

#include "My_string_functions.h"
#include "qvcodepages.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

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

TReadOutcome ReadFileBytes(const QString &fileName, qint64 maxBytes, QByteArray &bytes,
                           QString *why)
{
    bytes.clear();
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return TReadOutcome::Refused;
    };
    struct stat st {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR || fileName.isEmpty()
                   ? TReadOutcome::Missing
                   : refuse(QStringLiteral("it cannot be read (%1)")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("it is a folder, not a file"));
    // A pipe or a device could block or never end.
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("it is not an ordinary file"));
    if (st.st_size > maxBytes)
        return refuse(QStringLiteral("it is larger than %1 bytes (%2 bytes)")
                          .arg(maxBytes)
                          .arg(qint64(st.st_size)));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("it cannot be read (%1)").arg(f.errorString()));
    // The file may have grown since: never more than the limit and one byte.
    bytes = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("it cannot be read (%1)").arg(f.errorString()));
    if (bytes.size() > maxBytes) {
        bytes.clear();
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(maxBytes));
    }
    return TReadOutcome::Read;
}

QString DecodeText(const QByteArray &bytes, int codePage)
{
    if (bytes.startsWith("\xFF\xFE"))
        return qvcodepages::ToUnicode(bytes.mid(2), qvcodepages::CP_UTF16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return qvcodepages::ToUnicode(bytes.mid(2), qvcodepages::CP_UTF16BE);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (qvcodepages::IsTextUnicode(bytes.constData(), bytes.size()))
        return qvcodepages::ToUnicode(bytes, qvcodepages::CP_UTF16LE);
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return qvcodepages::ToUnicode(bytes, codePage);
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
                    *why = QStringLiteral("line %1 is longer than %2 characters")
                               .arg(line)
                               .arg(TextLineMaxChars);
                return TReadOutcome::Refused;
            }
            if (c == u'\n' || i + 1 >= n || d[i + 1] != u'\n')
                ++line;
            lineStart = i + 1;
        } else if (c < 0x20 && c != u'\t' && c != u'\f') {
            if (why)
                *why = QStringLiteral("it is not text (a control character in line %1)").arg(line);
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
    QSaveFile f(fileName);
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
