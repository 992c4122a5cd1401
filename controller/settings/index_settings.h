#pragma once
// Changes to the Tallyset index settings record, which several settings
// pages and dialogs share: each reads the record fresh, changes its own
// fields and writes it back, so one never undoes another's change.

#include "Wdef.h"

#include <functional>

namespace index_settings {

// Reads the record, lets change alter it, writes it back.
void ChangeWordlistIndexSettings(const std::function<void(Wdef::wordlist_index_rec32 &)> &change);

// The collocate blocker ("stop at", 0-6) is kept in three places: the index
// record (twice) and the Siftline settings record. This sets all three.
constexpr quint8 StopAtChoiceCount = 7;
void SetStopAtChoice(quint8 choice);
// The choice as the index record holds it.
quint8 GetStopAtChoice();

}  // namespace index_settings
