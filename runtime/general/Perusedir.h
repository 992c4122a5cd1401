#pragma once
// The folder reader under the folder and zip iterator: which files of one
// folder match, the members of zip archives, the walk over sub-folders, the
// search records and their sort orders.
//
// Masks match as on Windows: case-insensitive, '*' any run and '?' one
// character, "*.*" everything (names without a dot too), several masks
// separated by ';'. Paths are case-sensitive. Hidden means a name starting
// with '.'; Linux has no system files, so that flag changes nothing. A
// directory link is followed only to a folder inside the head folder not met
// before in the walk; a link leading out of it is reported through
// OnLinksLeftOut.
// A name on disk that is not valid UTF-8 has no file name that opens it
// again; such a file or folder is left out and reported through
// OnNamesSkipped, once, with its folder. A name the masks take that is no
// ordinary file (a pipe, a device, a socket, a link to nothing or to one of
// those) is never read and is reported through OnFilesLeftOut likewise. A
// folder that cannot be read is reported through OnFolderUnreadable.

#include "Mykpsmall.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <utility>

namespace Perusedir {

// Order of the files within a folder.
enum TMySearchRecSort : std::uint8_t {
    srsUnsorted = 0,
    srsByName = 1,         // case-insensitive
    srsByNameDescending = 2,
    srsByDate = 3,         // oldest first
    srsBySize = 4,         // smallest first
    srsByExtension = 5,    // then by name
};

// One file found: a plain file of the folder or a member of a zip archive in
// it.
struct TMySearchRec {
    QString Name;            // short name; for a zip member its path inside the archive
    qint64 Size = 0;
    qint64 Time = 0;         // last change, milliseconds since 1970-01-01 UTC
    std::uint32_t Attr = 0;  // permission bits
    std::int32_t ZipEntry = 0;  // 1-based member number; 0 for a plain file
    QString ZipFileName;     // the archive's full name, for a zip member
};

using TFoundDirEvent = std::function<void(const QString &dirName)>;
using TZipStartReadingEvent = std::function<void(const QString &zipName)>;
// After each member of an archive: its 1-based number and the member count.
using TZipReadingEvent = std::function<void(const QString &zipName, qint64 member, qint64 members)>;
// An archive that cannot be read (wholly or in part), and why.
using TIncompleteZip = std::function<void(const QString &zipName, const QString &problem)>;
// Names left out of a folder because they are not valid UTF-8: the folder
// and the names as shown (invalid bytes as U+FFFD).
using TNamesSkippedEvent = std::function<void(const QString &folder, const QStringList &names)>;
// A folder that cannot be read (its name ending in '/'), and why.
using TFolderProblemEvent = std::function<void(const QString &folder, const QString &problem)>;
// The share of all files handed out so far, in percent.
using TAllFilesProgressEvent = std::function<void(int percent)>;

// True when the name is that of a zip archive (by its extension).
bool IsZipName(const QString &name);
// True when the name matches one of the ';'-separated masks.
bool MatchesMask(const QString &name, const QString &masks);
// The masks split, trimmed and case-folded once, for matching many names.
QStringList PreparedMasks(const QString &masks);
bool MatchesPreparedMasks(const QString &name, const QStringList &prepared);

class TPeruseDir
{
public:
    TPeruseDir(const QString &fileMask, const QString &dirMask, const QString &zipMask,
               const QString &excludedFoldersMask, const QString &excludedExtensions,
               bool readZipfiles, bool treatZipsLikeAnyOtherFile, bool acceptSystemFiles,
               bool acceptHiddenFiles);

    TFoundDirEvent OnFoundDir;
    TZipStartReadingEvent OnZipStartReading;
    TZipReadingEvent OnZipReading;
    TIncompleteZip OnZipProblem;
    TNamesSkippedEvent OnNamesSkipped;
    // Files of a folder that the masks take but that are no ordinary files.
    TNamesSkippedEvent OnFilesLeftOut;
    // Links of a folder to folders outside the head, which the walk does not
    // follow; only those the folder masks would enter.
    TNamesSkippedEvent OnLinksLeftOut;
    // A folder ReadFolder cannot open.
    TFolderProblemEvent OnFolderUnreadable;

    // Walks every sub-folder of head (not head itself), depth first, calling
    // OnFoundDir with each folder's name ending in '/'. A link to a folder is
    // followed only when that folder lies inside head, so a link to ".." or
    // to a folder elsewhere never takes the walk out of head; such a link is
    // reported through OnLinksLeftOut.
    void WalkSubFolders(const QString &head);
    // The matching files of one folder, zip members included.
    QList<TMySearchRec> ReadFolder(const QString &folder);
    // The members of one archive that the zip masks take, as ReadFolder
    // lists them for the archives it meets.
    QList<TMySearchRec> ReadZip(const QString &zipName);
    // Both yield to the event loop; called on this reader while either runs
    // (from an event handler), they return at once having found nothing.

    void Stop() { goOn_ = false; }
    bool GoOn() const { return goOn_; }
    qint64 FoldersExamined() const { return foldersExamined_; }
    qint64 ZipsExamined() const { return zipsExamined_; }

private:
    // Not hidden (unless accepted), no excluded extension, and one of the
    // case-folded masks matches.
    bool takes(const QString &name, const QStringList &masks) const;
    bool takesFile(const QString &name) const;
    bool entersFolder(const QString &name) const;
    void readZip(const QString &zipName, QList<TMySearchRec> &out);
    void walk(const QString &folder, std::set<std::pair<std::uint64_t, std::uint64_t>> &seen);
    // True when the link name of folder leads to the head or a folder inside
    // it.
    bool linkStaysInside(const QString &folder, const char *name) const;

    QStringList fileMasks_, dirMasks_, zipMasks_, excludedFolders_;  // case-folded
    QStringList excludedExtensions_;
    bool readZips_, zipsAsFiles_, acceptHidden_;
    bool goOn_ = true;
    qint64 foldersExamined_ = 0;
    QByteArray headReal_;  // the head folder's real path, ending in '/'
    qint64 zipsExamined_ = 0;
    // A walk may read each folder it finds (that is how owners use it), but
    // neither a walk nor a read may start again inside itself.
    Mykpsmall::TReentryFlag walking_, reading_;
};

// The files found in one folder.
class TFolderful
{
public:
    explicit TFolderful(const QString &folderName);

    // Fills the list through the reader, or without one: every plain file
    // that is not hidden, no zip members.
    void FillList(TPeruseDir *reader);
    void Sort(TMySearchRecSort order);

    const QString &FolderName() const { return folderName_; }
    qint64 Count() const { return files_.size(); }
    const TMySearchRec &File(qint64 i) const { return files_[i]; }
    // Full name of a file: folder and name, or for a zip member the
    // archive's name, '/' and the member's name.
    QString FullName(qint64 i) const;

    // Overall index of the first and last file ("none": the largest value
    // and -1) and the folder's number in the walk.
    qint64 FirstIndex = std::numeric_limits<qint64>::max();
    qint64 LastIndex = -1;
    qint64 FolderNumber = -1;

    bool SaveToStream(QIODevice &device) const;
    bool ReadFromStream(QIODevice &device);

private:
    QString folderName_;
    QList<TMySearchRec> files_;
};

}  // namespace Perusedir
