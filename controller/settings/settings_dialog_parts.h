#pragma once
// Small parts the settings dialogs share: named controls, the OK and Help
// buttons at their foot, and help by context.

#include <QString>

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
// Shows the help of a context (when the program has help).
void ShowHelp(int helpContext);

}  // namespace settings_dialog_parts
