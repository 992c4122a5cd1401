#pragma once
// The rows of the chooser's left-hand list: one folder, or one level of an
// opened zip archive. The list keeps everything a row shows, so the view can
// ask for rows on demand after one read of the folder.
//
// Kinds of file are decided by extension and content: word-processor
// documents (.doc, .docx, .rtf), PDF files and zip archives. Type names come from the MIME database, once per
// extension.

#include "chosenfoldersbaseU.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace allfiles_in_folderU {

using chosenfoldersbaseU::zipinfo_rec;

enum TFileItemType : std::uint8_t {
    tf_ordinary_file = 0,
    tf_folder = 1,
    tf_zip_file = 2,
    tf_folder_in_zip = 3,
    tf_file_in_zip = 4,
    tf_zip_in_zip = 5,
    tf_special_folder = 6,
};

enum win_filesort_type : std::uint8_t {
    win_sort_nome = 0,
    win_sort_tamanho = 1,
    win_sort_tipo = 2,
    win_sort_date = 3,
    win_sort_atributos = 4,
};

// Attribute bits of a row, as the list shows them.
enum : int { fa_readonly = 0x01, fa_hidden = 0x02, fa_folder = 0x10, fa_archive = 0x20 };

struct TFileItem {
    bool Encrypted = false;  // extension ".QVencrypted"
    bool PDFDoc = false;
    bool WordDoc = false;
    QString Shortname;
    QString TypeName;
    zipinfo_rec ZipRec;
    TFileItemType ItemType = tf_ordinary_file;
    int ImageIndex = -1;
    int Attributes = 0;
    qint64 Size = 0;
    qint64 ModDate = 0;  // last write, milliseconds since 1970 UTC; 0 unknown
};

}  // namespace allfiles_in_folderU

Q_DECLARE_TYPEINFO(allfiles_in_folderU::TFileItem, Q_RELOCATABLE_TYPE);

namespace allfiles_in_folderU {

// Rows: each a full name (the file's path; for zip rows the archive's path,
// '/' and the path inside it) and its item.
class TFileWideStringList {
public:
    void Clear();
    void Append(const QString &name, const TFileItem &item);
    qsizetype Count() const { return fNames.size(); }
    const QString &Strings(qsizetype i) const { return fNames.at(i); }
    qsizetype IndexOf(const QString &name) const { return fNames.indexOf(name); }
    // A copy of row i's item; an empty item out of range.
    TFileItem GetFileItem(qsizetype i) const;
    const TFileItem &Item(qsizetype i) const { return fItems.at(i); }
    // Folders first (by name, always ascending), then by the key.
    void ReSort(win_filesort_type how, bool descending);
    // Exchanges two rows (random order of the file rows).
    void Exchange(qsizetype a, qsizetype b);
    int folders = 0;

private:
    QStringList fNames;
    QList<TFileItem> fItems;
};

// Enumeration flags of ListFolder.
enum : int { lf_files = 1, lf_folders = 2, lf_hidden = 4 };

// Fills the list with the folder's rows: folders (never filtered by the
// mask) and the files matching the mask text ("*.txt;*.htm", "*.*" for
// all), sorted. A folder that cannot be read gives an empty list.
void ListFolder(const QString &folder, const QString &maskText, int flags, TFileWideStringList &list,
                bool descending, win_filesort_type sortKey, bool parsingNames = true);
// Fills the list with one level of an opened archive.
void ListZipLevel(const zipinfo_rec &z, const chosenfoldersbaseU::TmyUnzip &unzip, TFileWideStringList &list);
// Sets the kind flags of a file item from its name and, given the file's
// path, confirms them by its first bytes (a ".zip" that is no archive is an
// ordinary file).
void ClassifyFileItem(TFileItem &item, const QString &path = QString());
// -1, 0 or 1.
int CompareFileItems(const TFileItem &a, const TFileItem &b, win_filesort_type how, bool descending);

}  // namespace allfiles_in_folderU
