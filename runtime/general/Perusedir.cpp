/*
 * Walks a folder tree and lists the files whose names match case-folded masks, along with the
 * members of chosen zip archives. WalkSubFolders goes down through the subfolders and reports each
 * one through OnFoundDir. ReadFolder lists one folder's files and then appends members read by
 * readZip. Both pass through MyYieldProcess and stop once goOn_ turns false, and the reentry
 * guards walking_ and reading_ refuse a nested call on the same object. Names that are not decoded
 * whole, special files and links leading out of the head are reported through callbacks instead of
 * being dropped. TFolderful holds one folder's list, sorts it, and saves or loads it as a binary
 * block.
 */
#include "Perusedir.h"

#include "File_utils.h"
#include "Myfilestreamu.h"
#include "Mykpsmall.h"
#include "qvpaths.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Perusedir {

namespace {

// Glob match of a case-folded name against one case-folded mask.
bool globMatch(QStringView name, QStringView mask)
{
    // Backtracking match: starM keeps the mask position of the last '*' and starN the name
    // position it began at, and on a mismatch the '*' takes one more character. For "ab.c" against
    // "*.c", '.' fails at n=0 and n=1 and matches at n=2. Characters are compared exactly, so both
    // sides must already be folded.
    qsizetype n = 0, m = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc" matches "abc*".
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool matchesOneMask(const QString &foldedName, QStringView mask)
{
    // Saves the glob for the two masks that take every name.
    if (mask == u"*.*" || mask == u"*")
        return true;
    if (globMatch(foldedName, mask))
        return true;
    // As on Windows, "name.*" and "*." also take a name without a dot.
    if (!foldedName.contains(u'.')) {
        // "readme" against "readme.*" is tried as "readme", and against "*." as "*". A mask ending
        // in ".." is not shortened.
        if (mask.endsWith(u".*"))
            return globMatch(foldedName, mask.chopped(2));
        if (mask.endsWith(u'.') && !mask.endsWith(u".."))
            return globMatch(foldedName, mask.chopped(1));
    }
    return false;
}

// A name starting with a dot counts as hidden.
bool isHidden(const QString &name) { return name.startsWith(u'.'); }


QString extensionOf(const QString &name)
{
    // Text after the last dot, folded: "a.tar.GZ" gives "gz", ".bashrc" gives "bashrc", and
    // "readme" gives an empty string.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toCaseFolded();
}

// Milliseconds since the epoch, with nanoseconds truncated: 5 s and 999999999 ns give 5999.
qint64 msecsOf(const struct timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; }

}  // namespace

// "A.ZIP" counts, because the extension is folded.
bool IsZipName(const QString &name) { return extensionOf(name) == u"zip"; }

QStringList PreparedMasks(const QString &masks)
{
    QStringList out;
    for (QStringView mask : QStringView(masks).split(u';', Qt::SkipEmptyParts)) {
        mask = mask.trimmed();
        if (!mask.isEmpty())
            out << mask.toString().toCaseFolded();
    }
    return out;
}

bool MatchesPreparedMasks(const QString &name, const QStringList &prepared)
{
    const QString folded = name.toCaseFolded();
    return std::any_of(prepared.begin(), prepared.end(),
                       [&](const QString &mask) { return matchesOneMask(folded, mask); });
}

// Prepares the masks again on every call, so repeated matching should keep PreparedMasks' result.
bool MatchesMask(const QString &name, const QString &masks)
{
    return MatchesPreparedMasks(name, PreparedMasks(masks));
}

TPeruseDir::TPeruseDir(const QString &fileMask, const QString &dirMask, const QString &zipMask,
                       const QString &excludedFoldersMask, const QString &excludedExtensions,
                       bool readZipfiles, bool treatZipsLikeAnyOtherFile, bool acceptSystemFiles,
                       bool acceptHiddenFiles)
    : fileMasks_(PreparedMasks(fileMask)), dirMasks_(PreparedMasks(dirMask)),
      zipMasks_(PreparedMasks(zipMask)), excludedFolders_(PreparedMasks(excludedFoldersMask)),
      readZips_(readZipfiles),
      zipsAsFiles_(treatZipsLikeAnyOtherFile), acceptHidden_(acceptHiddenFiles)
{
    // Extensions may be given as "bak;tmp", ".bak, .tmp" or "*.bak *.tmp".
    QString list = excludedExtensions;
    // Commas and spaces become ';': "*.bak, .tmp" splits to "*.bak" and ".tmp", and stripping the
    // leading '*' and '.' leaves "bak" and "tmp". An entry is never empty, so a name without an
    // extension is never excluded.
    list.replace(u',', u';').replace(u' ', u';');
    for (QString e : list.split(u';', Qt::SkipEmptyParts)) {
        while (e.startsWith(u'*') || e.startsWith(u'.'))
            e.remove(0, 1);
        if (!e.isEmpty())
            excludedExtensions_ << e.toCaseFolded();
    }
}

// Used both for files in a folder and, with zipMasks_, for zip members. Hidden names and excluded
// extensions are refused before the masks are tried.
bool TPeruseDir::takes(const QString &name, const QStringList &masks) const
{
    if (!acceptHidden_ && isHidden(name))
        return false;
    if (!excludedExtensions_.isEmpty() && excludedExtensions_.contains(extensionOf(name)))
        return false;
    return MatchesPreparedMasks(name, masks);
}

bool TPeruseDir::takesFile(const QString &name) const { return takes(name, fileMasks_); }

// The exclusion masks win over dirMasks_.
bool TPeruseDir::entersFolder(const QString &name) const
{
    if (!acceptHidden_ && isHidden(name))
        return false;
    if (!excludedFolders_.isEmpty() && MatchesPreparedMasks(name, excludedFolders_))
        return false;
    return MatchesPreparedMasks(name, dirMasks_);
}

void TPeruseDir::WalkSubFolders(const QString &head)
{
    // A walk started again from a callback while one runs returns at once.
    Mykpsmall::TReentryGuard guard(walking_);
    if (!guard.entered())
        return;
    // Holds (device, inode) of every folder entered, starting with the head, so a link back into
    // an entered folder is not followed again.
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    struct stat st;
    if (::stat(QFile::encodeName(head).constData(), &st) == 0)
        seen.insert({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)});
    char *real = ::realpath(QFile::encodeName(head).constData(), nullptr);
    headReal_ = real ? QByteArray(real) : QByteArray();
    ::free(real);
    // The trailing '/' keeps the prefix test on folder boundaries: a head of "/d/ab/" does not
    // take "/d/abc/". If realpath fails, headReal_ stays empty and every link is left out.
    if (!headReal_.isEmpty() && !headReal_.endsWith('/'))
        headReal_ += '/';
    walk(File_utils::IncludeTrailingPathDelimiter(head), seen);
}

bool TPeruseDir::linkStaysInside(const QString &folder, const char *name) const
{
    const QByteArray path = QFile::encodeName(folder) + QByteArray(name);
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return false;
    // Appending '/' lets a link to the head itself ("/d/ab/") count as inside.
    const QByteArray target = QByteArray(real) + '/';
    ::free(real);
    return !headReal_.isEmpty() && target.startsWith(headReal_);
}

void TPeruseDir::walk(const QString &folder,
                      std::set<std::pair<std::uint64_t, std::uint64_t>> &seen)
{
    ++foldersExamined_;
    // Yields before opening, so a stop asked during the pass is seen before any reading.
    Mykpsmall::MyYieldProcess();
    if (!goOn_)
        return;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    QStringList subFolders, skipped, linksOut;
    while (const dirent *e = ::readdir(dir)) {
        // Plain files are skipped without a stat. DT_UNKNOWN, from file systems that do not fill
        // d_type, falls through to fstatat.
        if (e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;
        const char *raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        struct stat st;
        // Flag 0 follows links, so a link to a folder is taken as a folder.
        if (::fstatat(fd, raw, &st, 0) != 0 || !S_ISDIR(st.st_mode))
            continue;  // a file, or a link to nothing or to a file
        QString name;
        const bool whole = qvplatform::DecodeName(raw, name);
        if (!entersFolder(name))
            continue;
        if (!whole) {
            skipped << name;
            continue;
        }
        struct stat own;
        // Only entries not known to be folders are looked at again without following links. A link
        // whose target resolves outside the head goes to linksOut.
        if (e->d_type != DT_DIR && ::fstatat(fd, raw, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(own.st_mode) && !linkStaysInside(folder, raw)) {
            linksOut << name;
            continue;
        }
        // A folder met before (through a link, the head too) is not entered
        // again.
        if (!seen.insert({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}).second)
            continue;
        subFolders << name;
    }
    ::closedir(dir);
    // Each callback gets all of a folder's names in one call.
    if (!skipped.isEmpty() && OnNamesSkipped)
        OnNamesSkipped(folder, skipped);
    if (!linksOut.isEmpty() && OnLinksLeftOut)
        OnLinksLeftOut(folder, linksOut);
    // The folder is closed before recursion, so one directory handle is open at a time whatever
    // the depth. Subfolders are reported with a trailing '/' just before they are entered
    // (pre-order), and goOn_ is checked between them.
    for (const QString &name : subFolders) {
        if (!goOn_)
            return;
        const QString path = folder + name + u'/';
        if (OnFoundDir)
            OnFoundDir(path);
        walk(path, seen);
    }
}

QList<TMySearchRec> TPeruseDir::ReadFolder(const QString &folderName)
{
    // Uses a guard separate from walking_, so OnFoundDir may call ReadFolder during a walk. A
    // nested ReadFolder or ReadZip returns an empty list.
    Mykpsmall::TReentryGuard guard(reading_);
    if (!guard.entered())
        return {};
    QList<TMySearchRec> out;
    const QString folder = File_utils::IncludeTrailingPathDelimiter(folderName);
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        // errno is kept before anything else can overwrite it.
        const int error = errno;
        if (OnFolderUnreadable)
            OnFolderUnreadable(folder, QString::fromLocal8Bit(std::strerror(error)));
        return out;
    }
    const int fd = ::dirfd(dir);
    QStringList zips, skipped, leftOut;
    while (const dirent *e = ::readdir(dir)) {
        Mykpsmall::MyYieldProcess();
        // Only entries known to be folders are dropped here; links and unknown types are settled
        // by fstatat below.
        if (e->d_type == DT_DIR)
            continue;
        const char *raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        QString name;
        const bool whole = qvplatform::DecodeName(raw, name);
        const bool zip = IsZipName(name);
        // A zip is listed as a file only when zipsAsFiles_ is set and the file masks take it. It
        // is read as an archive whenever readZips_ is set and its hidden state is accepted,
        // whatever the file masks. With readZips_ on and zipsAsFiles_ off, "data.zip" yields only
        // its members.
        const bool takeAsFile = zip ? zipsAsFiles_ && takesFile(name) : takesFile(name);
        const bool readAsZip = zip && readZips_ && (acceptHidden_ || !isHidden(name));
        if (!takeAsFile && !readAsZip)
            continue;
        struct stat st;
        const bool found = ::fstatat(fd, raw, &st, 0) == 0;
        if (found && S_ISDIR(st.st_mode))
            continue;  // a link to a folder: the walk finds folders
        if (!found || !S_ISREG(st.st_mode)) {
            // A pipe or a device would never end; a link to nothing opens
            // nothing. None is read, and none is left out unsaid.
            leftOut << name;
            continue;
        }
        // The type is checked before the name, so a special file with a name not decoded whole is
        // reported as left out, not as skipped.
        if (!whole) {
            skipped << name;
            continue;
        }
        if (takeAsFile) {
            TMySearchRec rec;
            rec.Name = name;
            rec.Size = st.st_size;
            rec.Time = msecsOf(st.st_mtim);
            // Keeps the permission bits plus setuid, setgid and sticky.
            rec.Attr = std::uint32_t(st.st_mode & 07777);
            out << rec;
        }
        if (readAsZip)
            zips << folder + name;
    }
    ::closedir(dir);
    if (!skipped.isEmpty() && OnNamesSkipped)
        OnNamesSkipped(folder, skipped);
    if (!leftOut.isEmpty() && OnFilesLeftOut)
        OnFilesLeftOut(folder, leftOut);
    // Archives are read after the folder is closed, and their members come after the folder's
    // files. A stop ends the loop between archives.
    for (const QString &zipName : zips) {
        if (!goOn_)
            break;
        readZip(zipName, out);
    }
    return out;
}

QList<TMySearchRec> TPeruseDir::ReadZip(const QString &zipName)
{
    // Shares reading_ with ReadFolder, so a call made while ReadFolder runs gets an empty list.
    Mykpsmall::TReentryGuard guard(reading_);
    QList<TMySearchRec> out;
    if (guard.entered())
        readZip(zipName, out);
    return out;
}

void TPeruseDir::readZip(const QString &zipName, QList<TMySearchRec> &out)
{
    // Counted even when the archive cannot be opened.
    ++zipsExamined_;
    if (OnZipStartReading)
        OnZipStartReading(zipName);
    int errorCode = 0;
    zip_t *za = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &errorCode);
    if (!za) {
        if (OnZipProblem) {
            zip_error_t error;
            zip_error_init_with_code(&error, errorCode);
            OnZipProblem(zipName, QString::fromUtf8(zip_error_strerror(&error)));
            zip_error_fini(&error);
        }
        return;
    }
    const zip_int64_t members = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < members && goOn_; ++i) {
        // ZipEntry is a 32-bit one-based number, so reading stops once i+1 would pass its maximum.
        if (i >= std::numeric_limits<std::int32_t>::max()) {
            if (OnZipProblem)
                OnZipProblem(zipName, QStringLiteral("too many members"));
            break;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        // A member whose stat or name cannot be read is reported and passed over, and the rest are
        // still read.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            if (OnZipProblem)
                OnZipProblem(zipName, QString::fromUtf8(zip_strerror(za)));
            continue;
        }
        const QString path = QString::fromUtf8(st.name);
        if (path.isEmpty() || path.endsWith(u'/'))
            continue;  // a folder entry
        // Masks apply to the last path part ("docs/a.txt" is tested as "a.txt"), while Name keeps
        // the whole inner path.
        const QString shortName = path.mid(path.lastIndexOf(u'/') + 1);
        if (!takes(shortName, zipMasks_))
            continue;
        TMySearchRec rec;
        rec.Name = path;
        rec.Size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        // Seconds become milliseconds so that times compare with msecsOf's.
        rec.Time = (st.valid & ZIP_STAT_MTIME) ? qint64(st.mtime) * 1000 : 0;
        // One-based, so 0 means a plain file; FullName tests for > 0.
        rec.ZipEntry = std::int32_t(i + 1);
        rec.ZipFileName = zipName;
        out << rec;
        // Progress is reported only for members taken, with i+1 of all members.
        if (OnZipReading)
            OnZipReading(zipName, i + 1, members);
    }
    // Closes the archive without writing anything to it.
    zip_discard(za);
}

TFolderful::TFolderful(const QString &folderName) : folderName_(File_utils::IncludeTrailingPathDelimiter(folderName)) {}

// With no reader, a plain one is used: every name is taken, zips are listed as files but not
// opened, and hidden files are refused.
void TFolderful::FillList(TPeruseDir *reader)
{
    if (reader) {
        files_ = reader->ReadFolder(folderName_);
        return;
    }
    TPeruseDir plain(QStringLiteral("*.*"), QStringLiteral("*.*"), QStringLiteral("*.*"), {}, {},
                     false, true, false, false);
    files_ = plain.ReadFolder(folderName_);
}

QString TFolderful::FullName(qint64 i) const
{
    const TMySearchRec &rec = files_[i];
    if (rec.ZipEntry > 0)
        return rec.ZipFileName + u'/' + rec.Name;
    return folderName_ + rec.Name;
}

// Stable sorts keep the earlier order among equal keys. Extensions are already folded, so they
// compare exactly, and names break ties.
void TFolderful::Sort(TMySearchRecSort order)
{
    auto byName = [](const TMySearchRec &a, const TMySearchRec &b) {
        return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
    };
    switch (order) {
    case srsByName: std::stable_sort(files_.begin(), files_.end(), byName); break;
    case srsByNameDescending:
        std::stable_sort(files_.begin(), files_.end(),
                         [&](const TMySearchRec &a, const TMySearchRec &b) { return byName(b, a); });
        break;
    case srsByDate:
        std::stable_sort(files_.begin(), files_.end(),
                         [](const TMySearchRec &a, const TMySearchRec &b) { return a.Time < b.Time; });
        break;
    case srsBySize:
        std::stable_sort(files_.begin(), files_.end(),
                         [](const TMySearchRec &a, const TMySearchRec &b) { return a.Size < b.Size; });
        break;
    case srsByExtension:
        std::stable_sort(files_.begin(), files_.end(),
                         [&](const TMySearchRec &a, const TMySearchRec &b) {
                             const int c = QString::compare(extensionOf(a.Name), extensionOf(b.Name));
                             return c != 0 ? c < 0 : byName(a, b);
                         });
        break;
    case srsUnsorted: break;
    }
}

// Block: first index, last index, folder number (64-bit each), file count
// (32-bit), then per file its name, size, time, attributes, member number
// and archive name.
bool TFolderful::SaveToStream(QIODevice &device) const
{
    using namespace Myfilestreamu;
    // Writing stops at the first failure, and the result says whether everything was written.
    bool ok = WriteInt64(device, FirstIndex) && WriteInt64(device, LastIndex) &&
              WriteInt64(device, FolderNumber) && WriteInt32(device, qint32(files_.size()));
    for (const TMySearchRec &rec : files_) {
        if (!ok)
            break;
        ok = WriteWideString(device, rec.Name) && WriteInt64(device, rec.Size) &&
             WriteInt64(device, rec.Time) && WriteInt32(device, qint32(rec.Attr)) &&
             WriteInt32(device, rec.ZipEntry) && WriteWideString(device, rec.ZipFileName);
    }
    return ok;
}

bool TFolderful::ReadFromStream(QIODevice &device)
{
    using namespace Myfilestreamu;
    // Only the list is reset: FirstIndex, LastIndex and FolderNumber keep whatever was read, even
    // when the read fails.
    files_.clear();
    qint32 count = 0;
    if (!ReadInt64(device, FirstIndex) || !ReadInt64(device, LastIndex) ||
        !ReadInt64(device, FolderNumber) || !ReadInt32(device, count) || count < 0)
        return false;
    // A count the bytes left cannot hold is refused before anything is
    // allocated for it.
    constexpr qint64 kSmallestRecord = 4 + 8 + 8 + 4 + 4 + 4;
    // Each record takes at least 32 bytes by this constant, so a count of 1000 needs 32000 bytes
    // left. A sequential device skips the test, because bytesAvailable there counts only what is
    // buffered.
    if (!device.isSequential() && qint64(count) * kSmallestRecord > device.bytesAvailable())
        return false;
    bool ok = true;
    for (qint32 i = 0; i < count && ok; ++i) {
        TMySearchRec rec;
        qint32 attr = 0;
        ok = ReadWideString(device, rec.Name) && ReadInt64(device, rec.Size) &&
             ReadInt64(device, rec.Time) && ReadInt32(device, attr) &&
             ReadInt32(device, rec.ZipEntry) && ReadWideString(device, rec.ZipFileName);
        // The signed value read is stored back as the same bit pattern.
        rec.Attr = std::uint32_t(attr);
        if (ok)
            files_ << rec;
    }
    // A read that fails partway leaves no records, so the list is either whole or empty.
    if (!ok)
        files_.clear();
    return ok;
}

}  // namespace Perusedir
