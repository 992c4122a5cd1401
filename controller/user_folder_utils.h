#pragma once
// Where the user read-write folder is: the default folder "qvane5" in the
// user's documents folder, or the folder the user chose, recorded in the
// pointer file "settings_folder.txt" (ini format, section "Settings", key
// "folder") in the default folder.

#include <QString>

namespace user_folder_utils {

// The documents folder + "/qvane5" (no trailing delimiter). Throws
// std::runtime_error("Couldn't find My Documents folder location.") when the
// documents folder is unknown.
QString DefaultUserFolder();
// DefaultUserFolder() + "/settings_folder.txt".
QString SettingsFolderFileName();
// The "folder" value of the pointer file; empty when the file or the value
// is missing.
QString ReadChosenUserFolder();

// The start-up choice of the user folder: the pointer file's folder when it
// names an existing folder; otherwise the default folder, which is recorded
// in the pointer file (WriteSettingsFolderFile) and filled from the data
// folder (CopySettingsFiles). The result is also published with
// SetUserReadWriteDir.
QString EstablishUserFolder();

}  // namespace user_folder_utils
