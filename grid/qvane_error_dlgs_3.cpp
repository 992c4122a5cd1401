#include "qvane_error_dlgs_3.h"

#include "Mykpsmall.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace qvane_error_dlgs_3 {

using namespace Mykpsmall;

bool dont_tell_network_slow_again = false;

namespace {

const QString caption = QStringLiteral("Quorvane Tools");

// Texts of the boxes (the interface language file may replace them).
const QString _QVToSeeLinkgramDetailsGetWordsIntoListbox = QStringLiteral(
    "To see Linkgram details, first get the words into the list box.");
const QString _QVIgnorePunctuationInWordClusters =
    QStringLiteral("Ignore punctuation in word clusters?");
const QString _QVIncludeThisFileQuery = QStringLiteral("Include this file?\r%1");
const QString _QVNoSentencesFound = QStringLiteral("No sentences were found.");
const QString _QVSentenceMarkersNotFound =
    QStringLiteral("The sentence markers \"%1\" and \"%2\" were not found in the text.");
const QString _QVNetwork = QStringLiteral("Network");
const QString _QVBeAwareNetworkIsSlow = QStringLiteral(
    "Be aware that working over a network is slow: texts and results travel over it.");
const QString _QVREferenceTextTooShortOrProblematic =
    QStringLiteral("The reference text\r%1\ris too short or has a problem.");
const QString _QVSavedOK = QStringLiteral("saved OK.");
const QString _QVOpenIndexNow = QStringLiteral("Open the index now?");
const QString _QVViewFileNow = QStringLiteral("View the file now?");
const QString _QVDontTellMeAgain = QStringLiteral("Don't tell me again");

// A reminder with a tick box that stops it for the rest of the program.
class TDontTellMeAgainDlg : public QDialog {
public:
    TDontTellMeAgainDlg(const QString &title, const QString &text, int helpContext)
    {
        setObjectName(QStringLiteral("DontTellMeAgainDlg"));
        setWindowTitle(title);
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        dontTell = new QCheckBox(_QVDontTellMeAgain, this);
        dontTell->setObjectName(QStringLiteral("DontTellCheckBox"));
        layout->addWidget(dontTell);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::helpRequested, this, [helpContext] {
            if (ShowHelpContextProc)
                ShowHelpContextProc(helpContext);
        });
        connect(this, &QDialog::finished, this, [this] {
            if (dontTell->isChecked())
                dont_tell_network_slow_again = true;
        });
    }

private:
    QCheckBox *dontTell;
};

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
    networkReminder = new TDontTellMeAgainDlg(_QVNetwork, _QVBeAwareNetworkIsSlow, hcNetworkIsSlow);
    networkReminder->show();
}

QWidget *OpenNetworkReminder() { return networkReminder.data(); }

bool ReferenceTextTooShort(const QString &fileName)
{
    return MyPMsgDlg(_QVREferenceTextTooShortOrProblematic.arg(fileName), caption,
                     MB_OK | MB_ICONHAND | MB_HELP) == mrOK;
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
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

}  // namespace qvane_error_dlgs_3
