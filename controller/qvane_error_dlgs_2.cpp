#include "qvane_error_dlgs_2.h"

#include "DontTellMeAgainDlg.h"
#include "Mykpsmall.h"
#include "qvlocalizer.h"

namespace qvane_error_dlgs_2 {

using namespace Mykpsmall;

namespace {
// Help pages of the boxes that have one.
constexpr int kHelpStopList = 1460;
constexpr int kHelpZScore = 2270;
constexpr int kHelpFileTypes = 4770;
bool stopListSlowSilenced = false;
}  // namespace

QString Caption() { return qvlocalizer::Text("_QVQuorvaneTools", QStringLiteral("Quorvane Tools")); }

bool AskAboutNewerVersion(const QString &newVersion, const QString &runningVersion)
{
    const QString text =
        qvlocalizer::Text("_QVMoreupToDateVersionAvailable",
                          QStringLiteral("A more up-to-date version (%1) is available. You are "
                                         "running version %2.\rDo you want to get it?"))
            .arg(newVersion, runningVersion);
    return MyPMsgDlg(text, Caption(), MB_YESNO | MB_ICONQUESTION) == mrYes;
}

bool StopListSlowSilenced() { return stopListSlowSilenced; }
void SetStopListSlowSilenced(bool silenced) { stopListSlowSilenced = silenced; }

bool WarnContinuousStopListSlow()
{
    // The warning waits for the user; one at a time.
    static Mykpsmall::TReentryFlag open;
    Mykpsmall::TReentryGuard guard(open);
    if (!guard.entered() || stopListSlowSilenced)
        return false;
    qvane_error_dlgs_3::TDontTellMeAgainDlg dialog(
        qvlocalizer::Text("_QVStopList", QStringLiteral("Stop List")),
        qvlocalizer::Text(
            "_QVContinuousStopListSlow",
            QStringLiteral("A continuous stop list makes processing considerably slower.")),
        kHelpStopList, [] { stopListSlowSilenced = true; });
    return dialog.exec() == QDialog::Accepted;
}

int ChosenUserFolderMissing(const QString &folder, const QString &pointerFile,
                            const QString &defaultFolder)
{
    const QString text =
        qvlocalizer::Text(
            "_QVChosenUserFolderMissing",
            QStringLiteral("The settings folder\r%1\rnamed in\r%2\ris not there (is its disk "
                           "connected?).\r\rYes: use the default folder\r%3\rfor this "
                           "session only.\rNo: use the default folder from now on.\r"
                           "Cancel: stop Quorvane Tools."))
            .arg(folder, pointerFile, defaultFolder);
    return MyPMsgDlg(text, Caption(), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

void AutoloadFailures(const QStringList &lines)
{
    MyPMsgDlg(qvlocalizer::Text("_QVAutoloadFailures",
                                QStringLiteral("These files are marked to be loaded at start, but "
                                               "could not be loaded:\r\r%1\r\rThe start goes on "
                                               "without them."))
                  .arg(lines.join(u'\r')),
              Caption(), MB_ICONEXCLAMATION);
}

bool ZScoreNotForDatabase()
{
    MyPMsgDlg(
        qvlocalizer::Text("_QVCantChooseZScoreForKWDBase",
                          QStringLiteral("The z score cannot be chosen for a key words database.")),
        Caption(), MB_OK | MB_ICONINFORMATION | MB_HELP, kHelpZScore);
    return true;
}

bool FailedToAlterRegistry()
{
    return MyPMsgDlg(qvlocalizer::Text("_QVFailedToAlterRegistry",
                                       QStringLiteral("Failed to change the file associations.")),
                     Caption(), MB_OK | MB_ICONHAND | MB_HELP, kHelpFileTypes) == mrOK;
}

bool ConfirmRegisterFileTypes(const QString &list)
{
    return MyPMsgDlg(
               qvlocalizer::Text("_QVRegistryFileTypes",
                                 QStringLiteral("These file types will be opened by the suite:")) +
                   u'\r' + list,
               Caption(), MB_OK | MB_ICONINFORMATION | MB_HELP, kHelpFileTypes) == mrOK;
}

bool ConfirmUnregisterFileTypes(const QString &list)
{
    return MyPMsgDlg(
               qvlocalizer::Text("_QVRegistryFileTypesUn",
                                 QStringLiteral("These file types will no longer be opened by "
                                                "the suite:")) +
                   u'\r' + list,
               Caption(), MB_OK | MB_ICONINFORMATION | MB_HELP, kHelpFileTypes) == mrOK;
}

}  // namespace qvane_error_dlgs_2
