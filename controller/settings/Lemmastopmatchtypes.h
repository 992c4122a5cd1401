#pragma once
// What the Settings window decided for each list kind (lemma, match, stop,
// relation, in the lemmatiser's kind order): the main window tells the tools
// after OK, then the decisions are cleared so that a later OK does not
// repeat them.

#include <QtGlobal>

#include <array>

namespace Lemmastopmatchtypes {

enum : quint8 { ReloadUnchanged = 0, ReloadLoaded = 1, ReloadCleared = 2 };

extern std::array<quint8, 4> file_reload;

// The decisions as they stand, clearing them.
std::array<int, 4> TakeFileReloads();

}  // namespace Lemmastopmatchtypes
