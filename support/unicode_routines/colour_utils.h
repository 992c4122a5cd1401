#pragma once
// Colours as text: a standard name or "r,g,b", and the colour-and-typeface
// text "<foreground> on <background>; typeface:<styles>" in which the suite
// stores each display colour with its background and typeface styles.

#include "Wdef_mini.h"

#include <QString>

namespace colour_utils {

// Typeface style bits of a colour-and-typeface entry.
enum TypefaceBit : quint8 {
    tfBold = 0x02, tfItalics = 0x04, tfUnderline = 0x08, tfStrikeout = 0x10,
};
constexpr quint8 AllTypefaceBits = tfBold | tfItalics | tfUnderline | tfStrikeout;

// The name of the first standard colour with this colour, else empty.
QString NameFromColour(quint32 colour);
// name must be in capitals ("GRAY" reads as "GREY"); the standard names in
// the interface language and in English are both accepted.
bool ColourFromName(const QString &name, quint32 &colour);
// The colour of a standard name (any case) or of an "r,g,b" text; 0 (black)
// for a text that is neither.
quint32 ColourStrToLongint(const QString &text);
// The standard name, else "r,g,b" of the low three bytes.
QString LongintToColourStr(quint32 colour);

// "<foreground> on <background>; typeface:" followed by the words of the
// styles set, in the order bold, italics, underline, strikeout.
QString TranslateFromColour(quint32 foreground, quint32 background, quint8 styles);
// Reads a colour-and-typeface text into entry index of the record. A colour
// that is neither a standard name nor a complete "r,g,b" is left as it was;
// when "typeface:" is present the four style bits are set from its words
// exactly, else the typeface byte is left as it was. An index outside the
// record changes nothing.
void TranslateToColour(Wdef_mini::colour_and_typeface_rec &record, int index,
                       const QString &text);

}  // namespace colour_utils
