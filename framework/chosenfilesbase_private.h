#pragma once
// The chosen-texts model: the text files one tool is to work on (plain files
// and zip members) with their folders, notes and a few statistics.
//
// Folders are kept once each, compared exactly (letter case counts) and
// without a trailing delimiter; entries refer to them by index, so deleting
// entries never renumbers folders. Long loops yield through
// Mykpsmall::MyYieldProcess after each file and stop when Processing_Files
// is cleared (StopCollecting). The file form is in chosenfilesbaseU_new.

#include "Perusedir.h"
#include "Wdef.h"
#include "chosenfilesbase_types.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace chosenfilesbase_private {

using chosenfilesbase_types::TChosenFileSort_type;
using chosenfilesbase_types::TChosenFileStage;
using Wdef::TChosenFile_BaseRec;
using Wdef::TChosenFileDetailsFullRec;

// Where a folder stands in the folder list.
struct TChosenDirRec {
    bool brand_new = false;
    int index = -1;
};

// What makes two entries the same file: size, folder, short name and zip
// member, and for duplicates also the date.
struct TEntryKey {
    qint64 size = 0;
    quint64 dateBits = 0;
    qint32 zip_entry = 0;
    qint32 folder_index = 0;
    QString short_name;
    bool operator==(const TEntryKey &o) const = default;
};
size_t qHash(const TEntryKey &key, size_t seed = 0);

// One entry; owns its jumps list.
class TChosenFileHolder {
public:
    // Copies the record; a record without a jumps list gets a new empty one.
    explicit TChosenFileHolder(const TChosenFile_BaseRec &rec);
    TChosenFile_BaseRec data;

    bool SaveToStream(QIODevice &stream) const;
    // Reads a block, the short name and the jumps; false on short data or a
    // block of an older layout (*error says which).
    bool ReadFromStream(QIODevice &stream, QString *error = nullptr);
};

class TChosenFilesList : public std::vector<std::unique_ptr<TChosenFileHolder>> {
public:
    // The pivot while sorting.
    TChosenFile_BaseRec base;
    // Sorts every entry's jumps ascending.
    void SortTheJumps();
    bool SaveToStream(QIODevice &stream) const;
    bool LoadFromStream(QIODevice &stream, QString *error = nullptr);
};

// A list of texts (folders or notes) stored as one UTF-16 text, each line
// followed by CR LF.
class TChosenLinesList : public QStringList {
public:
    bool SaveToStream(QIODevice &stream) const;
    // singleByte: the oldest files (format version 0) held the text as
    // 8-bit characters in the ANSI code page.
    bool ReadFromStream(QIODevice &stream, QString *error = nullptr, bool singleByte = false);
};
class TChosenFoldersList : public TChosenLinesList {};
class TChosenNotesList : public TChosenLinesList {};

class TExtraStats {
public:
    Wdef::TFileInfoExtraStatsRec data;
    bool SaveToStream(QIODevice &stream) const;
    bool LoadFromStream(QIODevice &stream, QString *error = nullptr);
};

using TNotifyEvent = std::function<void(void *sender)>;
// A folder whose name the list cannot hold (a line break in it).
using TRefusedFolderEvent = std::function<void(const QString &folder)>;
using TZipReadEvent = std::function<void(qint64 count, qint64 total)>;

class TSharedChosenFilesClass {
public:
    TSharedChosenFilesClass(bool restrictTo3LetterExtensions, TNotifyEvent onSorted,
                            TNotifyEvent onError, quint8 tool);
    virtual ~TSharedChosenFilesClass();
    TSharedChosenFilesClass(const TSharedChosenFilesClass &) = delete;
    TSharedChosenFilesClass &operator=(const TSharedChosenFilesClass &) = delete;

    // Clears notes, files and folders; statistics and header stay.
    void ClearThem();

    bool AddAFile(const QString &fullName);
    bool AddedAFile(TChosenFile_BaseRec D, const QString &aPath);
    bool AddIfNotInAlready(const TChosenFile_BaseRec &D, const QString &aPath);
    qint64 AddedFolderContents(const QString &aPath, const QString &AMask, bool WithSubDirs,
                               bool WithinZips);
    void CheckDuplicates();
    void RemoveDuplicates();
    qint64 CheckFilesExist();
    void CheckForUnicode(bool &mixed_formats, bool &someUTF8);
    // Single-byte and UTF-8 texts rewritten as UTF-16; a file that cannot be
    // rewritten is left as it was and named in *failed.
    void ConvertUTF8sToUnicode(QStringList *failed = nullptr);
    void CopyFrom(const TSharedChosenFilesClass &Another);
    void Delete(qint64 index);
    void DoASort(bool main_sort_ascending);
    void SetSortTo(const TChosenFileStage &stage) { CurrentSort = stage; }
    // First entry with this size, folder, short name and zip member; -1 when
    // none.
    qint64 FileIndex(qint64 size, const QString &path, const QString &shortName,
                     qint32 zipEntry = 0) const;
    int FolderIndex(const QString &path) const;
    TChosenDirRec GetFolderInfo(const QString &path);
    QString FolderName(qint64 index) const;
    QString FullFilename(qint64 index) const;
    TChosenFileDetailsFullRec GetFullFileDetails(qint64 index);
    // The zip member unpacked into the swap folder; empty for a plain file
    // or when it cannot be unpacked (then *error says why).
    QString TempFilewithZipOpened(qint64 index, QString *error = nullptr) const;
    void StopCollecting();

    // The whole chosen-texts file form (chosenfilesbaseU_new.h). Reading
    // checks every count against the bytes left. A file with another header
    // reads as an empty list; older layouts are converted; a damaged file
    // fails at its first bad part, keeping the entries read before it, with
    // the reason in LastReadError().
    bool ReadFromStream(QIODevice &stream);
    bool SaveToStream(QIODevice &stream);
    // Why the last ReadFromStream failed, or that the file was not ours.
    QString LastReadError() const { return fLastReadError; }

    qint32 ZipEntryOf(qint64 i) const;
    Wdef::TFileContentsSet KindsOf(qint64 i) const;
    void SetKindsOf(qint64 i, Wdef::TFileContentsSet kinds);

    // Folder names as the list keeps them: no trailing delimiter.
    static QString NormalisedFolder(const QString &path);

    // Properties.
    TChosenFileSort_type MainSort() const { return CurrentSort[0]; }
    qint64 FileCount() const { return qint64(fFiles.size()); }
    qint64 FolderCount() const { return fFolders.size(); }
    const TChosenFilesList &Files() const { return fFiles; }
    TChosenFilesList &Files() { return fFiles; }
    const TChosenFoldersList &Folders() const { return fFolders; }
    TChosenNotesList &Notes() { return fNotes; }
    const TChosenNotesList &Notes() const { return fNotes; }
    quint8 Tool() const { return fTool; }
    qint64 TotalBytes() const { return fExtraStats.data.total_bytes; }
    void SetTotalBytes(qint64 v) { fExtraStats.data.total_bytes = v; }
    qint32 ZipsAdded() const { return fExtraStats.data.zips_added; }
    void SetZipsAdded(qint32 v) { fExtraStats.data.zips_added = v; }
    bool ThoroughCheckOfFileType() const { return fthorough_check; }
    void SetThoroughCheckOfFileType(bool v) { fthorough_check = v; }

    Perusedir::TFoundDirEvent OnFolder;
    TZipReadEvent OnZipRead;
    Perusedir::TAllFilesProgressEvent OnFilesPercent;
    TRefusedFolderEvent OnRefusedFolder;

    int version = 1;
    Wdef::TCheckSignature fCheck;
    TChosenFileStage CurrentSort{chosenfilesbase_types::chosen_caminho,
                                 chosenfilesbase_types::chosen_nome_arquivo,
                                 chosenfilesbase_types::chosen_tamanho};
    std::array<bool, 3> SortsAscending{true, true, true};
    Wdef::TSortWantedType SortsWanted{true, true, false};
    bool RestrictTo3LetterExtensions = false;
    bool Processing_Files = false;
    bool Sorting = false;
    bool starting_a_folder = false;
    bool finishing_a_folder = false;

protected:
    TChosenFilesList fFiles;
    TChosenNotesList fNotes;
    TChosenFoldersList fFolders;
    TExtraStats fExtraStats;
    TNotifyEvent fOnSorted, fErrorEvent;
    QString fLastReadError;

    bool fail(const QString &why);

private:
    void addFolderFiles(const QString &folder);
    int compare(const TChosenFile_BaseRec &a, const TChosenFile_BaseRec &b,
                TChosenFileSort_type key) const;
    void shuffle();
    void sortRange(qint64 from, qint64 to, TChosenFileSort_type key, bool ascending);
    void invalidateIndex() { fIndexValid = false; }

    Perusedir::TPeruseDir *peruse = nullptr;
    QHash<QString, int> fFolderIndex;
    // Lookup of FileIndex, rebuilt after anything but an append.
    mutable QHash<TEntryKey, qint64> fFileIndex;
    mutable bool fIndexValid = false;
    bool fthorough_check = false;
    bool check_duplicates_needed = false;
    QString tempfoldername;
    int tempfolderPos = -1;
    quint8 fTool;
};

}  // namespace chosenfilesbase_private
