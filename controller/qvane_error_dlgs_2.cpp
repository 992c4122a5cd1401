/*
 * Puts each of the controller's message boxes behind a single call that returns the user's answer,
 * as a bool or as the raw MyPMsgDlg result. All of them use the shared caption and localised
 * texts. The slow stop-list warning is the only box that remembers a choice. Its "don't tell me
 * again" flag lives in this file, and the dialog's callback and the two accessors read and set it.
 */
#include "qvane_error_dlgs_2.h"

#include "DontTellMeAgainDlg.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "qvresourcestrings.h"

namespace qvane_error_dlgs_2 {

using namespace Mykpsmall;
using namespace qvresourcestrings;
using Qvane_error_dlgs::Caption;
using qvlocalizer::Text;

namespace {
// Help pages of the boxes that have one.
constexpr int kHelpStopList = 1460;
constexpr int kHelpZScore = 2270;
constexpr int kHelpFileTypes = 4770;
// Shared by the whole process and false at start. The dialog's callback or SetStopListSlowSilenced
// sets it, and nothing in this file saves it.
bool stopListSlowSilenced = false;
}  // namespace

bool AskAboutNewerVersion(const QString &newVersion, const QString &runningVersion)
{
    return MyPMsgDlg(Text(_QVMoreupToDateVersionAvailable).arg(newVersion, runningVersion),
                     Caption(), MB_YESNO | MB_ICONQUESTION) == mrYes;
}

bool StopListSlowSilenced() { return stopListSlowSilenced; }
void SetStopListSlowSilenced(bool silenced) { stopListSlowSilenced = silenced; }

bool WarnContinuousStopListSlow()
{
    // The warning waits for the user; one at a time.
    static Mykpsmall::TReentryFlag open;
    // The guard is taken before the silenced check. A call made while the first warning is still
    // open therefore returns false and shows nothing.
    Mykpsmall::TReentryGuard guard(open);
    if (!guard.entered() || stopListSlowSilenced)
        return false;
    qvane_error_dlgs_3::TDontTellMeAgainDlg dialog(Text(_QVStopList),
                                                   Text(_QVContinuousStopListSlow), kHelpStopList,
                                                   [] { stopListSlowSilenced = true; });
    return dialog.exec() == QDialog::Accepted;
}

int ChosenUserFolderMissing(const QString &folder, const QString &pointerFile,
                            const QString &defaultFolder)
{
    return MyPMsgDlg(Text(_QVChosenUserFolderMissing).arg(folder, pointerFile, defaultFolder),
                     Caption(), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

void AutoloadFailures(const QStringList &lines)
{
    // The lines are joined with carriage returns into the text's one placeholder, so failures a, b
    // and c give "a\rb\rc".
    MyPMsgDlg(Text(_QVAutoloadFailures).arg(lines.join(u'\r')), Caption(), MB_ICONEXCLAMATION);
}

void SettingsTooLong(const QString &settingsFile, const QStringList &lines)
{
    MyPMsgDlg(Text(_QVSettingsTooLongKept).arg(settingsFile, lines.join(u'\r')), Caption(),
              MB_ICONEXCLAMATION);
}

bool ZScoreNotForDatabase()
{
    MyPMsgDlg(Text(_QVCantChooseZScoreForKWDBase), Caption(), MB_OK | MB_ICONINFORMATION | MB_HELP,
              kHelpZScore);
    // The result is true whatever closes the box.
    return true;
}

bool FailedToAlterRegistry()
{
    // Only an mrOK result counts as true; any other result gives false.
    return MyPMsgDlg(Text(_QVFailedToAlterRegistry), Caption(), MB_OK | MB_ICONHAND | MB_HELP,
                     kHelpFileTypes) == mrOK;
}

bool ConfirmRegisterFileTypes(const QString &list)
{
    return MyPMsgDlg(Text(_QVRegistryFileTypes) + u'\r' + list, Caption(),
                     MB_OK | MB_ICONINFORMATION | MB_HELP, kHelpFileTypes) == mrOK;
}

bool ConfirmUnregisterFileTypes(const QString &list)
{
    return MyPMsgDlg(Text(_QVRegistryFileTypesUn) + u'\r' + list, Caption(),
                     MB_OK | MB_ICONINFORMATION | MB_HELP, kHelpFileTypes) == mrOK;
}

}  // namespace qvane_error_dlgs_2
