#pragma once
// File and folder tests.

#include "qvreadfile.h"

#include <QString>
#include <QStringList>

namespace File_utils {

// True when the file exists (a folder does not count).
bool DriveAndFileExist(const QString &fileName);
// True when the folder exists.
bool DriveAndFolderExist(const QString &folder);
// Size in bytes, -1 when the file cannot be found.
qint64 FileSize(const QString &fileName);
// The folder with one trailing '/'.
QString IncludeTrailingPathDelimiter(const QString &folder);
// Creates the folder and every folder above it that is missing, as the
// umask leaves a new folder (mkdir -p): for the folders the user names that
// may lie anywhere, a team's folder too (an index file's, a log file's, a
// tool's results). A folder that is there is left as it is. True when the
// folder exists after. A folder held for saves (qvplatform::HoldSaveFolder),
// or one in it, is made where the held folder is now: the name it was held
// by is never made again; once the held folder was deleted, false, with why
// it cannot be made in *why.
bool ForceDirectories(const QString &folder, QString *why = nullptr);
// The same, each folder made readable by its owner alone (0700) whatever
// the umask: for the user folder and the folders the suite judges as it
// judges the user folder (the texts and downloads folders), and every
// folder made on the way to them, which that judgment takes in too.
bool ForcePrivateDirectories(const QString &folder, QString *why = nullptr);

// How KeepBackup gives the backup its content.
enum class TBackupBy {
    // The file keeps a second name: only for files that are then replaced by
    // a new file renamed over them (qvplatform::TSaveFile), never written in place.
    Link,
    // A copy, for files that may be written in place.
    Copy,
};
// Keeps the file as it is on disk under backupName. The new backup is made
// under a temporary name beside the file ("<fileName>.XXXXXX", as a stopped
// qvplatform::TSaveFile leaves it) and renamed over the old one, so a program killed at
// any moment leaves the old backup or the new one, never none. A link falls
// back to a copy where links are not to be had. A backup in the user folder
// (qvplatform::InUserFolder) is 0600, as every file saved there (a linked
// file with it). In a folder held for saves
// (qvplatform::HoldSaveFolder) it is made through the folder held, as the
// save is. True when there was nothing to keep; false, with the old backup
// untouched, when it cannot be made.
bool KeepBackup(const QString &fileName, const QString &backupName,
                TBackupBy by = TBackupBy::Link);
// True when name is what a stopped save of a file named stem leaves beside
// it: stem, a dot and six letters of both cases.
bool IsSaveTemporaryOf(const QString &name, const QString &stem);
// Removes from folder what stopped saves left there: the temporaries of the
// files that are there (of only those named in stems, when any are given).
// Returns how many were removed.
int RemoveSaveTemporaries(const QString &folder, const QStringList &stems = {});

// Paths inside the user folder are stored relative to it, so that a stored
// setting keeps working when the user folder moves. With toStored the
// folder's prefix is taken off a path inside it; without, a relative path is
// put back under the folder. Other paths pass unchanged.
QString UserFolderInFilename(const QString &userFolder, const QString &fileName, bool toStored);
// A file name as the user gave it: a relative name lies in the user folder.
QString TranslatedFilenameFromUserDirFName(const QString &userFolder, const QString &fileName);

// The bounded read of the files the suite reads at start, its limits, and
// why a name leads to no file (qvreadfile.h).
using qvplatform::SettingsFileMaxBytes;
using qvplatform::WordListMaxBytes;
using qvplatform::TextLineMaxChars;
using qvplatform::TReadOutcome;
using qvplatform::ReadFileBytes;
using qvplatform::MissingFileReason;
// Text in any encoding the suite reads: UTF-16LE without a mark when
// qvcodepages::IsTextUnicode accepts it, else by qvcodepages::DecodeText
// (a signature decides; UTF-8 without one when its first character beyond
// ASCII is valid UTF-8; else the given 8-bit code page, the system's by
// default).
QString DecodeText(const QByteArray &bytes, int codePage = 0);
// A text file of at most maxBytes, decoded as DecodeText does. Refused as
// well when it holds control characters other than tab, line and page
// breaks (not text), or a line longer than TextLineMaxChars. Linear in the
// file's size.
TReadOutcome ReadTextFile(const QString &fileName, qint64 maxBytes, QString &text,
                          QString *why = nullptr, int codePage = 0);

// Lines of a text file (encodings as DecodeText; a final line break starts
// no line); false when the file cannot be read or is refused by
// ReadTextFile with maxBytes (the reason in *why).
bool LoadTextLines(const QString &fileName, QStringList &lines, QString *why = nullptr,
                   qint64 maxBytes = WordListMaxBytes);
// How SaveTextLines encodes the text.
enum class TTextEncoding { SystemCodePage, Utf8WithSignature };
// Writes lines (CR LF) through a temporary file renamed over the target;
// false, leaving any old file, when that fails (the reason in *why). Text
// that only the suite reads back goes in UTF-8 with a signature, so that no
// name is lost.
bool SaveTextLines(const QString &fileName, const QStringList &lines,
                   TTextEncoding encoding = TTextEncoding::SystemCodePage, QString *why = nullptr);

}  // namespace File_utils
