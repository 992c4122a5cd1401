#pragma once
// Loading a lemma, match, stop or relation list into the controller's
// lemmatiser from a settings page or dialog: the progress goes to the
// routine the page was handed (the Settings window's status bar), the
// cursor shows the work, and a Load button tells what it will do next.

#include <QString>

#include <functional>

class QPushButton;

namespace list_loading {

// What a Load button offers is kept in the button beside its caption: the
// caption is in the interface language of the moment it was set, so after a
// switch of language it cannot say what a press will do.
// The button offers to load ("Load").
void OfferLoad(QPushButton *button);
// The button offers to clear its list of count entries ("(1,234) Clear").
void OfferClear(QPushButton *button, qint64 count);
// The button offers to clear a list that is gone ("Clear").
void OfferClear(QPushButton *button);
// True when a press of button clears its list.
bool OffersClear(const QPushButton *button);

// Loads file as the list of kind for tool. started (may be empty) gets the
// number of lines of the file before they are read; every step hands the
// lines read so far to progress, which lets the event loop run (when empty,
// the step only yields). False when the list could not be read, held no
// entry, or a load was already running.
bool LoadListWithProgress(int tool, const QString &file, int kind, const std::function<void(int)> &started,
                          const std::function<void(int)> &progress);

// What a press of a list's Load/Clear button did.
enum class TPress { Busy, Cleared, NoFile, TooLong, Failed, Loaded };

// The name of the list of kind for tool in messages and in the settings
// file ("Tallyset lemma match list file").
QString ListFileField(int tool, int kind);

// A press of the Load/Clear button of the list of kind for tool, file the
// name in its edit. Loading runs the event loop, so one press is handled at
// a time, from whichever page or dialog: a press meanwhile is turned away
// (Busy) and changes nothing. When the button offers to clear, the
// controller lets the list go (the tools unload theirs after OK) and the
// button offers to load. A name longer than the shared state holds for a
// list file is refused with a message naming the list and the limit, and
// nothing changes (TooLong). Otherwise, when file exists, it is loaded (started
// as for LoadListWithProgress): loaded, the list is shown, its name stored
// and the button offers to clear it; not loaded, the button offers to clear
// (the old list is gone with the failed load). A missing file changes
// nothing (NoFile).
TPress PressLoadButton(QPushButton *button, int tool, int kind, const QString &file,
                       const std::function<void(int)> &started, const std::function<void(int)> &progress);

}  // namespace list_loading
