#pragma once
// How every tool program of the suite starts: make sure the controller runs,
// register the main window, take logging, user folder, interface language
// and help file from the shared state, and hook the menu up to the user's
// shortcuts. Written for any tool index; glyphtally is the first user.

#include <QString>

#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace application_utilities {

// Tells the user of a problem met as the program starts: on standard error,
// after the program's name, and in a message box with the given icon flags,
// as a program started from the desktop has no terminal.
void ReportStartupProblem(const QString &text, unsigned flags);

// Every program's first step: attaches it (tool index) to the shared state.
// A state that had to be made afresh is told and the start goes on; one
// that cannot be had (damaged and still used, another version's that its
// programs still use) is told and false returned.
bool AttachSharedState(quint8 tool);

// Non-zero when the controller runs: its mutex is held. The mutex is only
// probed (taken and released at once), so a running tool never keeps a
// restarted controller from taking it.
int MainControllerRunning();

// The program block's first step: when no controller runs, start it and
// wait (running the event loop) until it is initialised, it has ended or 30
// seconds have passed. A default user folder another user can reach into
// (qvane_minimal::TrustedDefaultUserFolder), where a controller would stop
// at once, starts none. With no folder to keep the tool's files in
// (qvane_minimal::ToolUserFolder), the folder is named with the reason, and
// the tool saves nothing.
void EnsureControllerRunning();

using TLanguageSwitched = std::function<void()>;
using TMenuClickHandler = std::function<void(QAction *)>;

// Customised heading files that are refused are told to the user (through
// MyPMsgDlg); the controller and every tool set this at start-up.
void TellRefusedHeadingsToUser();

// From the main form's creation handler, after own_main_window is set:
// logging state, window registration, user folder, localisation, and, with
// a menu and a handler, the user's shortcuts and the menu tags.
void ToolStartupHookup(QMenuBar *menu, TLanguageSwitched callback, QWidget *form,
                       TMenuClickHandler handler);

// Sets the data module's localizer up (creating the module when missing),
// translates the form and switches to the chosen interface language when
// its primary language differs from the current one.
void CheckToolLocalisation(TLanguageSwitched callback, QWidget *form);
// SwitchToLocale with the chosen interface language, else (when it is not
// on offer) with its primary language; when neither is on offer, the file
// the language would be read from is named as one that is not there.
// Nothing without a chosen language or a native language file.
void SwitchToChosenLanguage();
// The position of locale among the languages on offer (-1 when not
// offered); when offered, the localizer switches to it, the interface
// typeface and the help file follow. A language file that cannot be read
// is named to the user and -2 returned; the language stays as it was.
int SwitchToLocale(int locale);
// "quorvane_<primary language>.chm" of the interfaces folder when present,
// else the user folder + program name + ".chm".
void SetHelpFileForLanguage(int locale);
// A Chinese interface language shows its texts in "Tahoma".
void ApplyInterfaceTypefaceForLanguage();
// keeping_log: logging on in the shared state and the log file exists.
void ReadLoggingState();
// The page setup of the print routines: the shared one, with the tool's
// name and "<date>" as its header.
void SetPrintHeader();
// "********** closing <tool>" when logging.
void LogToolClosing();
// Items with a Tag of 0 or more get the handler and the stored check mark of
// their Tag, depth first; items with a negative Tag keep their own.
void ApplyMenuTags(QAction *item, const TMenuClickHandler &handler);
void ApplyMenuTagsToMenu(QMenuBar *menu, const TMenuClickHandler &handler);

// Puts the current language's captions on the form's controls and menu
// items (by object name, in the form's section); the built-in captions come
// back for the native language, except where the program has set a caption
// of its own since. Forms translated once are translated again after each
// switch (SwitchToLocale). A form inside another (a settings page) is a form
// of its own: its controls are left to it.
void TranslateForm(QWidget *form);
// Whether TranslateForm took the form.
bool IsTranslatedForm(const QWidget *form);

// The user folder as the tool read it at start-up.
extern QString user_read_write_folder;

}  // namespace application_utilities
