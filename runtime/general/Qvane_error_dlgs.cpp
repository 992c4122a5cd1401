#include "Qvane_error_dlgs.h"

#include "Mykpsmall.h"
#include "Wingenok.h"
#include "qvresourcestrings.h"
#include "qvsavefile.h"

#include <QDir>

namespace Qvane_error_dlgs {

using namespace Mykpsmall;
using namespace qvresourcestrings;
using qvlocalizer::Text;

QString Caption() { return Text(_QVQuorvaneTools); }

namespace {
// Each box shows its text under the suite's caption, both in the interface
// language.
int show(const QString &text, unsigned flags, int helpContext = 0, QWidget *about = nullptr)
{
    return MyPMsgDlg(text, Caption(), flags, helpContext, about);
}
}  // namespace

void FailedToCreateFileOrFolder(const QString &name)
{
    show(Text(_QVFailedToCreate).arg(name), MB_ICONHAND);
}

void FailedToSave(const QString &fileName)
{
    show(Text(_QVFailedToSave).arg(fileName), MB_ICONHAND);
}

void FailedToSave(const QString &fileName, const QString &why)
{
    if (why.isEmpty())
        return FailedToSave(fileName);
    show(Text(_QVFailedToSaveBecause).arg(fileName, why), MB_ICONHAND);
}

void FailedToRead(const QString &fileName, QWidget *about)
{
    show(Text(_QVFailedToRead).arg(fileName), MB_ICONHAND, 0, about);
}

void CannotUseFile(const QString &fileName, const QString &why, const QString &instead)
{
    QString text = Text(_QVCannotBeUsed).arg(fileName, why);
    if (!instead.isEmpty())
        text += u'\r' + instead;
    show(text, MB_ICONEXCLAMATION);
}

bool OKtoReplaceUnreadFile(const QString &fileName, const QString &why)
{
    return show(Text(_QVReplaceUnreadFile).arg(fileName, why), MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void FailedToFind(const QString &name, QWidget *about)
{
    show(Text(_QVFailedToFind).arg(name), MB_ICONEXCLAMATION, 0, about);
}

void SavedOK(const QString &fileName)
{
    show(Text(_QVSaved).arg(fileName), MB_ICONINFORMATION);
}

int OKtoReplaceWithNewVersion(const QString &fileName)
{
    return show(Text(_QVReplaceWithNewVersion).arg(fileName), MB_YESNOALL | MB_ICONQUESTION);
}

int OKtoReplaceWithNewVersionWithBackup(const QString &fileName)
{
    return show(Text(_QVReplaceWithNewVersionKeepingBak).arg(fileName),
                MB_YESNOALL | MB_ICONQUESTION);
}

void NoStopList()
{
    show(Text(_QVNoStopList), MB_ICONEXCLAMATION);
}

bool AreYouSureYouWantTo(const QString &what, int helpContext)
{
    return show(Text(_QVAreYouSureYouWantTo).arg(what),
                MB_YESNO | MB_ICONQUESTION | (helpContext ? MB_HELP : 0u), helpContext) == mrYes;
}

void MenuShortcutAlreadyInUse(const QString &shortcut)
{
    show(Text(_QVShortcutInUse).arg(shortcut), MB_ICONEXCLAMATION);
}

int ClearLogFile(const QString &fileName)
{
    return show(Text(_QVClearTheLogFile).arg(fileName), MB_YESNO | MB_ICONQUESTION);
}

void CantPlayMedia(const QString &fileName, const QString &why)
{
    QString text = Text(_QVCantPlay).arg(fileName);
    if (!why.isEmpty())
        text += u'\r' + why;
    show(text, MB_ICONEXCLAMATION);
}

void FailedToDownload(const QString &url, const QString &why)
{
    show(Text(_QVFailedToDownload).arg(url, why), MB_ICONEXCLAMATION);
}

bool OKToCloseNowForDownloadCheck(QWidget *about)
{
    return show(Text(_QVCloseForVersionCheck), MB_OKCANCEL | MB_ICONQUESTION, 0, about) == mrOK;
}

bool ConfirmDoThisOnNetworkVersion(const QString &what, QWidget *about)
{
    return show(Text(_QVSureOnNetworkInstallation).arg(what), MB_YESNO | MB_ICONQUESTION, 0, about) == mrYes;
}

void FolderIsReadOnly(const QString &folder)
{
    show(Text(_QVFolderIsReadOnly).arg(QDir::toNativeSeparators(folder)), MB_ICONEXCLAMATION);
}

void SuggestYouUpdateYourVersion(qint64 days)
{
    show(Text(_QVSuggestUpdating).arg(days), MB_ICONINFORMATION);
}

void CantEditThisColumnOfData(int column, const QString &editableColumns)
{
    show(Text(_QVCantEditThisColumn).arg(QString::number(column), editableColumns), MB_ICONEXCLAMATION);
}

int ChoosingTextFilesForOK(const QString &toolName)
{
    return show(Text(_QVNoToolWindowOpen).arg(toolName), MB_OKCANCEL | MB_ICONQUESTION);
}

void NoFilesSelected()
{
    show(Text(_QVNoFilesSelected), MB_ICONEXCLAMATION);
}

void NFilesLoaded(qint64 count)
{
    show(Wingenok::CountText(_QV1FileLoaded, _QVNFilesLoaded, count), MB_ICONINFORMATION);
}

void NFilesSaved(qint64 count, const QString &fileName)
{
    show(Wingenok::CountText(_QV1FileSavedIn, _QVNFilesSavedIn, count).arg(fileName), MB_ICONINFORMATION);
}

void IsntACurrentQvaneFile(const QString &fileName, const QString &why)
{
    show(why.isEmpty() ? Text(_QVNotAChosenTextsFile).arg(fileName)
                       : Text(_QVNotAChosenTextsFileBecause).arg(fileName, why),
         MB_ICONEXCLAMATION);
}

void UsingTempFile(const QString &fileName)
{
    show(Text(_QVShowingATemporaryCopy).arg(fileName), MB_ICONINFORMATION);
}

void NFilesPresentOnDisk(qint64 present, qint64 before)
{
    show(Text(_QVNFilesPresentOnDisk).arg(QString::number(present), QString::number(before)), MB_ICONINFORMATION);
}

bool ConvertMixedFormatsToUNicode()
{
    return show(Text(_QVConvertToUnicode), MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void FoldersNotStored(const QStringList &folders)
{
    show(Text(_QVFoldersNotStored).arg(folders.join(u'\r')), MB_ICONEXCLAMATION);
}

bool OKtoOverwriteWithBackup(const QString &fileName)
{
    return show(Text(_QVReplaceKeepingBAK).arg(fileName), MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void ProvideAFilenameOrCancel()
{
    show(Text(_QVTypeAFileName), MB_ICONEXCLAMATION);
}

void FileIsOpenPleaseCloseIt(const QString &fileName)
{
    show(Text(_QVCouldNotMoveAside).arg(fileName), MB_ICONHAND);
}

void ClipboardHasPictureAndText()
{
    show(Text(_QVClipboardHoldsTextAndPicture), MB_ICONINFORMATION);
}

void ClipboardHasText()
{
    show(Text(_QVClipboardHoldsText), MB_ICONINFORMATION);
}

void ClipboardHasPicture()
{
    show(Text(_QVClipboardHoldsPicture), MB_ICONINFORMATION);
}

void NoPrinterInstalled()
{
    show(Text(_QVNoPrinterInstalled), MB_ICONEXCLAMATION);
}

bool CopyIniAndOtherFilesToo(const QString &from, const QString &to)
{
    return show(Text(_QVCopySettingsFilesToo).arg(from, to), MB_YESNO | MB_ICONQUESTION) == mrYes;
}

bool OKtoDelete(const QString &fileName)
{
    return show(Text(_QVOKToDelete).arg(fileName), MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void FormStateCannotBeSaved(const QString &fileName, const QString &why)
{
    show(Text(_QVWindowSettingsNotSaved).arg(fileName, why), MB_ICONEXCLAMATION);
}

void TwoNumbersAndComma(const QString &text, QChar separator)
{
    show(Text(_QVTwoWholeNumbers).arg(text, separator), MB_ICONEXCLAMATION);
}

void TextTooLong(const QString &what, const QString &text, int capacity)
{
    show(Text(_QVTextTooLong).arg(what, text, QString::number(capacity)), MB_ICONEXCLAMATION);
}

void FailedToSaveUnasked(const QString &fileName, const QString &why)
{
    const QString problem = qvplatform::HeldFolderProblem(fileName);
    if (problem.isEmpty())
        FailedToSave(fileName, why);
    else if (qvplatform::FirstToTellHeldFolderDeleted(fileName))
        FailedToSave(qvplatform::PresentName(fileName), problem);
}

}  // namespace Qvane_error_dlgs
