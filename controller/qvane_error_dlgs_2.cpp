#include "qvane_error_dlgs_2.h"

#include "Mykpsmall.h"

namespace qvane_error_dlgs_2 {

using namespace Mykpsmall;

namespace {
const QString kCaption = QStringLiteral("Quorvane Tools");
bool stopListSlowSilenced = false;
bool stopListDialogOpen = false;
}  // namespace

bool AskAboutNewerVersion(const QString &newVersion, const QString &runningVersion)
{
    const QString text =
        QStringLiteral("A more up-to-date version (%1) is available. You are running version %2.\r"
                       "Do you want to get it?")
            .arg(newVersion, runningVersion);
    return MyPMsgDlg(text, kCaption, MB_YESNO | MB_ICONQUESTION) == mrYes;
}

bool StopListSlowSilenced() { return stopListSlowSilenced; }
void SetStopListSlowSilenced(bool silenced) { stopListSlowSilenced = silenced; }

bool WarnContinuousStopListSlow()
{
    if (stopListDialogOpen || stopListSlowSilenced)
        return false;
    stopListDialogOpen = true;
    const int answer = MyPMsgDlg(
        QStringLiteral("A continuous stop list makes processing considerably slower."),
        QStringLiteral("Stop List"), MB_OKCANCEL | MB_ICONEXCLAMATION);
    stopListDialogOpen = false;
    return answer == mrOK;
}

int ChosenUserFolderMissing(const QString &folder, const QString &pointerFile,
                            const QString &defaultFolder)
{
    const QString text =
        QStringLiteral("The settings folder\r%1\rnamed in\r%2\ris not there (is its disk "
                       "connected?).\r\rYes: use the default folder\r%3\rfor this session only.\r"
                       "No: use the default folder from now on.\rCancel: stop Quorvane Tools.")
            .arg(folder, pointerFile, defaultFolder);
    return MyPMsgDlg(text, kCaption, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

bool ZScoreNotForDatabase()
{
    MyPMsgDlg(QStringLiteral("The z score cannot be chosen for a key words database."), kCaption,
              MB_OK | MB_ICONINFORMATION);
    return true;
}

bool FailedToAlterRegistry()
{
    return MyPMsgDlg(QStringLiteral("Failed to change the file associations."), kCaption,
                     MB_OK | MB_ICONHAND) == mrOK;
}

bool ConfirmRegisterFileTypes(const QString &list)
{
    return MyPMsgDlg(QStringLiteral("These file types will be opened by the suite:") + u'\r' + list,
                     kCaption, MB_OKCANCEL | MB_ICONQUESTION) == mrOK;
}

bool ConfirmUnregisterFileTypes(const QString &list)
{
    return MyPMsgDlg(QStringLiteral("These file types will no longer be opened by the suite:") +
                         u'\r' + list,
                     kCaption, MB_OKCANCEL | MB_ICONQUESTION) == mrOK;
}

}  // namespace qvane_error_dlgs_2
