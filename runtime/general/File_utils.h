#pragma once
// File and folder tests.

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
// Creates the folder and its parents when missing; true when it exists after.
bool ForceDirectories(const QString &folder);

// Paths inside the user folder are stored relative to it, so that a stored
// setting keeps working when the user folder moves. With toStored the
// folder's prefix is taken off a path inside it; without, a relative path is
// put back under the folder. Other paths pass unchanged.
QString UserFolderInFilename(const QString &userFolder, const QString &fileName, bool toStored);
// A file name as the user gave it: a relative name lies in the user folder.
QString TranslatedFilenameFromUserDirFName(const QString &userFolder, const QString &fileName);

// Lines of a text file of unknown encoding, decoded by the suite's one rule
// (qvcodepages::DecodeText: a signature decides, then unsigned UTF-8, else
// the system code page); false when the file cannot be read.
bool LoadTextLines(const QString &fileName, QStringList &lines);
// How SaveTextLines encodes the text.
enum class TTextEncoding { SystemCodePage, Utf8WithSignature };
// Writes lines (CR LF) through a temporary file renamed over the target;
// false, leaving any old file, when that fails. Text that only the suite
// reads back goes in UTF-8 with a signature, so that no name is lost.
bool SaveTextLines(const QString &fileName, const QStringList &lines,
                   TTextEncoding encoding = TTextEncoding::SystemCodePage);

}  // namespace File_utils
