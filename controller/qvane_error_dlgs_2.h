#pragma once
// Message dialogs of the controller: the newer-version question and the
// questions and warnings of the list and file-type settings.

#include <QString>
#include <QStringList>

namespace qvane_error_dlgs_2 {

// True when the user wants the newer version.
bool AskAboutNewerVersion(const QString &newVersion, const QString &runningVersion);
// Warns that a continuous stop list is slow; true when the user goes on.
// False at once while the warning is already open, and when the user asked
// not to be told again.
bool WarnContinuousStopListSlow();
// Whether the user asked not to be warned about slow stop lists again.
bool StopListSlowSilenced();
void SetStopListSlowSilenced(bool silenced);
bool ZScoreNotForDatabase();
bool FailedToAlterRegistry();
// Tell which file types are now opened (no longer opened) by the suite,
// once the associations are written: OK and Help only, nothing to cancel.
bool ConfirmRegisterFileTypes(const QString &list);
bool ConfirmUnregisterFileTypes(const QString &list);

// The pointer file names a user folder that is not there: Yes uses the
// default folder for this session, No uses it from now on, Cancel stops
// (Mykpsmall::mrYes, mrNo, mrCancel).
int ChosenUserFolderMissing(const QString &folder, const QString &pointerFile,
                            const QString &defaultFolder);

// Files marked for automatic loading that could not be loaded, one line
// each ("<file>: <reason>"), in one warning; the start goes on.
void AutoloadFailures(const QStringList &lines);

// Settings of the file that the shared state cannot hold, one line each
// ("[section] key: at most n characters"), in one warning.
void SettingsTooLong(const QString &settingsFile, const QStringList &lines);

}  // namespace qvane_error_dlgs_2
