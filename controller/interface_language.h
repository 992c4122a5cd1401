#pragma once
// Every form of the controller in the interface language: the main window,
// Choose Texts, the Settings window and each of its pages, the dialogs.
// Each is translated when it is first shown (by then its controls are
// made) and again on every switch of the language.

class QWidget;

namespace interface_language {

// Translates the main window now and every other form of the program when
// it is first shown.
void TranslateEveryForm(QWidget *mainForm);

// The program's name in the interface language (_QVQuorvaneTools): the main
// window's title, and the end of every other window's title (the desktop
// adds the application's display name to a title that differs from it).
void ShowProgramName(QWidget *mainForm);

}  // namespace interface_language
