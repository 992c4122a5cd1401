#include "Qvane_error_dlgs.h"

#include "Generalruntime2const.h"
#include "Mykpsmall.h"

#include <QDir>

namespace Qvane_error_dlgs {

using namespace Mykpsmall;

namespace {
const QString caption = QStringLiteral("Quorvane Tools");
}

void FailedToCreateFileOrFolder(const QString &name)
{
    MyPMsgDlg(QStringLiteral("Failed to create\r%1").arg(name), caption, MB_ICONHAND);
}

void FailedToSave(const QString &fileName)
{
    MyPMsgDlg(QStringLiteral("Failed to save\r%1").arg(fileName), caption, MB_ICONHAND);
}

void FailedToSave(const QString &fileName, const QString &why)
{
    if (why.isEmpty())
        return FailedToSave(fileName);
    MyPMsgDlg(QStringLiteral("Failed to save\r%1\r%2").arg(fileName, why), caption, MB_ICONHAND);
}

void FailedToRead(const QString &fileName)
{
    MyPMsgDlg(QStringLiteral("Failed to read\r%1").arg(fileName), caption, MB_ICONHAND);
}

void CannotUseFile(const QString &fileName, const QString &why, const QString &instead)
{
    QString text = QStringLiteral("%1\rcannot be used: %2.").arg(fileName, why);
    if (!instead.isEmpty())
        text += u'\r' + instead;
    MyPMsgDlg(text, caption, MB_ICONEXCLAMATION);
}

bool OKtoReplaceUnreadFile(const QString &fileName, const QString &why)
{
    return MyPMsgDlg(QStringLiteral("%1\rcould not be read: %2.\rReplace it with the current "
                                    "settings?\r(The old one will be kept as %1.bak.)")
                         .arg(fileName, why),
                     caption, MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void FailedToFind(const QString &name)
{
    MyPMsgDlg(QStringLiteral("Failed to find\r%1").arg(name), caption, MB_ICONEXCLAMATION);
}

void SavedOK(const QString &fileName)
{
    MyPMsgDlg(QStringLiteral("Saved\r%1").arg(fileName), caption, MB_ICONINFORMATION);
}

int OKtoReplaceWithNewVersion(const QString &fileName)
{
    return MyPMsgDlg(QStringLiteral("OK to replace\r%1\rwith the new version?").arg(fileName),
                     caption, MB_YESNOALL | MB_ICONQUESTION);
}

int OKtoReplaceWithNewVersionWithBackup(const QString &fileName)
{
    return MyPMsgDlg(QStringLiteral("OK to replace\r%1\rwith the new version?\r(The old one will "
                                    "be kept with the extension .bak.)")
                         .arg(fileName),
                     caption, MB_YESNOALL | MB_ICONQUESTION);
}

void NoStopList()
{
    MyPMsgDlg(QStringLiteral("No stop list is loaded. Load one (Settings | Lists) or choose \"ignore stoplist\"."),
              caption, MB_ICONEXCLAMATION);
}

bool AreYouSureYouWantTo(const QString &what, int helpContext)
{
    return MyPMsgDlg(QStringLiteral("Are you sure you want to %1?").arg(what), caption,
                     MB_YESNO | MB_ICONQUESTION | (helpContext ? MB_HELP : 0u), helpContext) == mrYes;
}

void MenuShortcutAlreadyInUse(const QString &shortcut)
{
    MyPMsgDlg(QStringLiteral("The shortcut %1 is already in use by another menu command.")
                  .arg(shortcut),
              caption, MB_ICONEXCLAMATION);
}

int ClearLogFile(const QString &fileName)
{
    return MyPMsgDlg(QStringLiteral("Clear the log file\r%1?").arg(fileName), caption,
                     MB_YESNO | MB_ICONQUESTION);
}

void CantPlayMedia(const QString &fileName, const QString &why)
{
    QString text = QStringLiteral("Can't play ") + fileName;
    if (!why.isEmpty())
        text += u'\r' + why;
    MyPMsgDlg(text, caption, MB_ICONEXCLAMATION);
}

void FailedToDownload(const QString &url, const QString &why)
{
    MyPMsgDlg(QStringLiteral("Failed to download\r%1\r%2").arg(url, why), caption, MB_ICONEXCLAMATION);
}

bool OKToCloseNowForDownloadCheck()
{
    return MyPMsgDlg(QStringLiteral("The version checker needs Quorvane Tools to be closed.\rOK to close "
                                    "Quorvane Tools now?"),
                     caption, MB_OKCANCEL | MB_ICONQUESTION) == mrOK;
}

bool ConfirmDoThisOnNetworkVersion(const QString &what)
{
    return MyPMsgDlg(QStringLiteral("This is a network installation of Quorvane Tools, used by others "
                                    "too.\rAre you sure you want to %1?")
                         .arg(what),
                     caption, MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void FolderIsReadOnly(const QString &folder)
{
    MyPMsgDlg(QStringLiteral("Cannot write to the folder\r%1\rIt seems to be read-only.")
                  .arg(QDir::toNativeSeparators(folder)),
              caption, MB_ICONEXCLAMATION);
}

void SuggestYouUpdateYourVersion(qint64 days)
{
    MyPMsgDlg(QStringLiteral("This version was built %1 days ago. Please consider updating it.")
                  .arg(days),
              caption, MB_ICONINFORMATION);
}

void CantEditThisColumnOfData(int column, const QString &editableColumns)
{
    MyPMsgDlg(Generalruntime2const::_QVCantEditThisColumn.arg(column).arg(editableColumns), caption,
              MB_ICONEXCLAMATION);
}

int ChoosingTextFilesForOK(const QString &toolName)
{
    return MyPMsgDlg(QStringLiteral("No %1 window is open.\rChoose texts for %1 all the same?").arg(toolName),
                     caption, MB_OKCANCEL | MB_ICONQUESTION);
}

void NoFilesSelected()
{
    MyPMsgDlg(QStringLiteral("No files selected."), caption, MB_ICONEXCLAMATION);
}

void NFilesLoaded(qint64 count)
{
    MyPMsgDlg(QStringLiteral("%1 files loaded.").arg(count), caption, MB_ICONINFORMATION);
}

void NFilesSaved(qint64 count, const QString &fileName)
{
    MyPMsgDlg(QStringLiteral("%1 files saved in\r%2").arg(count).arg(fileName), caption, MB_ICONINFORMATION);
}

void IsntACurrentQvaneFile(const QString &fileName, const QString &why)
{
    QString text = QStringLiteral("%1\ris not a current Quorvane Tools file of chosen texts").arg(fileName);
    if (!why.isEmpty())
        text += QStringLiteral(":\r") + why;
    MyPMsgDlg(text + u'.', caption, MB_ICONEXCLAMATION);
}

void UsingTempFile(const QString &fileName)
{
    MyPMsgDlg(QStringLiteral("Showing a temporary copy:\r%1").arg(fileName), caption, MB_ICONINFORMATION);
}

void NFilesPresentOnDisk(qint64 present, qint64 before)
{
    MyPMsgDlg(QStringLiteral("%1 of %2 files are present on disk.").arg(present).arg(before), caption,
              MB_ICONINFORMATION);
}

bool ConvertMixedFormatsToUNicode()
{
    return MyPMsgDlg(QStringLiteral("The texts are in mixed formats or in UTF-8.\rConvert them to Unicode "
                                    "(UTF-16)?"),
                     caption, MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void FoldersNotStored(const QStringList &folders)
{
    MyPMsgDlg(QStringLiteral("These folders were not stored because their names hold a line break:\r%1")
                  .arg(folders.join(u'\r')),
              caption, MB_ICONEXCLAMATION);
}

bool OKtoOverwriteWithBackup(const QString &fileName)
{
    return MyPMsgDlg(QStringLiteral("%1\ralready exists. Replace it?\r(The old one will be kept "
                                    "as %1.BAK.)").arg(fileName),
                     caption, MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void ProvideAFilenameOrCancel()
{
    MyPMsgDlg(QStringLiteral("Please type a file name, or press Cancel."), caption,
              MB_ICONEXCLAMATION);
}

void FileIsOpenPleaseCloseIt(const QString &fileName)
{
    MyPMsgDlg(QStringLiteral("%1\rcould not be moved aside as a backup. If another program has it "
                             "open, please close it and try again.").arg(fileName),
              caption, MB_ICONHAND);
}

void ClipboardHasPictureAndText()
{
    MyPMsgDlg(QStringLiteral("The clipboard now holds the data as text and as a picture."), caption,
              MB_ICONINFORMATION);
}

void ClipboardHasText()
{
    MyPMsgDlg(QStringLiteral("The clipboard now holds the data as text."), caption,
              MB_ICONINFORMATION);
}

void ClipboardHasPicture()
{
    MyPMsgDlg(QStringLiteral("The clipboard now holds the data as a picture."), caption,
              MB_ICONINFORMATION);
}

void NoPrinterInstalled()
{
    MyPMsgDlg(QStringLiteral("No printer is installed."), caption, MB_ICONEXCLAMATION);
}

bool CopyIniAndOtherFilesToo(const QString &from, const QString &to)
{
    return MyPMsgDlg(QStringLiteral("Copy the settings files from\n%1\nto\n%2 too?").arg(from, to),
                     caption, MB_YESNO | MB_ICONQUESTION) == mrYes;
}

bool OKtoDelete(const QString &fileName)
{
    return MyPMsgDlg(QStringLiteral("OK to delete %1?").arg(fileName), caption,
                     MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void FormStateCannotBeSaved(const QString &fileName, const QString &why)
{
    MyPMsgDlg(QStringLiteral("The settings of this window cannot be saved to\r%1\r(%2).\rThey are "
                             "kept while the window is open.")
                  .arg(fileName, why),
              caption, MB_ICONEXCLAMATION);
}

void TwoNumbersAndComma(const QString &text, QChar separator)
{
    MyPMsgDlg(QStringLiteral("\"%1\" should be two whole numbers separated by \"%2\"")
                  .arg(text, separator),
              caption, MB_ICONEXCLAMATION);
}

void TextTooLong(const QString &what, const QString &text, int capacity)
{
    MyPMsgDlg(QStringLiteral("%1: \"%2\" must be at most %3 characters long")
                  .arg(what, text)
                  .arg(capacity),
              caption, MB_ICONEXCLAMATION);
}

}  // namespace Qvane_error_dlgs
