#pragma once
// The chosen-texts file: the file form of a chosen-texts model, the plain
// list of file names that may stand in its place, the exchange file through
// which the controller hands a list to a tool, and the printed form.
//
// Layout (little-endian, parts without gaps): a 57-byte header (signature of
// the controller, header size 57, version, the short string
// "CHOSEN_TEXTS_Dec_2007" at 16), 40 bytes of statistics (total bytes Int64,
// zips added Int32, format version Int32 >= 2), the entries (Int32 count;
// each a 64-byte block, the short name as a wide string, the jumps as a
// long-int list), then the folders and the notes, each as one UTF-16 text
// of CR LF-ended lines preceded by its Int32 length in code units. In the
// block the folder index is stored as -(index)-1.

#include "chosenfilesbase_private.h"

#include <QFont>
#include <QHash>
#include <QPagedPaintDevice>
#include <QString>

namespace chosenfilesbaseU_new {

using chosenfilesbase_private::TSharedChosenFilesClass;

enum TVLFileReadMode { tvl_failed = 0, tvl_dat = 1, tvl_txt = 2 };

class TQVFileDetails : public TSharedChosenFilesClass {
public:
    TQVFileDetails(bool ARestrictTo3LetterExtensions, quint8 ATool,
                   chosenfilesbase_private::TNotifyEvent AOnSorted = {},
                   chosenfilesbase_private::TNotifyEvent AOnError = {});

    // Clears the model, then reads a ".txt" name as a plain list and any
    // other as a chosen-texts file. A file with another header gives tvl_dat
    // and an empty list; a damaged one tvl_failed, the entries read before
    // the damage, and the reason in LastReadError().
    TVLFileReadMode ReadFromFile(const QString &fileName);
    TVLFileReadMode ReadFromPlainTextFile(const QString &fileName);
    // Written through a temporary file renamed over the target: a failure
    // leaves any old file as it was.
    bool WriteToFile(const QString &fileName);
    // Full names, one per line, UTF-16 little-endian with byte-order mark.
    bool WriteToFileAsPlainText(const QString &fileName);

    // A zip member's name, the archive's and its own path inside it
    // ("bundle.zip: docs/a.txt"; the full form starts with the archive's
    // folder); a plain file's as it is. What the chosen list shows, prints
    // and writes as text, so that members of one archive can be told apart.
    QString ShownName(qint64 index) const;
    QString ShownFullName(qint64 index) const;

    // The tool's exchange file in the swap folder.
    QString TempFilename() const;
    bool SavedToTempFile();
    bool LoadedFromTempFile();

    // Prints the list on the device (a printer or a PDF writer).
    void Print(const QFont &AFont, quint8 ATool, QPagedPaintDevice &device) const;

    static QString KindAsString(Wdef::TFileContentsSet kinds);
    static QString SizeAsString(qint64 size);
    static QString WordsAsString(qint32 words);
    static QString WantedAsString(Wdef::TFileWantedType wanted);

private:
    QString withMember(qint64 index, const QString &archiveName) const;
    // Member paths read from the archives, by archive and member number.
    mutable QHash<QString, QString> fMemberNames;
};

// The recent-texts file of a tool in the user folder.
QString RecentTextsFilename(quint8 tool, const QString &userFolder);

}  // namespace chosenfilesbaseU_new
