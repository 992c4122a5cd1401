#include "qvane_error_dlgs_3.h"

#include "DontTellMeAgainDlg.h"

#include "Generalruntime2const.h"
#include "Mykpsmall.h"
#include "qvdocuments.h"

#include <QDialog>
#include <QPointer>

namespace qvane_error_dlgs_3 {

using namespace Mykpsmall;
using namespace Generalruntime2const;

bool dont_tell_network_slow_again = false;

namespace {

const QString caption = QStringLiteral("Quorvane Tools");

QPointer<QDialog> networkReminder;

}  // namespace

bool ToSeeLinkgramDetailsGetWordsIntoListbox()
{
    return MyPMsgDlg(_QVToSeeLinkgramDetailsGetWordsIntoListbox, caption,
                     MB_OK | MB_ICONINFORMATION | MB_HELP, hcLinkgramDetails) == mrOK;
}

bool IgnorePunctuationInWordClusters()
{
    return MyPMsgDlg(_QVIgnorePunctuationInWordClusters, caption,
                     MB_YESNO | MB_ICONQUESTION | MB_HELP, hcIgnorePunctuationInClusters) == mrYes;
}

int IncludeThisFilename(const QString &fileName)
{
    return MyPMsgDlg(_QVIncludeThisFileQuery.arg(fileName), caption,
                     MB_YESNOCANCEL | MB_ICONQUESTION);
}

int SentenceInfoIsWrong(const QString &text1, const QString &text2)
{
    return MyPMsgDlg(_QVNoSentencesFound + u'\r' + _QVSentenceMarkersNotFound.arg(text1, text2),
                     caption, MB_OK | MB_ICONINFORMATION | MB_HELP, hcSentenceInfo);
}

void BeAwareNetworkIsSlow()
{
    if (dont_tell_network_slow_again || networkReminder)
        return;
    networkReminder = new TDontTellMeAgainDlg(_QVNetwork, _QVBeAwareNetworkIsSlow, hcNetworkIsSlow,
                                              [] { dont_tell_network_slow_again = true; });
    networkReminder->setAttribute(Qt::WA_DeleteOnClose);
    networkReminder->show();
}

QWidget *OpenNetworkReminder() { return networkReminder.data(); }

bool ReferenceTextTooShort(const QString &fileName)
{
    return MyPMsgDlg(_QVREferenceTextTooShortOrProblematic.arg(fileName), caption,
                     MB_OK | MB_ICONHAND | MB_HELP) == mrOK;
}

void FailedToSaveBecause(const QString &fileName, const QString &reason)
{
    MyPMsgDlg(QStringLiteral("Failed to save\r%1\r%2").arg(fileName, reason), caption, MB_ICONHAND);
}

void SaveStopped(const QString &fileName)
{
    MyPMsgDlg(QStringLiteral("Saving stopped\r%1 was not written.").arg(fileName), caption,
              MB_OK | MB_ICONINFORMATION);
}

bool SavedOKOpenIndexNow(const QString &fileName, const QString &extra)
{
    return MyPMsgDlg(fileName + u'\r' + extra + u'\r' + _QVSavedOK + u'\r' + _QVOpenIndexNow,
                     caption, MB_YESNO | MB_ICONQUESTION) == mrYes;
}

bool SavedOKViewNow(const QString &fileName, const QString &extra)
{
    return MyPMsgDlg(fileName + extra + u'\r' + _QVSavedOK + u'\r' + _QVViewFileNow, caption,
                     MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void SavedOKOpenNow(const QString &fileName, const QString &extra)
{
    if (SavedOKViewNow(fileName, extra))
        qvplatform::OpenDocument(fileName);
}

}  // namespace qvane_error_dlgs_3
