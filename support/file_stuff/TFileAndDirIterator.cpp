/*
 * Collects the files under a head folder and hands them out. IterateFindingFiles sets up a
 * TPeruseDir reader, and walkFolders uses it to fill Dirs and one TFolderful per folder, giving
 * each folder a running index range within TotalFiles. ProcessAllFilesFound, FoundMatch and
 * BuildDetailedList then walk that list, and SaveFavourites and ReadFavourites store and restore
 * it. busy_ guards the public calls, so a call made from an event handler during a yield returns
 * at once instead of changing the list being walked.
 */
#include "TFileAndDirIterator.h"

#include "MyFileStuffConst.h"
#include "My_types.h"
#include "File_utils.h"
#include "Mykpsmall.h"
#include "file_stuff_errors.h"
#include "Myfilestreamu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "qvsavefile.h"

#include <cmath>
#include <limits>

namespace MyFileHandling {

using Myfilestreamu::LeReader;
using Myfilestreamu::LeWriter;

namespace {

// This value is written first to the favourites file; a file with a different value is refused by
// ReadFavourites.
std::uint32_t runningToolSignature()
{
    return My_types::CurrentSignature(My_types_mini::current_tool_var);
}

}  // namespace

// Favourites is fixed here from the starting folder; a later change of HeadDir does not move it.
TFileAndDirIterator::TFileAndDirIterator(QObject *owner)
    : QObject(owner), HeadDir(QDir::currentPath()),
      Favourites(File_utils::IncludeTrailingPathDelimiter(HeadDir) + QStringLiteral("favourite files.txt"))
{
}

// Frees what was found without yielding: the event loop must not run while
// the object is half destroyed.
TFileAndDirIterator::~TFileAndDirIterator() { folders.clear(); }

void TFileAndDirIterator::Clear()
{
    Mykpsmall::TReentryGuard guard(busy_);
    if (!guard.entered())
        return;
    clearFolders();
}

// Takes no guard of its own, because every caller already holds busy_. It yields between frees so
// a long list does not stall the event loop.
void TFileAndDirIterator::clearFolders()
{
    Dirs.clear();
    TotalFiles = 0;
    for (auto &folder : folders) {
        Mykpsmall::MyYieldProcess();
        folder.reset();
    }
    folders.clear();
}

// Both the head folder and every subfolder the reader finds pass through here, so OnFoundDir sees
// each of them.
void TFileAndDirIterator::AddADir(const QString &name)
{
    Dirs << name;
    if (OnFoundDir)
        OnFoundDir(name);
}

// Gives null for an index out of range and for a slot that has been freed.
TFolderful *TFileAndDirIterator::fGetOneFolderful(qint64 index) const
{
    return index >= 0 && index < qint64(folders.size()) ? folders[size_t(index)].get() : nullptr;
}

// Only the slot's content is freed, so later folders keep their indexes; the loops that walk the
// list skip null slots.
void TFileAndDirIterator::FreeAFolderFul(qint64 index)
{
    if (index >= 0 && index < qint64(folders.size()))
        folders[size_t(index)].reset();
}

// Takes no guard, so a handler can call it during a walk. Clearing the flag ends the loop of
// walkFolders and stops ProcessAllFilesFound from handing out files.
void TFileAndDirIterator::Stop()
{
    fProcessingFiles = false;
    if (reader_)
        reader_->Stop();
    Mykpsmall::MyYieldProcess();
}

void TFileAndDirIterator::IterateFindingFiles()
{
    Mykpsmall::TReentryGuard guard(busy_);
    if (!guard.entered())
        return;
    fProcessingFiles = true;
    // The reader lives in this frame, and reader_ points to it only until finish runs.
    Perusedir::TPeruseDir reader(FileMask, DirMask, ZipMask, ExcludedFoldersMask,
                                    ExcludedExtensions, ReadZipfiles, TreatZipsLikeAnyOtherFile,
                                    AcceptSystemFiles, AcceptHiddenFiles);
    reader.OnFoundDir = [this](const QString &name) { AddADir(name); };
    reader.OnZipStartReading = OnZipStartReading;
    reader.OnZipReading = OnZipReading;
    reader.OnZipProblem = OnZipProblem;
    reader.OnFolderUnreadable = OnFolderUnreadable;
    // Names left out are kept with their folder and handed on.
    auto keep = [](QStringList &list, const Perusedir::TNamesSkippedEvent &handler) {
        return [&list, &handler](const QString &folder, const QStringList &names) {
            for (const QString &name : names)
                list << folder + name;
            if (handler)
                handler(folder, names);
        };
    };
    reader.OnNamesSkipped = keep(SkippedNames, OnNamesSkipped);
    reader.OnFilesLeftOut = keep(LeftOutFiles, OnFilesLeftOut);
    reader.OnLinksLeftOut = keep(LeftOutLinks, OnLinksLeftOut);
    reader_ = &reader;
    // finish runs on both the normal and the exceptional path. OnDoneFileIterating is always
    // reported, and reader_ is cleared before the reader goes out of scope.
    auto finish = [&] {
        if (OnDoneFileIterating)
            OnDoneFileIterating(reader.ZipsExamined());
        reader_ = nullptr;
    };
    try {
        walkFolders();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TFileAndDirIterator::walkFolders()
{
    Perusedir::TPeruseDir &reader = *reader_;
    clearFolders();
    SkippedNames.clear();
    LeftOutFiles.clear();
    LeftOutLinks.clear();
    // A relative head is taken from the current folder once, so that every
    // folder of the walk has its whole name; the walk itself never changes
    // the current folder, which belongs to the whole program.
    HeadDir = File_utils::IncludeTrailingPathDelimiter(
        QDir::cleanPath(QDir::current().absoluteFilePath(HeadDir)));
    // AddADir comes after the head name has been made absolute, so Dirs holds the same text that
    // HeadDir compares against below.
    HeadDirFiles = 0;
    AddADir(HeadDir);
    if (IncludeSubFolders) {
        reader.WalkSubFolders(HeadDir);
        // Dirs is sorted only when subfolders were walked; after sorting, the head need not be
        // first.
        Dirs.sort(Qt::CaseInsensitive);
    }
    DirCount = Dirs.size();
    if (OnDoneSubFolders)
        OnDoneSubFolders(reader.FoldersExamined());
    folders.clear();
    // There is one slot per name, so slot i belongs to Dirs[i]; a folder left out keeps a null
    // slot.
    folders.resize(size_t(DirCount));

    // A folder that cannot be read comes back empty. An error of an event
    // handler is the owner's: it ends the walk and reaches the owner.
    for (qint64 i = 0; i < DirCount && fProcessingFiles; ++i) {
        Mykpsmall::MyYieldProcess();
        const QString &dirName = Dirs[i];
        if (!QFileInfo(dirName).isDir())
            continue;
        auto folder = std::make_unique<TFolderful>(dirName);
        // A Stop made during the yield above takes effect only at the next turn, so this folder is
        // filled without the reader.
        folder->FillList(fProcessingFiles ? &reader : nullptr);
        const qint64 count = folder->Count();
        if (OnDirExamining)
            OnDirExamining(dirName, i + 1, DirCount, count);
        // For folders holding 3, 0 and 2 files, the first gets 0..2, the second gets no range, and
        // the third gets 3..4, giving TotalFiles 5.
        if (count > 0) {
            folder->FirstIndex = TotalFiles;
            if (QString::compare(dirName, HeadDir, Qt::CaseInsensitive) == 0)
                HeadDirFiles = count;
            TotalFiles += count;
            folder->LastIndex = TotalFiles - 1;
            folder->Sort(SortOrder);
        }
        folder->FolderNumber = i;
        folders[size_t(i)] = std::move(folder);
        if (OnDirProgress)
            OnDirProgress(i);
    }
}

void TFileAndDirIterator::ProcessAllFilesFound()
{
    Mykpsmall::TReentryGuard guard(busy_);
    if (!guard.entered())
        return;
    // With nothing found, no event fires, not even OnProcessingAFolder.
    if (TotalFiles == 0)
        return;
    qint64 handedOut = 0;
    for (qint64 i = 0; i < qint64(folders.size()); ++i) {
        const TFolderful *folder = folders[size_t(i)].get();
        if (!folder)
            continue;
        if (OnProcessingAFolder)
            OnProcessingAFolder(folder->FolderName(), i + 1, DirCount, folder->Count());
        for (qint64 f = 0; f < folder->Count(); ++f) {
            // After Stop the rest of the files are passed over without events, while folder events
            // still fire.
            if (!fProcessingFiles)
                continue;
            ++handedOut;
            if (OnFilesProgress)
                OnFilesProgress(int(std::lround(double(handedOut) * 100.0 / double(TotalFiles))));
            if (OnProcessingAFile)
                OnProcessingAFile(folder->FullName(f), folder->File(f));
            Mykpsmall::MyYieldProcess();
        }
    }
}

// Gives the first match in folder order, compared without case; the result is empty when nothing
// matches or another guarded call is running.
QString TFileAndDirIterator::FoundMatch(const QString &aShortFilename) const
{
    Mykpsmall::TReentryGuard guard(busy_);
    if (!guard.entered())
        return {};
    for (const auto &folder : folders) {
        Mykpsmall::MyYieldProcess();
        if (!folder)
            continue;
        for (qint64 f = 0; f < folder->Count(); ++f) {
            Mykpsmall::MyYieldProcess();
            if (QString::compare(folder->File(f).Name, aShortFilename, Qt::CaseInsensitive) == 0)
                return folder->FullName(f);
        }
    }
    return {};
}

// Each folder is read again from disk rather than from the stored list. Files added since the walk
// can match, the walk's masks do not apply, and hidden and system files are included.
QStringList TFileAndDirIterator::FoundMatchesWildcarded(const QString &aShortFilename) const
{
    Mykpsmall::TReentryGuard guard(busy_);
    if (!guard.entered())
        return {};
    QStringList found;
    if (TotalFiles == 0)
        return found;
    for (const auto &folder : folders) {
        // Once fProcessingFiles is false, the names found so far are returned.
        if (!fProcessingFiles)
            break;
        if (!folder)
            continue;
        const QDir dir(folder->FolderName());
        const QStringList names =
            dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &name : names) {
            Mykpsmall::MyYieldProcess();
            if (!fProcessingFiles)
                break;
            if (Perusedir::MatchesMask(name, aShortFilename))
                found << folder->FolderName() + name;
        }
    }
    return found;
}

void TFileAndDirIterator::BuildDetailedList()
{
    Mykpsmall::TReentryGuard guard(busy_);
    if (!guard.entered())
        return;
    DetailedListOfAllFiles.clear();
    if (TotalFiles <= 0)
        return;
    for (const auto &folder : folders) {
        if (!folder)
            continue;
        if (OnBuildingDetailedList)
            OnBuildingDetailedList(folder->FolderName());
        for (qint64 f = 0; f < folder->Count(); ++f) {
            // Names follow folder order, so position n here is the file with index n in the
            // FirstIndex..LastIndex ranges.
            DetailedListOfAllFiles << folder->FullName(f);
            Mykpsmall::MyYieldProcess();
        }
    }
}

// Favourites file: signature (4), read zips (1), sub-folders (1), total files
// (4), sort order (1), head folder, folder mask, file mask (wide strings),
// folder count (4), then per folder its name and its block.
bool TFileAndDirIterator::SaveFavourites()
{
    const QString cannotWrite = QString::fromLatin1(MyFileStuffConst::sCannotWriteTo) + Favourites;
    qvplatform::TSaveFile file(Favourites);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileStuffError(cannotWrite);
    LeWriter w(file);
    w.u32(runningToolSignature());
    w.u8(ReadZipfiles ? 1 : 0);
    w.u8(IncludeSubFolders ? 1 : 0);
    // A count above the 32-bit range is stored as 2147483647.
    w.i32(std::int32_t(std::min<qint64>(TotalFiles, std::numeric_limits<std::int32_t>::max())));
    w.u8(SortOrder);
    w.wideString(HeadDir);
    w.wideString(DirMask);
    w.wideString(FileMask);
    w.i32(std::int32_t(Dirs.size()));
    // The loop ends at the first failed write, and the check below then throws.
    for (qint64 i = 0; i < Dirs.size() && w.ok(); ++i) {
        w.wideString(Dirs[i]);
        // A folder without a list is kept as an empty one, so that every
        // name is followed by a block and the file stays readable.
        const TFolderful *folder = fGetOneFolderful(i);
        const TFolderful empty(Dirs[i]);
        if (!(folder ? *folder : empty).SaveToStream(file))
            throw EFileStuffError(cannotWrite);
    }
    // The file is committed only when every write succeeded; any failure throws before commit.
    if (!w.ok() || !file.commit())
        throw EFileStuffError(cannotWrite);
    return true;
}

bool TFileAndDirIterator::ReadFavourites()
{
    Mykpsmall::TReentryGuard guard(busy_);
    if (!guard.entered())
        return false;
    // The lists are cleared first, so after any failure below the iterator holds no folders.
    clearFolders();
    const QString cannotRead = QString::fromLatin1(MyFileStuffConst::sCannotRead) + Favourites;
    QFile file(Favourites);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileStuffError(cannotRead);
    Dirs.clear();
    LeReader r(file);
    const std::uint32_t signature = r.u32();
    if (!r.ok())
        throw EFileStuffError(cannotRead);
    // A file from another tool is no error: the result is false, with the lists cleared.
    if (signature != runningToolSignature())
        return false;
    const bool readZips = r.u8() != 0;
    const bool subFolders = r.u8() != 0;
    const qint64 total = r.i32();
    const std::uint8_t sort = r.u8();
    const QString head = r.wideString();
    const QString dirMask = r.wideString();
    const QString fileMask = r.wideString();
    const std::int32_t folderCount = r.i32();
    // Each folder takes at least its name's count and a block header.
    constexpr qint64 kSmallestFolder = 4 + 28;
    if (!r.ok() || total < 0 || sort > Perusedir::srsByExtension || folderCount < 0 ||
        qint64(folderCount) * kSmallestFolder > r.remaining())
        throw EFileStuffError(cannotRead);
    std::vector<std::unique_ptr<TFolderful>> read;
    QStringList names;
    for (std::int32_t i = 0; i < folderCount; ++i) {
        const QString name = r.wideString();
        auto folder = std::make_unique<TFolderful>(name);
        if (!r.ok() || !folder->ReadFromStream(file))
            throw EFileStuffError(cannotRead);
        names << name;
        read.push_back(std::move(folder));
    }
    // The settings change only after every folder has been read, so a throw above leaves them as
    // they were.
    ReadZipfiles = readZips;
    IncludeSubFolders = subFolders;
    TotalFiles = total;
    SortOrder = TMySearchRecSort(sort);
    HeadDir = File_utils::IncludeTrailingPathDelimiter(head);
    DirMask = dirMask;
    FileMask = fileMask;
    Dirs = names;
    folders = std::move(read);
    DirCount = Dirs.size();
    return true;
}

}  // namespace MyFileHandling
