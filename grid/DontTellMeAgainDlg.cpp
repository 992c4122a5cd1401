/*
 * Builds a modal reminder from a title, a plain-text message, a tick box and OK and Help buttons;
 * when the dialog finishes with the box ticked, the owner's callback runs. exec marks the program
 * as waiting on the user for as long as the dialog is open.
 */
#include "DontTellMeAgainDlg.h"

#include "Mykpsmall.h"
#include "qvresourcestrings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace qvane_error_dlgs_3 {

TDontTellMeAgainDlg::TDontTellMeAgainDlg(const QString &title, const QString &text, int helpContext,
                                         std::function<void()> onDontTellAgain, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DontTellMeAgainDlg"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    // Plain text, so any markup in the message shows exactly as typed.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    dontTell = new QCheckBox(Text(RS::_QVDontTellMeAgain), this);
    dontTell->setObjectName(QStringLiteral("DontTellCheckBox"));
    layout->addWidget(dontTell);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [helpContext] {
        // Help does nothing when no help handler is set.
        if (Mykpsmall::ShowHelpContextProc)
            Mykpsmall::ShowHelpContextProc(helpContext);
    });
    // finished fires however the dialog ends, also on Escape or the close button, so the tick
    // counts in every case; an empty callback is skipped.
    connect(this, &QDialog::finished, this, [this, onDontTellAgain = std::move(onDontTellAgain)] {
        if (dontTell->isChecked() && onDontTellAgain)
            onDontTellAgain();
    });
}

int TDontTellMeAgainDlg::exec()
{
    // The mark lives for the whole of QDialog::exec and ends with its destructor.
    const Mykpsmall::TWaitingOnUserMark waiting;
    return QDialog::exec();
}

}  // namespace qvane_error_dlgs_3
