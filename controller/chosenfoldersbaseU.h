#pragma once
// The table of contents of a zip archive as a tree of folders, for showing an
// archive level by level like a folder. Folders are found from the members'
// paths, so an archive without directory entries shows its folders too.
// Member names are only ever shown, never used as paths on disk.

#include <QHash>
#include <QList>
#include <QString>

namespace chosenfoldersbaseU {

// A place in the archive: a folder (path inside the archive ending in '/',
// empty for the top; level = its depth) or a member (indexnum = its 1-based
// member number).
struct zipinfo_rec {
    int level = 0;
    int pathnum = -1;   // the folder's row in ZipDetailsList, -1 for the top
    int indexnum = 0;   // member number of a file row; 0 for folders
    QString path;
};

}  // namespace chosenfoldersbaseU

Q_DECLARE_TYPEINFO(chosenfoldersbaseU::zipinfo_rec, Q_RELOCATABLE_TYPE);

namespace chosenfoldersbaseU {

struct TZipRow {
    QString name;         // path inside the archive (folders end in '/')
    zipinfo_rec info;
    bool folder = false;
    qint64 size = 0;      // uncompressed
    qint64 modified = 0;  // milliseconds since 1970 UTC, 0 unknown
};

class TmyUnzip {
public:
    // Reads the archive's directory; false (and an empty tree) when it cannot
    // be read. A damaged directory keeps the rows read before the fault.
    bool BuildZipTree(const QString &archive);
    void Clear();

    // Rows of the files directly in the folder z, and of its direct
    // sub-folders.
    QList<int> FileNumbersAtLevel(const zipinfo_rec &z) const;
    QList<int> FolderNumbersAtLevel(const zipinfo_rec &z) const;

    int GreatestDepth() const { return fDeepest; }
    const QString &ArchiveName() const { return fArchive; }
    QList<TZipRow> ZipDetailsList;

private:
    int folderRow(const QString &path);
    QString fArchive;
    QHash<QString, int> fFolderRows;
    int fDeepest = -1;
};

}  // namespace chosenfoldersbaseU
