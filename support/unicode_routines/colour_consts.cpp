/*
 * Holds the standard colour table and the fixed colour tables, all filled at static start-up from
 * one constant table of identifiers, English names and colours. Standard_Colours starts with the
 * English names. LoadStandardColourNames later replaces only the names through a translator.
 * RefreshSystemColours overwrites only the colours of entries 0 to 2 from the application palette,
 * each time it is called.
 */
#include "colour_consts.h"

#include <QGuiApplication>
#include <QPalette>

namespace colour_consts {

namespace {

// One row per Tstandard_colour, in enum order, since EnglishColourName and LoadStandardColourNames
// index kEntries directly. Two pairs share a colour (Grey and Dark Grey are 128,128,128; Light
// Grey and Silver are 192,192,192), so a lookup by colour finds the earlier entry.
struct Entry {
    const char *id;  // resource string identifier
    const char *name;
    quint32 colour;
};

// English names and fixed colours; entries 0 to 2 take the desktop's.
constexpr Entry kEntries[StandardColourCount] = {
    {"_QVButtonColour", "Button Colour", RGBColour(240, 240, 240)},
    {"_QVHighlightBar", "Highlight Bar", RGBColour(0, 120, 215)},
    {"_QVWindowCaption", "Window Caption", RGBColour(153, 180, 209)},
    {"_QVBlack", "Black", RGBColour(0, 0, 0)},
    {"_QVWhite", "White", RGBColour(255, 255, 255)},
    {"_QVMidBrown", "Mid Brown", RGBColour(102, 0, 0)},
    {"_QVMaroon", "Maroon", RGBColour(128, 0, 0)},
    {"_QVRed", "Red", RGBColour(255, 0, 0)},
    {"_QVBlood", "Blood", RGBColour(204, 0, 51)},
    {"_QVGreen", "Green", RGBColour(0, 128, 0)},
    {"_QVOlive", "Olive", RGBColour(128, 128, 0)},
    {"_QVLime", "Lime", RGBColour(0, 255, 0)},
    {"_QVVeryDarkGreen", "V. Dark Green", RGBColour(0, 51, 0)},
    {"_QVVeryLightGreen", "V. Light Green", RGBColour(153, 255, 0)},
    {"_QVLightishGreen", "Lightish Green", RGBColour(0, 153, 0)},
    {"_QVGreyGreen", "Grey-Green", RGBColour(0, 128, 128)},
    {"_QVDollarGreen", "Dollar Green", RGBColour(192, 220, 192)},
    {"_QVBottleGreen", "Bottle Green", RGBColour(0, 102, 102)},
    {"_QVLightBlue", "Light Blue", RGBColour(0, 255, 255)},
    {"_QVBlue", "Blue", RGBColour(0, 0, 255)},
    {"_QVSkyBlue", "Sky Blue", RGBColour(166, 202, 240)},
    {"_QVDarkishBlue", "Darkish Blue", RGBColour(0, 102, 153)},
    {"_QVNavy", "Navy", RGBColour(0, 0, 128)},
    {"_QVVeryDarkBlue", "V. Dark Blue", RGBColour(0, 0, 102)},
    {"_QVLightPink", "Light Pink", RGBColour(255, 153, 255)},
    {"_QVPink", "Pink", RGBColour(204, 102, 255)},
    {"_QVReddishPurple", "Reddish Purple", RGBColour(255, 51, 153)},
    {"_QVLightPurple", "Light Purple", RGBColour(255, 0, 255)},
    {"_QVPurple", "Purple", RGBColour(128, 0, 128)},
    {"_QVGrey", "Grey", RGBColour(128, 128, 128)},
    {"_QVLightGrey", "Light Grey", RGBColour(192, 192, 192)},
    {"_QVDarkGrey", "Dark Grey", RGBColour(128, 128, 128)},
    {"_QVSilver", "Silver", RGBColour(192, 192, 192)},
    {"_QVMediumGrey", "Medium Grey", RGBColour(160, 160, 164)},
    {"_QVYellow", "Yellow", RGBColour(255, 255, 0)},
    {"_QVOrange", "Orange", RGBColour(255, 204, 51)},
    {"_QVDarkCream", "Dark Cream", RGBColour(255, 255, 204)},
    {"_QVCream", "Cream", RGBColour(255, 251, 240)},
};

// Runs during static initialisation, before any translator can be bound, so the table starts with
// the English names.
std::array<tStandardColourRec, StandardColourCount> initialTable()
{
    std::array<tStandardColourRec, StandardColourCount> t;
    for (int i = 0; i < StandardColourCount; ++i)
        t[i] = {QString::fromLatin1(kEntries[i].name), kEntries[i].colour};
    return t;
}

// Sets one bit per listed enum value; a repeated member sets the same bit again.
TStandard_ColoursSet setOf(std::initializer_list<Tstandard_colour> members)
{
    TStandard_ColoursSet s;
    for (auto m : members)
        s.set(m);
    return s;
}

// Each channel takes the six steps 0, 51, 102, 153, 204 and 255, giving 6 × 6 × 6 = 216 colours.
// Skipping the two excluded ones leaves exactly 214, so k ends at the array's size; changing the
// exclusions would make k overrun or underfill the array.
std::array<quint32, 214> webSafe()
{
    std::array<quint32, 214> out{};
    int k = 0;
    for (quint32 g = 0; g <= 255; g += 51)
        for (quint32 b = 0; b <= 255; b += 51)
            for (quint32 r = 0; r <= 255; r += 51) {
                const quint32 c = RGBColour(r, g, b);
                if (c != RGBColour(102, 51, 102) && c != RGBColour(51, 51, 153))
                    out[k++] = c;
            }
    return out;
}

// Alpha is dropped, giving the table's 0x00BBGGRR layout.
quint32 fromQColor(const QColor &c) { return RGBColour(c.red(), c.green(), c.blue()); }

}  // namespace

std::array<tStandardColourRec, StandardColourCount> Standard_Colours = initialTable();

// Reads the constant table rather than Standard_Colours, so loaded translations never change the
// result; c must be a valid enum value because the index is not checked.
QString EnglishColourName(Tstandard_colour c) { return QString::fromLatin1(kEntries[c].name); }

// Colours, including the palette colours of entries 0 to 2, are kept. An empty std::function
// counts as no translator.
void LoadStandardColourNames(const TColourNameTranslator &translate)
{
    for (int i = 0; i < StandardColourCount; ++i) {
        const QString english = QString::fromLatin1(kEntries[i].name);
        Standard_Colours[i].name =
            translate ? translate(QString::fromLatin1(kEntries[i].id), english) : english;
    }
}

void RefreshSystemColours()
{
    // qGuiApp is a plain cast of the application object: a process with only
    // a QCoreApplication has no palette and keeps the fixed colours.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Only the Active colour group is read; inactive and disabled colours are never used.
    const QPalette p = QGuiApplication::palette();
    Standard_Colours[ButtonColour].colour = fromQColor(p.color(QPalette::Active, QPalette::Button));
    Standard_Colours[HighlightBar].colour =
        fromQColor(p.color(QPalette::Active, QPalette::Highlight));
    // Desktops draw active title bars in the window colour.
    Standard_Colours[WindowCaption].colour =
        fromQColor(p.color(QPalette::Active, QPalette::Window));
}

const QString _QV_on_str = QStringLiteral(" on ");
const QString _QV_typeface = QStringLiteral("typeface:");
const QString _QV_bold = QStringLiteral("bold");
const QString _QV_italics = QStringLiteral("italics");
const QString _QVsublinhado = QStringLiteral("underline");
const QString _QV_strikeout = QStringLiteral("strikeout");

// Bits are indexed by Tstandard_colour. WindowsColours holds exactly the three entries that
// RefreshSystemColours can change.
const TStandard_ColoursSet LightColours =
    setOf({ButtonColour, White, VeryLightGreen, MoneyGreen, SkyBlue, LightPink, LtGray, Silver,
           Yellow, Orange, DarkCream, Cream});
const TStandard_ColoursSet WindowsColours = setOf({ButtonColour, HighlightBar, WindowCaption});

const std::array<quint32, 214> web_safe_colours = webSafe();

const std::array<quint32, 13> web_safe_13_best = {
    RGBColour(102, 0, 0),     RGBColour(0, 0, 102),     RGBColour(0, 51, 255),
    RGBColour(0, 51, 0),      RGBColour(153, 255, 0),   RGBColour(0, 153, 0),
    RGBColour(204, 102, 255), RGBColour(255, 153, 255), RGBColour(255, 51, 153),
    RGBColour(255, 204, 51),  RGBColour(255, 255, 204), RGBColour(0, 102, 102),
    RGBColour(153, 255, 255),
};

}  // namespace colour_consts
