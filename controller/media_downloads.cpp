#include "media_downloads.h"

#include "My_string_functions.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "qvhttp.h"
#include "qvproxy.h"
#include "qvresourcestrings.h"
#include "qvsavefile.h"

#include <algorithm>
#include <limits>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

namespace media_downloads {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {
const QString kArrow = QStringLiteral(" -> ");
constexpr int kMaxNameBytes = 255;
}  // namespace

TDownLoadsList::TDownLoadsList()
{
    SaveFilename = QStringLiteral("downloaded_media_files.txt");
    Header = QStringLiteral("; DOWNLOADED MEDIA FILES\r\n; syntax is filename -> URL\r\n") +
             StandardSyntaxAdvice() + QStringLiteral("\r\n");
    // Addresses may hold any character; lists written in the 8-bit code page
    // (no signature) are still read as before.
    SaveEncoding = standard_stringlists::TTextEncoding::Utf8WithSignature;
}

QString TDownLoadsList::URLFromFile(const QString &line)
{
    const qsizetype p = line.indexOf(kArrow);
    return p < 0 ? QString() : line.mid(p + kArrow.size()).trimmed();
}

QString TDownLoadsList::FileFromURL(const QString &line)
{
    const qsizetype p = line.indexOf(kArrow);
    return p < 0 ? QString() : line.left(p).trimmed();
}

void TDownLoadsList::Add(const QString &file, const QString &url)
{
    // File names keep their case: the file system tells them apart.
    append(file + kArrow + url);
    Modified = true;
}

QString TDownLoadsList::AlreadyDownloaded(const QString &url) const
{
    if (url.isEmpty())
        return {};
    for (const QString &line : *this)
        if (URLFromFile(line) == url)
            return FileFromURL(line);
    return {};
}

bool TDownLoadsList::FileTakenByAnotherURL(const QString &file, const QString &url) const
{
    // Without regard to case: on a file system that ignores it (a memory
    // stick, a shared folder) names that differ only in case are one file.
    return std::any_of(begin(), end(), [&](const QString &line) {
        return FileFromURL(line).compare(file, Qt::CaseInsensitive) == 0 && URLFromFile(line) != url;
    });
}

void TDownLoadsList::RemoveFilelessURL(const QString &url)
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (URLFromFile(at(i)) == url) {
            if (FileFromURL(at(i)).isEmpty()) {
                removeAt(i);
                Modified = true;
            }
            return;
        }
    }
}

void TDownLoadsList::LoadFromFolder(const QString &folder)
{
    SaveFolder = folder;
    const QString file = QDir(folder).filePath(SaveFilename);
    LoadFromFile(file);
    if (!ReadProblem().isEmpty())
        Qvane_error_dlgs::CannotUseFile(file, ReadProblem(), Text(RS::_QVDownloadListKept));
}

void TDownLoadsList::LoadFromFile(const QString &fileName)
{
    TStandardStringlist::LoadFromFile(fileName);
    for (qsizetype i = 0; i < size();) {
        const QString file = FileFromURL(at(i));
        if (file.isEmpty() || QFileInfo::exists(file)) {
            ++i;
            continue;
        }
        const QString url = URLFromFile(at(i));
        if (url.isEmpty()) {
            removeAt(i);
        } else {
            (*this)[i] = kArrow + url;
            ++i;
        }
    }
    // Downloads are added at the end: the last line naming a file is the
    // download that wrote it. Names are told apart as FileTakenByAnotherURL
    // tells them.
    QHash<QString, QString> urlOfFile;
    for (qsizetype i = size() - 1; i >= 0; --i) {
        const QString file = FileFromURL(at(i)).toCaseFolded();
        if (file.isEmpty())
            continue;
        const QString url = URLFromFile(at(i));
        const auto claim = urlOfFile.constFind(file);
        if (claim == urlOfFile.cend())
            urlOfFile.insert(file, url);
        else if (*claim == url || url.isEmpty())
            removeAt(i);  // the same download written twice, or no address to fetch again
        else
            (*this)[i] = kArrow + url;
    }
}

bool TDownLoadsList::SaveIfModified()
{
    if (!Modified)
        return true;
    if (!SaveToFile(QDir(SaveFolder).filePath(SaveFilename)))
        return false;
    Modified = false;
    return true;
}

TDownLoadsList &DownLoadsList()
{
    static TDownLoadsList list;
    return list;
}

void SaveDownLoadsListAtEnd()
{
    TDownLoadsList &list = DownLoadsList();
    if (!list.SaveIfModified())
        Qvane_error_dlgs::FailedToSaveUnasked(QDir(list.SaveFolder).filePath(list.SaveFilename));
}

QString SafeFileNameText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // ASCII letters of either case only: no other character's upper case counts.
        const char16_t u = c.unicode();
        const bool keep = u == u'%' || u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') ||
                          (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!keep)
            c = c == u'.' ? u'-' : c == u'/' ? u'%' : u'_';
    }
    return out;
}

QString URLExtension(const QString &url)
{
    if (url.endsWith(u'/'))
        return {};
    const qsizetype p = std::max(url.lastIndexOf(u'.'), url.lastIndexOf(u'/'));
    if (p <= 0 || url[p] != u'.')
        return {};
    return u'.' + SafeFileNameText(url.mid(p + 1));
}

namespace {

QString fileNameForURL(const QString &url, bool withHash)
{
    QString ext = URLExtension(url);
    QString stem = url;
    if (stem.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        stem = stem.mid(7);
    stem.chop(ext.size());
    stem = SafeFileNameText(stem);
    if (ext.isEmpty())
        ext = QStringLiteral(".htm");
    // SafeFileNameText leaves only ASCII, so characters count bytes.
    if (!withHash && stem.size() + ext.size() <= kMaxNameBytes)
        return stem + ext;
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex().left(10));
    if (ext.size() > 32)
        ext = ext.left(32);
    const qsizetype room = kMaxNameBytes - ext.size() - hash.size() - 1;
    return stem.left(std::max<qsizetype>(room, 0)) + u'~' + hash + ext;
}

}  // namespace

QString LocalFileNameForURL(const QString &url) { return fileNameForURL(url, false); }

QString HashedFileNameForURL(const QString &url) { return fileNameForURL(url, true); }

bool IsWebAddress(const QString &name)
{
    const QString s = name.trimmed();
    for (const char *start : {"http://", "https://", "www."})
        if (s.startsWith(QLatin1String(start), Qt::CaseInsensitive))
            return true;
    return false;
}

bool DownloadURL(QString &local, const QString &url, const TDownloadProgress &bar, int timeoutMs,
                 QString *why)
{
    QString dummy;
    QString &reason = why ? *why : dummy;
    reason.clear();
    // The transfer runs the event loop: a second download (a second play
    // command) meanwhile is turned away rather than sharing the list and bar.
    static Mykpsmall::TReentryFlag downloading;
    Mykpsmall::TReentryGuard guard(downloading);
    if (!guard.entered()) {
        reason = Text(RS::_QVAnotherDownloadRunning);
        return false;
    }
    TDownLoadsList &list = DownLoadsList();
    local = list.AlreadyDownloaded(url);
    if (!local.isEmpty())
        return true;
    QUrl address = QUrl::fromUserInput(url);
    if (!qvhttp::IsWebUrl(address)) {
        reason = Text(RS::_QVOnlyWebAddressesDownloaded);
        return false;
    }
    // Addresses that read alike once made safe ("c.d" and "c-d") get files
    // of their own.
    QString target = QDir(list.SaveFolder).filePath(LocalFileNameForURL(url));
    if (list.FileTakenByAnotherURL(target, url))
        target = QDir(list.SaveFolder).filePath(HashedFileNameForURL(url));
    qvhttp::THttpOptions options;
    qvproxy::BrowserProxy(options.proxyServer, options.proxyPort);
    if (!options.proxyServer.isEmpty() && options.proxyPort.isEmpty()) {
        reason = Text(RS::_QVProxyNamesNoPort).arg(options.proxyServer);
        return false;
    }
    qvplatform::TSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    options.timeoutMs = timeoutMs;
    // A recording may be large: the bound is the room the folder has.
    const QStorageInfo storage(list.SaveFolder);
    if (storage.isValid() && storage.bytesAvailable() >= 0)
        options.maxBytes = storage.bytesAvailable();
    else
        options.maxBytes = std::numeric_limits<qint64>::max();
    options.stopRequested = bar.stopped;
    options.clock = bar.clock;
    if (bar.show) {
        bar.show(0, 0);
        options.onProgress = [&](qint64 received, qint64 total) {
            bar.show(received, total > 0 ? total : 0);
        };
    }
    const qvhttp::THttpResult r = qvhttp::Get(address, file, options);
    if (bar.hide)
        bar.hide();
    if (!r.ok) {
        file.cancelWriting();
        // The room is said as people read it ("69.4 GB"), not in bytes.
        reason = r.tooBig ? Text(RS::_QVDoesNotFitInFolder)
                                .arg(My_string_functions::ValueToByteStr(quint64(options.maxBytes)),
                                     QDir::toNativeSeparators(list.SaveFolder))
                          : r.error;
        if (!options.proxyServer.isEmpty() && !r.status)
            reason += Text(RS::_QVThroughTheProxy).arg(options.proxyServer, options.proxyPort);
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    local = target;
    list.RemoveFilelessURL(url);
    list.Add(local, url);
    return true;
}

}  // namespace media_downloads
