#pragma once
// How library code tells the user something or asks a question without
// showing a dialog itself (the runtime units' Mykpsmall::TMessageEvent with
// its button results and message-box flags), here at the bottom so that a
// library that links Qt Core only can fire one.

#include <QString>

#include <functional>

namespace Mykpsmall {

// Standard button results of MyPMsgDlg, as the message-box flags name them.
enum MsgResult : int { mrOK = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrYesToAll = 10, mrNoToAll = 9 };
// Message-box flags (buttons in the low nibble, icon in the next).
// MB_YESNOALL adds "Yes to All" and "No to All" to Yes and No.
enum MsgFlags : unsigned { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                           MB_YESNOALL = 0x8,
                           MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
                           MB_ICONINFORMATION = 0x40, MB_HELP = 0x4000 };

// A message for the user: text, caption and flags as MyPMsgDlg takes them,
// giving back the button pressed (MsgResult).
using TMessageEvent = std::function<int(const QString &text, const QString &caption, unsigned flags)>;
// How library code tells the user something or asks a question without
// showing a dialog itself: it fires a TMessageEvent member (or parameter),
// and the owner shows the message (a program through MyPMsgDlg) and returns
// the button pressed. While nobody is assigned, nothing is shown and the
// routine takes the answer it documents.

}  // namespace Mykpsmall
