#pragma once
// A TrueType font made by the tests, so that drawing tests measure known
// glyphs and not whatever fonts the machine has: every character it covers
// (printable ASCII, Hebrew letters, the Arabic block) is one box of ink,
// 100 units of room either side; the box of character c is
// 200 + 100 * (c % 4) units wide, so the boxes tell characters apart. The
// blank advances 600 units and has no ink. 1000 units to the em.

#include <QString>

namespace fixture_font {

// The family of the font, registered with the application on first use;
// empty when it could not be.
QString Family();
// The width of the box of character c, in units.
int InkUnits(char16_t c);

}  // namespace fixture_font
