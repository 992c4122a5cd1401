#pragma once
// Where the user read-write folder is: the default folder "qvane5" in the
// user's documents folder, or the folder the user chose, recorded in the
// pointer file "settings_folder.txt" (ini format, section "Settings", key
// "folder") in the default folder.

#include "qvane_minimal.h"

#include <QString>

namespace user_folder_utils {

// The documents folder + "/qvane5" (no trailing delimiter). Throws
// std::runtime_error("Couldn't find My Documents folder location.") when the
// documents folder is unknown, and one naming the home folder when its name
// ($HOME as the system gives it) is not valid UTF-8, so that the folder Qt
// names would be another one beside it.
QString DefaultUserFolder();
// DefaultUserFolder() + "/settings_folder.txt".
QString SettingsFolderFileName();
// The "folder" value of the pointer file; empty when the file or the value
// is missing, the file cannot be read (File_utils::ReadFileBytes with
// SettingsFileMaxBytes), or another user could have written it or put it
// there (qvane_minimal::TrustedDefaultUserFolder,
// qvplatform::IsPrivateUserFile).
QString ReadChosenUserFolder();

// Whether a folder may be the user folder: qvane_minimal::IsUsableUserFolder.
using qvane_minimal::IsUsableUserFolder;

// The start-up choice of the user folder. The default folder is judged
// before the pointer file in it is read: when another user can reach into
// it (qvane_minimal::TrustedDefaultUserFolder), the start ends as below,
// and a pointer file another user may have written or put there
// (qvplatform::IsPrivateUserFile) is named with the reason and left as it
// is, and the default folder serves this session. Then the pointer file's
// folder when it names an existing folder. Without a pointer file (or folder in it), the
// default folder, which is recorded in the pointer file
// (WriteSettingsFolderFile) and filled from the data folder
// (CopySettingsFiles). When the pointer file names a folder that is not
// there, the user is asked: Yes uses the default folder for this session and
// keeps the pointer file, No records the default folder in it, Cancel
// answers empty (the controller stops); the default folder is then filled
// only when it holds no settings file, so nothing of the user's in it is
// replaced. A pointer file that cannot be read (too large, a folder, no
// permission) is named in a warning, left as it is, and the default folder
// serves this session. So does a pointer file that names no folder (empty,
// random bytes, another encoding), named with its fault and left as it is,
// a pointer file that is a link to nothing, named as such and left as it is,
// and a chosen folder that cannot be used (IsUsableUserFolder), named with
// the reason. The default folder is judged like any other whenever it
// serves (its own permissions are closed to others first, when they are
// open); the user's own files in the folder that serves are closed to
// others (qvane_minimal::CloseUserFilesToOthers); when it cannot be used,
// nothing is made or recorded in it and std::runtime_error names it, the
// reason and what made it needed: the controller stops. The result is also published with SetUserReadWriteDir.
QString EstablishUserFolder();

// The settings file missing from the user folder at start: the default
// folder serves, when it can be used, and is filled with the installable
// settings (when it stands in for a chosen folder, only when it holds no
// settings file, so that the user's own settings there are neither asked
// about nor replaced at every start); otherwise they are copied into
// userFolder, which passed the start's check. Returns the folder that
// serves.
QString FillForMissingSettings(const QString &userFolder);

// The settings file at start: there, missing (the installable settings are
// copied in), or a link to nothing, which is named in a warning and left
// alone: nothing is copied, replaced or asked about in its folder.
enum class TSettingsFileState { Present, Missing, Broken };
TSettingsFileState CheckSettingsFile(const QString &fileName);
// The settings ini in folder.
QString SettingsIniFileIn(const QString &folder);

}  // namespace user_folder_utils
