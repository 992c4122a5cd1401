#pragma once
// TFileAndDirIterator walks a head folder, optionally its sub-folders and the
// zip archives in them, collects the matching files folder by folder, and
// hands every file to its owner through events. What it found can be saved
// to and read back from a favourites file.
//
// Walking, handing out and looking up yield to the event loop. An iterator
// does one of these jobs at a time: a call made meanwhile (from an event
// handler) returns at once, having done nothing and found nothing, so that
// nothing is freed under the running job. Stop is the exception: it is made
// to be called while a job runs.

#include "Mykpsmall.h"
#include "Perusedir.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace MyFileHandling {

using Perusedir::TFolderful;
using Perusedir::TMySearchRec;
using Perusedir::TMySearchRecSort;

using TFoundDirEvent = Perusedir::TFoundDirEvent;
using TProcessingAFolderEvent =
    std::function<void(const QString &DirName, qint64 n, qint64 out_of, qint64 valid_files_within)>;
using TMyDirProgressEvent = std::function<void(qint64 folderNumber)>;
using TOnDoneSubFoldersEvent = std::function<void(qint64 folders)>;
using TOnDoneFileIteratingEvent = std::function<void(qint64 zips_examined)>;
using TProcessingAFileEvent = std::function<void(const QString &fullName, const TMySearchRec &rec)>;
using Perusedir::TAllFilesProgressEvent;

class TFileAndDirIterator : public QObject
{
public:
    explicit TFileAndDirIterator(QObject *owner = nullptr);
    ~TFileAndDirIterator() override;

    // Settings of a walk.
    QString HeadDir;
    QString FileMask = QStringLiteral("*.*");
    QString DirMask = QStringLiteral("*.*");
    QString ZipMask = QStringLiteral("*.*");
    QString ExcludedFoldersMask;
    QString ExcludedExtensions;
    bool IncludeSubFolders = false;
    bool ReadZipfiles = true;
    bool TreatZipsLikeAnyOtherFile = false;
    bool AcceptHiddenFiles = false;
    bool AcceptSystemFiles = false;
    TMySearchRecSort SortOrder = Perusedir::srsByName;
    QString Favourites;
    bool ProcessingFiles() const { return fProcessingFiles; }

    // What the walk found.
    QStringList Dirs;
    std::vector<std::unique_ptr<TFolderful>> folders;  // null where a folder was not read
    qint64 DirCount = 0;
    qint64 TotalFiles = 0;
    qint64 HeadDirFiles = 0;
    QStringList DetailedListOfAllFiles;
    // Files and folders left out of the last walk because their names are
    // not valid UTF-8 (no name would open them again): folder and name as
    // shown, invalid bytes as U+FFFD. Each is also reported to
    // OnNamesSkipped, once per folder.
    QStringList SkippedNames;
    // Files the masks took but the walk left out because they are no
    // ordinary files (a pipe, a device, a socket, a link to nothing): folder
    // and name. Each is also reported to OnFilesLeftOut, once per folder.
    QStringList LeftOutFiles;
    // Links to folders outside the head folder, which the walk does not
    // follow: folder and name. Each is also reported to OnLinksLeftOut, once
    // per folder.
    QStringList LeftOutLinks;

    // Events.
    TFoundDirEvent OnFoundDir;
    TProcessingAFolderEvent OnDirExamining;
    TMyDirProgressEvent OnDirProgress;
    TOnDoneSubFoldersEvent OnDoneSubFolders;
    TOnDoneFileIteratingEvent OnDoneFileIterating;
    Perusedir::TZipStartReadingEvent OnZipStartReading;
    Perusedir::TZipReadingEvent OnZipReading;
    Perusedir::TIncompleteZip OnZipProblem;
    Perusedir::TNamesSkippedEvent OnNamesSkipped;
    Perusedir::TNamesSkippedEvent OnFilesLeftOut;
    Perusedir::TNamesSkippedEvent OnLinksLeftOut;
    // A folder of the walk that cannot be read, and why; it keeps an empty
    // list.
    Perusedir::TFolderProblemEvent OnFolderUnreadable;
    TProcessingAFolderEvent OnProcessingAFolder;
    TProcessingAFileEvent OnProcessingAFile;
    TAllFilesProgressEvent OnFilesProgress;
    TFoundDirEvent OnBuildingDetailedList;

    // Walks HeadDir and collects the files of every folder. A relative
    // HeadDir is taken from the current folder and made whole; the current
    // folder stays as it was.
    void IterateFindingFiles();
    // Hands every file found to OnProcessingAFile.
    void ProcessAllFilesFound();
    // Stops a running walk or hand-out; no file is handed out until the next
    // walk.
    void Stop();
    void Clear();
    void AddADir(const QString &name);
    TFolderful *fGetOneFolderful(qint64 index) const;
    void FreeAFolderFul(qint64 index);

    // Full name of the first file, in folder and then file order, whose short
    // name equals the name ignoring case; empty when none.
    QString FoundMatch(const QString &aShortFilename) const;
    // Full names of the files on disk in every folder found that match the
    // wildcard.
    QStringList FoundMatchesWildcarded(const QString &aShortFilename) const;
    void BuildDetailedList();

    // Write and read the favourites file, which starts with the running
    // tool's signature (My_types::CurrentSignature). A stream failure raises
    // EFileStuffError naming the file; a file of another tool reads as false.
    bool SaveFavourites();
    bool ReadFavourites();

private:
    void walkFolders();
    void clearFolders();

    bool fProcessingFiles = false;
    Perusedir::TPeruseDir *reader_ = nullptr;  // only during a walk
    mutable Mykpsmall::TReentryFlag busy_;    // a job that yields is running
};

}  // namespace MyFileHandling
