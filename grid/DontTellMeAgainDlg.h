#pragma once
// A reminder with OK, Help and a "Don't tell me again" tick box. When the
// box is ticked as the dialog closes, onDontTellAgain runs: the owner keeps
// the wish for the rest of the program.

#include <QDialog>

#include <functional>

class QCheckBox;

namespace qvane_error_dlgs_3 {

class TDontTellMeAgainDlg : public QDialog {
public:
    TDontTellMeAgainDlg(const QString &title, const QString &text, int helpContext,
                        std::function<void()> onDontTellAgain, QWidget *parent = nullptr);
    // Shown modally, it is a box that waits on the user, as a message box
    // is (Mykpsmall::WaitingOnUser).
    int exec() override;

private:
    QCheckBox *dontTell;
};

}  // namespace qvane_error_dlgs_3
