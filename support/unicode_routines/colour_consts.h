#pragma once
// The suite's vocabulary of colours: 38 named standard colours, the words of
// the colour-and-typeface text, and the colour tables the tools offer.
// Colours are 32-bit values 0x00BBGGRR (red in the low byte).

#include <QString>

#include <array>
#include <bitset>
#include <functional>

namespace colour_consts {

enum Tstandard_colour {
    ButtonColour, HighlightBar, WindowCaption, Black, White, MidBrown, Maroon, Red, Blood,
    Green, Olive, Lime, VeryDarkGreen, VeryLightGreen, LightishGreen, GreyGreen, MoneyGreen,
    BottleGreen, LightBlue, Blue, SkyBlue, DarkishBlue, Navy, VeryDarkBlue, LightPink, Pink,
    ReddishPurple, LightPurple, Purple, Gray, LtGray, DkGray, Silver, MedGray, Yellow, Orange,
    DarkCream, Cream,
};
constexpr int StandardColourCount = Cream + 1;

struct tStandardColourRec {
    QString name;
    quint32 colour;
};

// The table, in the order of Tstandard_colour. Entries 0 to 2 follow the
// desktop's colours (button face, highlight, active window caption): see
// RefreshSystemColours.
extern std::array<tStandardColourRec, StandardColourCount> Standard_Colours;

// The English name of each entry, whatever the interface language.
QString EnglishColourName(Tstandard_colour c);

// Loads the names into the table in the interface language of the moment:
// translate gets each name's resource identifier ("_QVButtonColour" ...) and
// its English text; no translator gives the English names.
using TColourNameTranslator = std::function<QString(const QString &id, const QString &english)>;
void LoadStandardColourNames(const TColourNameTranslator &translate);

// Sets entries 0 to 2 from the application's palette (when there is one).
void RefreshSystemColours();

// Translatable words of the colour-and-typeface text.
extern const QString _QV_on_str;     // " on "
extern const QString _QV_typeface;   // "typeface:"
extern const QString _QV_bold;       // "bold"
extern const QString _QV_italics;    // "italics"
extern const QString _QVsublinhado;  // "underline"
extern const QString _QV_strikeout;  // "strikeout"

using TStandard_ColoursSet = std::bitset<StandardColourCount>;
extern const TStandard_ColoursSet LightColours;
extern const TStandard_ColoursSet WindowsColours;

// Every colour whose channels are each one of 00, 33, 66, 99, CC, FF, green
// changing slowest, then blue, red fastest; (102, 51, 102) and (51, 51, 153)
// are left out.
extern const std::array<quint32, 214> web_safe_colours;
extern const std::array<quint32, 13> web_safe_13_best;

// r + g * 256 + b * 65536.
constexpr quint32 RGBColour(quint32 r, quint32 g, quint32 b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

}  // namespace colour_consts
