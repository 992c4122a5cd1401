#include "qvane_error_dlgs_3.h"

#include "DontTellMeAgainDlg.h"

#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "qvdocuments.h"
#include "qvresourcestrings.h"

#include <QDialog>
#include <QPointer>

namespace qvane_error_dlgs_3 {

using namespace Mykpsmall;
using namespace qvresourcestrings;
using Qvane_error_dlgs::Caption;
using qvlocalizer::Text;

bool dont_tell_network_slow_again = false;

namespace {

QPointer<QDialog> networkReminder;

}  // namespace

bool ToSeeLinkgramDetailsGetWordsIntoListbox()
{
    return MyPMsgDlg(Text(_QVToSeeLinkgramDetailsGetWordsIntoListbox), Caption(),
                     MB_OK | MB_ICONINFORMATION | MB_HELP, hcLinkgramDetails) == mrOK;
}

bool IgnorePunctuationInWordClusters()
{
    return MyPMsgDlg(Text(_QVIgnorePunctuationInWordClusters), Caption(),
                     MB_YESNO | MB_ICONQUESTION | MB_HELP, hcIgnorePunctuationInClusters) == mrYes;
}

int IncludeThisFilename(const QString &fileName)
{
    return MyPMsgDlg(Text(_QVIncludeThisFileQuery).arg(fileName), Caption(),
                     MB_YESNOCANCEL | MB_ICONQUESTION);
}

int SentenceInfoIsWrong(const QString &text1, const QString &text2)
{
    return MyPMsgDlg(Text(_QVNoSentencesFound) + u'\r' +
                         Text(_QVSentenceMarkersNotFound).arg(text1, text2),
                     Caption(), MB_OK | MB_ICONINFORMATION | MB_HELP, hcSentenceInfo);
}

void BeAwareNetworkIsSlow()
{
    if (dont_tell_network_slow_again || networkReminder)
        return;
    networkReminder =
        new TDontTellMeAgainDlg(Text(_QVNetwork), Text(_QVBeAwareNetworkIsSlow), hcNetworkIsSlow,
                                [] { dont_tell_network_slow_again = true; });
    networkReminder->setAttribute(Qt::WA_DeleteOnClose);
    networkReminder->show();
}

QWidget *OpenNetworkReminder() { return networkReminder.data(); }

bool ReferenceTextTooShort(const QString &fileName)
{
    return MyPMsgDlg(Text(_QVREferenceTextTooShortOrProblematic).arg(fileName), Caption(),
                     MB_OK | MB_ICONHAND | MB_HELP) == mrOK;
}

void SaveStopped(const QString &fileName)
{
    MyPMsgDlg(Text(_QVSavingStopped).arg(fileName), Caption(), MB_OK | MB_ICONINFORMATION);
}

bool SavedOKOpenIndexNow(const QString &fileName, const QString &extra)
{
    return MyPMsgDlg(fileName + u'\r' + extra + u'\r' + Text(_QVSavedOK) + u'\r' +
                         Text(_QVOpenIndexNow),
                     Caption(), MB_YESNO | MB_ICONQUESTION) == mrYes;
}

bool SavedOKViewNow(const QString &fileName, const QString &extra)
{
    return MyPMsgDlg(fileName + extra + u'\r' + Text(_QVSavedOK) + u'\r' + Text(_QVViewFileNow),
                     Caption(), MB_YESNO | MB_ICONQUESTION) == mrYes;
}

void SavedOKOpenNow(const QString &fileName, const QString &extra)
{
    if (SavedOKViewNow(fileName, extra))
        qvplatform::OpenDocument(fileName);
}

}  // namespace qvane_error_dlgs_3
