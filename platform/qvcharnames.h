#pragma once
// Unicode character names (the names library of the suite), from ICU.

#include <QString>

namespace qvcharnames {

// The character's Unicode name ("LATIN CAPITAL LETTER A"); empty for a code
// without one (controls, unassigned codes, codes beyond U+10FFFF).
QString CardinalToUnicodeName(quint32 code);

}  // namespace qvcharnames
