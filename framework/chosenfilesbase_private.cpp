/*
 * Keeps the list of chosen files and the folder table it points into. Each entry holds an index
 * into fFolders, and fFolderIndex maps normalised folder text back to that index, so each folder's
 * path is stored once. AddedAFile is where the shown paths add entries: a file name, a folder walk
 * through a TPeruseDir, a plain list or another model. A hash from size, zip entry, folder and
 * name to position is built on demand and marked stale whenever positions change. Sorting,
 * duplicate removal, and the existence and encoding checks work in place and call MyYieldProcess
 * between steps; StopCollecting clears Processing_Files, which the longer loops test.
 */
#include "chosenfilesbase_private.h"

#include "Day_count.h"
#include "File_utils.h"
#include "MyFileHandling.h"
#include "Myfilestreamu.h"
#include "Mykpsmall.h"
#include "UTF8_UNit.h"
#include "file_stuff_errors.h"
#include "Useful_classes.h"
#include "qvcodepages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "qvsavefile.h"
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

namespace chosenfilesbase_private {

using namespace chosenfilesbase_types;
using Mykpsmall::MyYieldProcess;

// Mixes every field of the key, so QSet and QHash of TEntryKey tell apart entries differing in any
// one of them.
size_t qHash(const TEntryKey &key, size_t seed)
{
    return qHashMulti(seed, key.size, key.dateBits, key.zip_entry, key.folder_index, key.short_name);
}

namespace {

// Lookup key with the date bits set to 0, so a file whose date changed is still found by size, zip
// entry, folder and name.
TEntryKey fileKey(const TChosenFile_BaseRec &d)
{
    return {d.size, 0, d.zip_entry, d.folder_index, d.short_name};
}

// The date enters as its raw bit pattern: two entries are duplicates only when their stored dates
// match bit for bit.
TEntryKey duplicateKey(const TChosenFile_BaseRec &d)
{
    return {d.size, std::bit_cast<quint64>(d.date), d.zip_entry, d.folder_index, d.short_name};
}

// Folder paths holding a CR or LF are refused wherever they would enter the folder table.
bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// A rounded percentage, 0 when the count is 0: position 1 of 3 gives 33, position 2 of 3 gives 67.
int percentOf(qint64 i, qint64 count) { return count > 0 ? int(std::lround(double(i) * 100.0 / double(count))) : 0; }

}  // namespace

// ---------------------------------------------------------------- holders

TChosenFileHolder::TChosenFileHolder(const TChosenFile_BaseRec &rec) : data(rec)
{
    // Every holder owns a jumps list even when the record came without one, so SortTheJumps can
    // dereference it.
    if (!data.jumps)
        data.jumps = std::make_shared<Useful_classes::TQVLongintList>();
}

void TChosenFilesList::SortTheJumps()
{
    for (auto &holder : *this) {
        Useful_classes::SortLongints(*holder->data.jumps);
        MyYieldProcess();
    }
}

// ---------------------------------------------------------------- model

TSharedChosenFilesClass::TSharedChosenFilesClass(bool restrictTo3LetterExtensions, TNotifyEvent onSorted,
                                                 TNotifyEvent onError, quint8 tool)
    : RestrictTo3LetterExtensions(restrictTo3LetterExtensions), fOnSorted(std::move(onSorted)),
      fErrorEvent(std::move(onError)), fTool(tool)
{
}

TSharedChosenFilesClass::~TSharedChosenFilesClass() { ClearThem(); }

void TSharedChosenFilesClass::ClearThem()
{
    // Notes, entries and both halves of the folder table go together, and the lookup hash is
    // marked stale because every position is gone.
    fNotes.clear();
    fFiles.clear();
    fFolders.clear();
    fFolderIndex.clear();
    invalidateIndex();
}

QString TSharedChosenFilesClass::NormalisedFolder(const QString &path)
{
    if (path.isEmpty())
        return path;
    // cleanPath folds ".", ".." and doubled separators; the loop strips any trailing separator
    // left but keeps a lone "/": "a//b/./" becomes "a/b".
    QString folder = QDir::cleanPath(path);
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

int TSharedChosenFilesClass::FolderIndex(const QString &path) const
{
    // A read-only lookup: an unknown folder gives -1 and, unlike in GetFolderInfo, is not added.
    return fFolderIndex.value(NormalisedFolder(path), -1);
}

TChosenDirRec TSharedChosenFilesClass::GetFolderInfo(const QString &path)
{
    const QString folder = NormalisedFolder(path);
    TChosenDirRec result;
    result.index = fFolderIndex.value(folder, -1);
    // A new folder is appended, so its index is its position in fFolders and fFolderIndex maps the
    // same text to it; brand_new tells the caller that this call added it.
    if (result.index < 0) {
        result.brand_new = true;
        result.index = int(fFolders.size());
        fFolders.append(folder);
        fFolderIndex.insert(folder, result.index);
    }
    return result;
}

QString TSharedChosenFilesClass::FolderName(qint64 index) const
{
    // An index outside the table, including the -1 of an unknown folder, gives an empty name.
    return index >= 0 && index < fFolders.size() ? fFolders.at(index) : QString();
}

QString TSharedChosenFilesClass::FullFilename(qint64 index) const
{
    if (index < 0 || index >= FileCount())
        return {};
    const TChosenFile_BaseRec &d = fFiles[size_t(index)]->data;
    // For a zip member this is the archive's path, because short_name holds the archive's name.
    return File_utils::IncludeTrailingPathDelimiter(FolderName(d.folder_index)) + d.short_name;
}

bool TSharedChosenFilesClass::AddedAFile(TChosenFile_BaseRec D, const QString &aPath)
{
    MyYieldProcess();
    const qsizetype dot = D.short_name.lastIndexOf(u'.');
    // Only an extension of more than three letters after the dot gets here: "report.docx" does,
    // "a.txt" does not.
    if (dot >= 0 && D.short_name.size() - dot > 4) {
        const QString extension = D.short_name.mid(dot).toLower();
        // Under the restriction such a name is kept only when its lower-cased extension occurs
        // within ".html.qvencrypted", as ".html" and ".qvencrypted" do; encrypted is then true
        // exactly for ".qvencrypted", and shorter extensions keep the flag they came with.
        if (RestrictTo3LetterExtensions && !QStringLiteral(".html.qvencrypted").contains(extension))
            return false;
        D.encrypted = extension == u".qvencrypted";
    }
    // A negative folder_index means the folder is taken from aPath, looked up or registered; an
    // index already given must name an existing folder, or the entry is dropped.
    if (D.folder_index < 0) {
        if (hasLineBreak(aPath)) {
            if (OnRefusedFolder)
                OnRefusedFolder(aPath);
            return false;
        }
        D.folder_index = GetFolderInfo(aPath).index;
    } else if (D.folder_index >= fFolders.size()) {
        return false;
    }
    fFiles.push_back(std::make_unique<TChosenFileHolder>(D));
    // A stale hash is left for FileIndex to rebuild; a valid one is kept in step by adding the new
    // position.
    if (fIndexValid)
        fFileIndex.insert(fileKey(fFiles.back()->data), FileCount() - 1);
    fExtraStats.data.total_bytes += D.size;
    return true;
}

bool TSharedChosenFilesClass::AddAFile(const QString &fullName)
{
    MyYieldProcess();
    const QFileInfo info(fullName);
    TChosenFile_BaseRec D;
    D.size = File_utils::FileSize(fullName);
    // A size of 0 or less, which includes empty files, is refused.
    if (D.size <= 0)
        return false;
    D.date = Day_count::FileAgeAsDayCount(fullName);
    D.short_name = info.fileName();
    return AddedAFile(D, info.absolutePath());
}

qint64 TSharedChosenFilesClass::FileIndex(qint64 size, const QString &path, const QString &shortName,
                                          qint32 zipEntry) const
{
    const int folder = FolderIndex(path);
    // An unknown folder means no entry can match, so the hash is not even built.
    if (folder < 0)
        return -1;
    if (!fIndexValid) {
        fFileIndex.clear();
        fFileIndex.reserve(FileCount());
        // Built from the end backwards, so among entries with equal keys the lowest position is
        // the one stored.
        for (qint64 i = FileCount() - 1; i >= 0; --i)
            fFileIndex.insert(fileKey(fFiles[size_t(i)]->data), i);
        fIndexValid = true;
    }
    return fFileIndex.value({size, 0, zipEntry, folder, shortName}, -1);
}

bool TSharedChosenFilesClass::AddIfNotInAlready(const TChosenFile_BaseRec &D, const QString &aPath)
{
    // The folder comes from the record's index when it has one, else from aPath; a path never seen
    // gives -1 in FileIndex, so the file is added.
    const QString folder = D.folder_index >= 0 ? FolderName(D.folder_index) : aPath;
    if (FileIndex(D.size, folder, D.short_name, D.zip_entry) >= 0)
        return false;
    return AddedAFile(D, aPath);
}

void TSharedChosenFilesClass::addFolderFiles(const QString &folderName)
{
    const QString folder = NormalisedFolder(folderName);
    // tempfoldername and tempfolderPos hold the folder being read for the rest of the call.
    tempfoldername = folder;
    if (hasLineBreak(folder)) {
        if (OnRefusedFolder)
            OnRefusedFolder(folder);
        return;
    }
    const TChosenDirRec info = GetFolderInfo(folder);
    tempfolderPos = info.index;
    // A folder already in the table may bring back entries that are already there, so a duplicate
    // check is requested for the end of AddedFolderContents.
    if (!info.brand_new)
        check_duplicates_needed = true;
    if (OnFolder)
        OnFolder(folder);
    // The archive count taken before the read lets the difference afterwards be added to
    // zips_added.
    const qint64 zipsBefore = peruse->ZipsExamined();
    const QList<Perusedir::TMySearchRec> found = peruse->ReadFolder(folder);
    for (const Perusedir::TMySearchRec &rec : found) {
        // Once GoOn turns false the loop ends between entries; entries added so far stay.
        if (!peruse->GoOn())
            break;
        TChosenFile_BaseRec D;
        D.folder_index = tempfolderPos;
        D.zip_entry = rec.ZipEntry;
        D.date = Day_count::FileTimeToDayCount(rec.Time);
        D.size = rec.Size;
        // A zip member is member zip_entry of the archive folder/short_name.
        D.short_name = rec.ZipEntry > 0 ? QFileInfo(rec.ZipFileName).fileName() : rec.Name;
        // The folder index is already set, so the empty path is never looked at; AddedAFile can
        // still refuse the name by its extension.
        AddedAFile(D, QString());
    }
    fExtraStats.data.zips_added += qint32(peruse->ZipsExamined() - zipsBefore);
    MyYieldProcess();
}

qint64 TSharedChosenFilesClass::AddedFolderContents(const QString &aPath, const QString &AMask,
                                                    bool WithSubDirs, bool WithinZips)
{
    const qint64 before = FileCount();
    // Reset here; addFolderFiles sets it when it meets a folder already known.
    check_duplicates_needed = false;
    Perusedir::TPeruseDir reader(AMask, QStringLiteral("*.*"), AMask, QString(), QString(), WithinZips,
                                 false, false, false);
    reader.OnZipReading = [this](const QString &, qint64 member, qint64 members) {
        if (OnZipRead)
            OnZipRead(member, members);
    };
    // Each subfolder found by WalkSubFolders goes through the same addFolderFiles, with the same
    // duplicate bookkeeping.
    reader.OnFoundDir = [this](const QString &dir) { addFolderFiles(dir); };
    // peruse points at this local reader only while the walk runs; StopCollecting reaches the
    // reader through it.
    peruse = &reader;
    Processing_Files = true;
    // finish clears the pointer before the reader goes out of scope, on success and on an
    // exception alike, and runs any requested duplicate check.
    const auto finish = [&] {
        peruse = nullptr;
        if (check_duplicates_needed)
            CheckDuplicates();
    };
    try {
        addFolderFiles(aPath);
        if (WithSubDirs && reader.GoOn())
            reader.WalkSubFolders(NormalisedFolder(aPath));
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // A net count: entries removed by the duplicate check are already subtracted.
    return FileCount() - before;
}

void TSharedChosenFilesClass::StopCollecting()
{
    Processing_Files = false;
    if (peruse)
        peruse->Stop();
}

void TSharedChosenFilesClass::CheckDuplicates()
{
    const TChosenFileStage previous = CurrentSort;
    QSet<TEntryKey> seen;
    seen.reserve(FileCount());
    TChosenFilesList kept;
    kept.reserve(fFiles.size());
    // Keeps the first entry for each key of size, date bits, zip entry, folder and name; later
    // equal ones are dropped together with their holders.
    for (auto &holder : fFiles) {
        if (!seen.contains(duplicateKey(holder->data))) {
            seen.insert(duplicateKey(holder->data));
            kept.push_back(std::move(holder));
        }
    }
    fFiles.swap(kept);
    invalidateIndex();
    // The list comes back ordered by the keys it had, ascending.
    if (previous[0] != chosen_tamanho)
        DoASort(true);
}

void TSharedChosenFilesClass::RemoveDuplicates()
{
    // Sorts by size ascending and leaves chosen_tamanho as the main key. The filter below keeps
    // the first entry for each size, folder and name, so the copy kept is the one the sort and its
    // second key put earliest.
    CurrentSort[0] = chosen_tamanho;
    DoASort(true);
    QSet<TEntryKey> seen;
    seen.reserve(FileCount());
    TChosenFilesList kept;
    kept.reserve(fFiles.size());
    for (auto &holder : fFiles) {
        TEntryKey key = fileKey(holder->data);
        key.zip_entry = 0;  // the coarser equality: size, folder and name
        if (!seen.contains(key)) {
            seen.insert(key);
            kept.push_back(std::move(holder));
        }
    }
    fFiles.swap(kept);
    invalidateIndex();
}

qint64 TSharedChosenFilesClass::CheckFilesExist()
{
    Processing_Files = true;
    qint64 i = 0;
    // Clearing Processing_Files ends the check; the entries deleted up to then stay deleted.
    while (i < FileCount() && Processing_Files) {
        MyYieldProcess();
        if (OnFilesPercent)
            OnFilesPercent(percentOf(i, FileCount()) + 1);
        const TChosenFile_BaseRec &d = fFiles[size_t(i)]->data;
        // Zip members are never tested. A plain file missing on disk is deleted and i stays put,
        // because the next entry has moved into its place.
        if (d.zip_entry == 0 && !File_utils::DriveAndFileExist(FullFilename(i)))
            Delete(i);
        else
            ++i;
    }
    return FileCount();
}

void TSharedChosenFilesClass::CheckForUnicode(bool &mixed_formats, bool &someUTF8)
{
    mixed_formats = false;
    someUTF8 = false;
    Processing_Files = true;
    Wdef::TFileContentsSet previous = 0;
    bool examinedOne = false;
    for (qint64 i = 0; i < FileCount() && Processing_Files; ++i) {
        MyYieldProcess();
        if (OnFilesPercent)
            OnFilesPercent(percentOf(i, FileCount()));
        const QString name = FullFilename(i);
        // Files missing on disk, and those whose examination throws EFileStuffError, keep their
        // old kinds and take no part in the comparison.
        if (!File_utils::DriveAndFileExist(name))
            continue;
        Wdef::TFileContentsSet kinds = 0;
        try {
            kinds = MyFileHandling::FileContentsType(name, true);
        } catch (const EFileStuffError &) {
            continue;  // vanished or unreadable meanwhile
        }
        fFiles[size_t(i)]->data.kinds = kinds;
        // Each examined file is compared with the one examined before it: kinds A, A, B set
        // mixed_formats at the third.
        if (examinedOne && kinds != previous)
            mixed_formats = true;
        if (kinds & MyFileHandling::fcUTF8)
            someUTF8 = true;
        previous = kinds;
        examinedOne = true;
    }
    // 100 is reported only when the loop was not stopped.
    if (Processing_Files && OnFilesPercent)
        OnFilesPercent(100);
}

void TSharedChosenFilesClass::ConvertUTF8sToUnicode(QStringList *failed)
{
    Processing_Files = true;
    for (qint64 i = 0; i < FileCount() && Processing_Files; ++i) {
        TChosenFile_BaseRec &d = fFiles[size_t(i)]->data;
        // Only entries whose kinds are exactly fcUTF8 or exactly fcAnsi are rewritten; any other
        // value, combinations included, is left alone.
        if (d.kinds != MyFileHandling::fcUTF8 && d.kinds != MyFileHandling::fcAnsi)
            continue;
        MyYieldProcess();
        if (OnFilesPercent)
            OnFilesPercent(percentOf(i, FileCount()));
        const QString name = FullFilename(i);
        QFile in(name);
        // Zip members are skipped, as are files that cannot be opened; neither is listed in
        // failed.
        if (d.zip_entry != 0 || !in.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = in.readAll();
        in.close();
        // A UTF-8 signature's three bytes are dropped before decoding.
        if (UTF8_UNit::IsUTF8SignatureA(bytes))
            bytes.remove(0, 3);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(bytes);
        // Bytes that are not valid UTF-8 are decoded again, whole, through qvcodepages::ToUnicode.
        if (utf8.hasError())
            text = qvcodepages::ToUnicode(bytes);
        // Through a temporary file renamed over the text: a failure leaves
        // the original as it was.
        qvplatform::TSaveFile out(name);
        QByteArray wide("\xFF\xFE", 2);
        wide += qvcodepages::FromUnicode(text, qvcodepages::CP_UTF16LE);
        // Only a completed commit marks the entry fcUTF16LE; a failed write leaves kinds as it was
        // and, when failed is given, adds the file's name to it.
        if (out.open(QIODevice::WriteOnly) && out.write(wide) == wide.size() && out.commit()) {
            d.kinds = MyFileHandling::fcUTF16LE;
        } else if (failed) {
            *failed << name;
        }
    }
}

void TSharedChosenFilesClass::CopyFrom(const TSharedChosenFilesClass &Another)
{
    for (qint64 i = 0; i < Another.FileCount(); ++i) {
        // Each record is copied by value, with its folder turned back into a name so that
        // AddedAFile registers it in this model's own table. The jumps are dropped, so the holder
        // gets an empty list, and no duplicate check is made.
        TChosenFile_BaseRec D = Another.fFiles[size_t(i)]->data;
        const QString folder = Another.FolderName(D.folder_index);
        D.folder_index = -1;
        D.jumps.reset();
        AddedAFile(D, folder);
    }
}

void TSharedChosenFilesClass::Delete(qint64 index)
{
    if (index < 0 || index >= FileCount())
        return;
    fFiles.erase(fFiles.begin() + index);
    // Later entries move down one place, so the lookup hash is marked stale.
    invalidateIndex();
}

TChosenFileDetailsFullRec TSharedChosenFilesClass::GetFullFileDetails(qint64 index)
{
    TChosenFileDetailsFullRec result;
    // An out-of-range index gives a record with folder_index and words set to 0, and fires the
    // error event with this model.
    if (index < 0 || index >= FileCount()) {
        result.folder_index = 0;
        result.words = 0;
        if (fErrorEvent)
            fErrorEvent(this);
        return result;
    }
    static_cast<TChosenFile_BaseRec &>(result) = fFiles[size_t(index)]->data;
    const qint32 folder = result.folder_index;
    if (folder >= 0 && folder < fFolders.size()) {
        result.folder = fFolders.at(folder);
        // Both flags compare the entry with its neighbours in the current order, so they mark
        // folder runs only when equal folders sit together; with a folder index outside the table,
        // both keep their earlier values.
        starting_a_folder = index == 0 || fFiles[size_t(index - 1)]->data.folder_index != folder;
        finishing_a_folder = index == FileCount() - 1 || fFiles[size_t(index + 1)]->data.folder_index != folder;
    }
    return result;
}

QString TSharedChosenFilesClass::TempFilewithZipOpened(qint64 index, QString *error) const
{
    // A plain file gives an empty name; a member is extracted through OpenedAZipFileToTempDir with
    // kZipMemberCap, and the path it fills in is returned.
    if (ZipEntryOf(index) <= 0)
        return {};
    QString temp;
    Myfilestreamu::OpenedAZipFileToTempDir(FullFilename(index), ZipEntryOf(index), temp,
                                           Myfilestreamu::kZipMemberCap, error);
    return temp;
}

qint32 TSharedChosenFilesClass::ZipEntryOf(qint64 i) const
{
    // Out-of-range indices read as 0; SetKindsOf ignores them.
    return i >= 0 && i < FileCount() ? fFiles[size_t(i)]->data.zip_entry : 0;
}

Wdef::TFileContentsSet TSharedChosenFilesClass::KindsOf(qint64 i) const
{
    return i >= 0 && i < FileCount() ? fFiles[size_t(i)]->data.kinds : 0;
}

void TSharedChosenFilesClass::SetKindsOf(qint64 i, Wdef::TFileContentsSet kinds)
{
    if (i >= 0 && i < FileCount())
        fFiles[size_t(i)]->data.kinds = kinds;
}

// ---------------------------------------------------------------- sorting

int TSharedChosenFilesClass::compare(const TChosenFile_BaseRec &a, const TChosenFile_BaseRec &b,
                                     TChosenFileSort_type key) const
{
    using Useful_classes::CompareInt64s;
    switch (key) {
    // Folders compare by index, that is, by the order in which they entered the table, not by
    // their text.
    case chosen_caminho: return CompareInt64s(a.folder_index, b.folder_index);
    case chosen_nome_arquivo: {
        // Case-insensitive comparison, cut down to -1, 0 or 1 as the other keys give.
        const int c = a.short_name.compare(b.short_name, Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case chosen_tamanho: return CompareInt64s(a.size, b.size);
    case chosen_palavras: return CompareInt64s(a.words, b.words);
    case chosen_tipo_de_arquivo: return MyFileHandling::FileContentsComparison(a.kinds, b.kinds);
    // chosen_randomico shares the wanted comparison; as the main key, DoASort shuffles instead of
    // comparing.
    case chosen_randomico:
    case chosen_whether_unwanted: return CompareInt64s(a.wanted, b.wanted);
    }
    return 0;
}

void TSharedChosenFilesClass::sortRange(qint64 from, qint64 to, TChosenFileSort_type key, bool ascending)
{
    auto first = fFiles.begin() + from, last = fFiles.begin() + to;
    if (key == chosen_nome_arquivo) {
        // Names are folded once, not at every comparison.
        std::vector<std::pair<QString, std::unique_ptr<TChosenFileHolder>>> folded;
        folded.reserve(size_t(to - from));
        // The folded names are ordered by QString's operator<, code unit by code unit, and
        // stable_sort keeps the earlier order among equal names.
        for (auto it = first; it != last; ++it)
            folded.emplace_back((*it)->data.short_name.toCaseFolded(), std::move(*it));
        std::stable_sort(folded.begin(), folded.end(), [ascending](const auto &x, const auto &y) {
            return ascending ? x.first < y.first : y.first < x.first;
        });
        // The holders move back into the same range, now in sorted order.
        for (auto &[name, holder] : folded)
            *first++ = std::move(holder);
        return;
    }
    std::stable_sort(first, last, [&](const auto &x, const auto &y) {
        const int c = compare(x->data, y->data, key);
        // Descending flips the test rather than reversing the result, so equal entries keep their
        // order either way.
        return ascending ? c < 0 : c > 0;
    });
}

void TSharedChosenFilesClass::shuffle()
{
    // Seeded from random_device on each call.
    std::mt19937_64 random(std::random_device{}());
    for (qint64 i = 0; i < FileCount(); ++i) {
        MyYieldProcess();
        // Each position i is swapped with a position drawn from the whole list, i itself included.
        const qint64 other = qint64(random() % quint64(FileCount()));
        if (other != i)
            std::swap(fFiles[size_t(i)], fFiles[size_t(other)]);
    }
}

void TSharedChosenFilesClass::DoASort(bool main_sort_ascending)
{
    // Sorting stays true for the length of the sort; SortsAscending and SortsWanted are reset on
    // every call, whatever they held before.
    Sorting = true;
    SortsAscending = {main_sort_ascending, true, true};
    SortsWanted = {true, true, false};
    // With fewer than two entries nothing moves and the hash stays valid, but fOnSorted is still
    // called.
    if (FileCount() >= 2) {
        if (CurrentSort[0] == chosen_randomico) {
            shuffle();
        } else {
            sortRange(0, FileCount(), CurrentSort[0], main_sort_ascending);
            // Runs equal on the main key are ordered by the second, ascending.
            qint64 start = 0;
            // With sizes 10, 10, 20 under chosen_tamanho, positions 0 and 1 form a run and are
            // sorted by CurrentSort[1]; the lone 20 is left.
            while (start < FileCount()) {
                MyYieldProcess();
                qint64 end = start + 1;
                while (end < FileCount() &&
                       compare(fFiles[size_t(start)]->data, fFiles[size_t(end)]->data, CurrentSort[0]) == 0)
                    ++end;
                if (end - start >= 2)
                    sortRange(start, end, CurrentSort[1], true);
                start = end;
            }
        }
        // Positions have changed, so the lookup hash is marked stale.
        invalidateIndex();
    }
    Sorting = false;
    if (fOnSorted)
        fOnSorted(this);
}

}  // namespace chosenfilesbase_private
