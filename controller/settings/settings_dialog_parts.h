#pragma once
// Small parts the settings dialogs share: named controls, the OK and Help
// buttons at their foot, help by context, and a guarded modal run.

#include <QString>

namespace Mykpsmall { class TReentryFlag; }

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace settings_dialog_parts {

// The widget, given its objectName.
template <class T>
T *Named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The row of "OK" (the default button) and "Help" at the foot of a dialog;
// Help shows helpContext.
QHBoxLayout *OkHelpRow(QDialog *dialog, int helpContext, QPushButton *&ok, QPushButton *&help);
// Makes the dialog at least as wide as its title bar needs to show the
// window title whole (call once its title is set).
void WideEnoughForTitle(QDialog *dialog);
// Shows the help of a context (when the program has help).
void ShowHelp(int helpContext);

// Runs dialog modally, unless the entry point that owns busy is already
// waiting on a dialog further up (a click that arrived while the first one
// opened): then QDialog::Rejected at once.
int ExecGuarded(QDialog *dialog, Mykpsmall::TReentryFlag &busy);

}  // namespace settings_dialog_parts
