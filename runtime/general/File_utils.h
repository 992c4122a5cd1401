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

// Lines of a text file in the system code page (a byte-order mark or the
// UTF-8 signature is honoured); false when the file cannot be read.
bool LoadTextLines(const QString &fileName, QStringList &lines);
// Writes lines (CR LF) in the system code page through a temporary file
// renamed over the target; false, leaving any old file, when that fails.
bool SaveTextLines(const QString &fileName, const QStringList &lines);

}  // namespace File_utils
