#pragma once
// The suite's standard message dialogs, by name. Each shows a modal box
// (Mykpsmall::MyPMsgDlg, plain text) and returns the button pressed where
// there is a choice. Captions and texts come in the interface language. A
// box given the window it is about (about) is centred over that window,
// else over the program's active window.

#include <QString>
#include <QStringList>

class QWidget;

namespace Qvane_error_dlgs {

// The caption of the suite's message boxes, in the interface language.
QString Caption();

void FailedToCreateFileOrFolder(const QString &name);
void FailedToSave(const QString &fileName);
// The same with the reason (the system's words for it).
void FailedToSave(const QString &fileName, const QString &why);
void FailedToRead(const QString &fileName, QWidget *about = nullptr);
void FailedToFind(const QString &name, QWidget *about = nullptr);
// A file that is there could not be used (why: "it is a folder, not a
// file", ...); instead says what happens in its place.
void CannotUseFile(const QString &fileName, const QString &why, const QString &instead);
// A file that could not be read is about to be written over: true when the
// user agrees (the old one is kept as a backup).
bool OKtoReplaceUnreadFile(const QString &fileName, const QString &why);
// A stop list is needed for what was asked, and none is loaded.
void NoStopList();
void SavedOK(const QString &fileName);
// "Replace with the new version?" for an existing file: Yes, No, Yes to all,
// No to all (Mykpsmall::mrYes, mrNo, mrYesToAll, mrNoToAll).
int OKtoReplaceWithNewVersion(const QString &fileName);
// The same, saying that the old file is kept as a backup (".bak").
int OKtoReplaceWithNewVersionWithBackup(const QString &fileName);
// True when the user agrees to go on; the Help button shows helpContext
// when it is not 0.
bool AreYouSureYouWantTo(const QString &what, int helpContext = 0);
// A menu shortcut that another command already uses (native text).
void MenuShortcutAlreadyInUse(const QString &shortcut);
// Empty the existing log file? Yes (Mykpsmall::mrYes) or No.
int ClearLogFile(const QString &fileName);
// A media file that cannot be opened or played (why: the reason, when known).
void CantPlayMedia(const QString &fileName, const QString &why = QString());
// A file that could not be downloaded from url, and why.
void FailedToDownload(const QString &url, const QString &why);
// The version check ends the controller: true when the user agrees to close
// it now.
bool OKToCloseNowForDownloadCheck(QWidget *about = nullptr);
// On a network installation: true when the user is sure to do what.
bool ConfirmDoThisOnNetworkVersion(const QString &what, QWidget *about = nullptr);
// A folder where a file could not be created.
void FolderIsReadOnly(const QString &folder);
// The running build is `days` days old.
void SuggestYouUpdateYourVersion(qint64 days);
// A grid column that cannot be edited (1-based number) and the columns
// that can ("2,5").
void CantEditThisColumnOfData(int column, const QString &editableColumns);


// Choosing texts.
// Texts chosen while no window of the tool is open: OK (Mykpsmall::mrOK) or
// Cancel.
int ChoosingTextFilesForOK(const QString &toolName);
void NoFilesSelected();
void NFilesLoaded(qint64 count);
void NFilesSaved(qint64 count, const QString &fileName);
// A file that is not a chosen-texts file of this version, and why.
void IsntACurrentQvaneFile(const QString &fileName, const QString &why = QString());
// A zip member is shown from a temporary copy.
void UsingTempFile(const QString &fileName);
void NFilesPresentOnDisk(qint64 present, qint64 before);
// True when the user wants mixed or UTF-8 texts rewritten as UTF-16.
bool ConvertMixedFormatsToUNicode();
// Folders that could not be stored (a line break in the name).
void FoldersNotStored(const QStringList &folders);
// Saving: the file exists (true when it may be replaced, the old one kept
// as name.BAK); no file name was given; the file could not be moved aside.
bool OKtoOverwriteWithBackup(const QString &fileName);
void ProvideAFilenameOrCancel();
void FileIsOpenPleaseCloseIt(const QString &fileName);
// What a copy put on the clipboard.
void ClipboardHasPictureAndText();
void ClipboardHasText();
void ClipboardHasPicture();
// Printing without a printer.
void NoPrinterInstalled();

// Settings folders.
// True when the settings files are to be copied from one user folder to
// the other.
bool CopyIniAndOtherFilesToo(const QString &from, const QString &to);
// True when the file may be deleted.
bool OKtoDelete(const QString &fileName);
// The settings of a window cannot be saved to its form-state file (empty
// when there is none), and why; the window keeps them while it is open.
void FormStateCannotBeSaved(const QString &fileName, const QString &why);
// A settings value that should be two whole numbers around the separator.
void TwoNumbersAndComma(const QString &text, QChar separator);
// A setting's text longer than the field that holds it: refused, the value
// before it stays.
void TextTooLong(const QString &what, const QString &text, int capacity);

// A file the program saves on its own (its history, its lists at close)
// could not be saved, why as above. One in a held folder deleted since
// (qvplatform::HoldSaveFolder) is named where it was, with the folder's
// deletion as the reason, and only the first such file of that folder:
// the rest add nothing the user can act on.
void FailedToSaveUnasked(const QString &fileName, const QString &why = {});

}  // namespace Qvane_error_dlgs
