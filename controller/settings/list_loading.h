#pragma once
// Loading a lemma, match, stop or relation list into the controller's
// lemmatiser from a settings page or dialog: the progress goes to the
// Settings window's status bar, the cursor shows the work, and a Load
// button tells what it will do next.

#include <QString>

#include <functional>

namespace list_loading {

// "(1,234) Clear": the caption of a button whose list of count entries is
// loaded; pressing it clears the list.
QString CountClearCaption(qint64 count);
// True when a Load button's caption offers to clear.
bool OffersClear(const QString &caption);

// Loads file as the list of kind for tool. started (may be empty) gets the
// number of lines of the file before they are read; every step shows the
// lines read so far in the Settings window's status bar and lets the event
// loop run. False when the list could not be read, held no entry, or a load
// was already running.
bool LoadListWithProgress(int tool, const QString &file, int kind, const std::function<void(int)> &started);

}  // namespace list_loading
