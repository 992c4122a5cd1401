/*
 * Keeps the read-change-write of the shared index record in one place. It also sets the stop-at
 * choice in all three fields that hold it.
 */
#include "index_settings.h"

#include "VEDRIX5.h"

#include <algorithm>

namespace index_settings {

void ChangeWordlistIndexSettings(const std::function<void(Wdef::wordlist_index_rec32 &)> &change)
{
    Wdef::wordlist_index_rec32 rec = VEDRIX5::GetWordlistIndexSettings();
    change(rec);
    VEDRIX5::SetWordlistIndexSettings(rec);
}

void SetStopAtChoice(quint8 choice)
{
    // Out-of-range choices are clamped to the last one, so 9 becomes 6.
    choice = std::min<quint8>(choice, StopAtChoiceCount - 1);
    ChangeWordlistIndexSettings([choice](Wdef::wordlist_index_rec32 &rec) {
        rec.stop_at = choice;
        rec.stop_at_copy = choice;
    });
    VEDRIX5::GetConcSaveRec()->stop_at = choice;
}

quint8 GetStopAtChoice() { return VEDRIX5::GetWordlistIndexSettings().stop_at; }

}  // namespace index_settings
