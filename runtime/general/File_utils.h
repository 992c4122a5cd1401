#pragma once
// File and folder tests.

#include <QString>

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

}  // namespace File_utils
