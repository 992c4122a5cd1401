#pragma once
// Message boxes of the grid and the tools. The boxes go through
// Mykpsmall::MyPMsgDlg (so MsgDlgHook replaces them in tests); help
// contexts are shown by Mykpsmall::ShowHelpContextProc.

#include <QString>

class QWidget;

namespace qvane_error_dlgs_3 {

// Help contexts of the boxes that have one.
constexpr int hcLinkgramDetails = 5210;
constexpr int hcIgnorePunctuationInClusters = 2180;
constexpr int hcSentenceInfo = 1860;
constexpr int hcNetworkIsSlow = 1750;

// Information; true on OK.
bool ToSeeLinkgramDetailsGetWordsIntoListbox();
// Question; true on Yes.
bool IgnorePunctuationInWordClusters();
// Yes, No or Cancel (Mykpsmall::mrYes, mrNo, mrCancel).
int IncludeThisFilename(const QString &fileName);
// No sentences found with the given markers; the button pressed.
int SentenceInfoIsWrong(const QString &text1, const QString &text2);
// A reminder with a "don't tell me again" box; shown until the user ticks
// that box, and never twice at once.
void BeAwareNetworkIsSlow();
// Error; true on OK.
bool ReferenceTextTooShort(const QString &fileName);
// Question after saving an index; true on Yes.
bool SavedOKOpenIndexNow(const QString &fileName, const QString &extra);
// Question after saving a file; true on Yes.
bool SavedOKViewNow(const QString &fileName, const QString &extra);
// Information: the user stopped the save, so the file was not written
// (an older file of that name is left as it was).
void SaveStopped(const QString &fileName);
// Asks SavedOKViewNow and, on Yes, opens the file with the desktop's
// program for it.
void SavedOKOpenNow(const QString &fileName, const QString &extra);

// The open "network is slow" reminder, if any (for tests and for closing).
QWidget *OpenNetworkReminder();
// Whether the user asked not to be told about the slow network again (for
// the lifetime of the program).
extern bool dont_tell_network_slow_again;

}  // namespace qvane_error_dlgs_3
