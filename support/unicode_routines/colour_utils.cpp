/*
 * Converts colours to and from text and parses the colour-and-typeface text of a display entry.
 * Name lookups go through ColourFromName, which refreshes the palette entries first and accepts
 * either the loaded name or the English one. Parsing falls back to an "r,g,b" triple when no name
 * matches. TranslateFromColour writes the text that TranslateToColour reads back, using the shared
 * words from colour_consts.
 */
#include "colour_utils.h"

#include "colour_consts.h"
#include "int_conversion.h"

#include <QStringList>

#include <array>

namespace colour_utils {

using namespace colour_consts;

namespace {

// Holding the word's address rather than a copy means building kStyles reads nothing from strings
// defined in colour_consts.cpp, whose start-up order relative to this file is not fixed.
struct StyleWord {
    const QString *word;
    quint8 bit;
};

const StyleWord kStyles[] = {
    {&_QV_bold, tfBold},
    {&_QV_italics, tfItalics},
    {&_QVsublinhado, tfUnderline},
    {&_QV_strikeout, tfStrikeout},
};

// Three whole numbers separated by commas; each keeps its low 8 bits.
bool rgbFromText(const QString &text, quint32 &colour)
{
    // Exactly three fields are needed: "10,20" and "10,20,30,40" both fail. Any field that does
    // not convert also fails, and colour is written only after all three succeed.
    const QStringList parts = text.split(u',');
    if (parts.size() != 3)
        return false;
    qint32 v[3];
    for (int i = 0; i < 3; ++i)
        if (!int_conversion::TryStrToInt(parts[i], &v[i]))
            return false;
    colour = RGBColour(quint32(v[0]), quint32(v[1]), quint32(v[2]));
    return true;
}

// ColourFromName wants capitals, so "sky blue" is raised to "SKY BLUE" and matches Sky Blue before
// any r,g,b parse is tried.
bool colourFromText(const QString &text, quint32 &colour)
{
    return ColourFromName(text.toUpper(), colour) || rgbFromText(text, colour);
}

}  // namespace

// Refreshing first lets entries 0 to 2 match the current palette. Entries are compared in table
// order, so 128,128,128 gives Grey rather than Dark Grey, in the language last loaded.
QString NameFromColour(quint32 colour)
{
    RefreshSystemColours();
    for (const auto &entry : Standard_Colours)
        if (entry.colour == colour)
            return entry.name;
    return {};
}

namespace {

// name.toUpper() == wanted, without building the capitals where both are
// ASCII (colour names nearly always are).
bool capitalsAre(const QString &name, const QString &wanted)
{
    // On ASCII, raising only a to z agrees with toUpper. Any other character sends both strings
    // through toUpper.
    const auto ascii = [](QStringView s) {
        for (const QChar c : s)
            if (c.unicode() >= 0x80)
                return false;
        return true;
    };
    if (!ascii(name) || !ascii(wanted))
        return name.toUpper() == wanted;
    if (name.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = name[i].unicode();
        if (c >= u'a' && c <= u'z')
            c -= u'a' - u'A';
        if (c != wanted[i].unicode())
            return false;
    }
    return true;
}

}  // namespace

bool ColourFromName(const QString &name, quint32 &colour)
{
    RefreshSystemColours();
    // Built once, on the first call, and kept for the rest of the process.
    static const auto english = [] {
        std::array<QString, StandardColourCount> names;
        for (int i = 0; i < StandardColourCount; ++i)
            names[size_t(i)] = EnglishColourName(Tstandard_colour(i));
        return names;
    }();
    QString wanted = name;
    // Only the first GRAY is replaced: "LIGHT GRAY" becomes "LIGHT GREY" and matches Light Grey.
    const qsizetype gray = wanted.indexOf(u"GRAY");
    if (gray >= 0)
        wanted.replace(gray, 4, QStringLiteral("GREY"));
    for (int i = 0; i < StandardColourCount; ++i) {
        // For each entry the loaded name is tried before the English one; the first entry matching
        // either wins.
        if (capitalsAre(Standard_Colours[i].name, wanted) || capitalsAre(english[size_t(i)], wanted)) {
            colour = Standard_Colours[i].colour;
            return true;
        }
    }
    return false;
}

quint32 ColourStrToLongint(const QString &text)
{
    quint32 colour = 0;
    // A failed parse and black both give 0, so callers cannot tell them apart.
    return colourFromText(text.trimmed(), colour) ? colour : 0;
}

QString LongintToColourStr(quint32 colour)
{
    const QString name = NameFromColour(colour);
    if (!name.isEmpty())
        return name;
    // The fourth byte is ignored: an unnamed 0x00332211 gives "17,34,51".
    return QStringLiteral("%1,%2,%3").arg(QString::number(colour & 0xFF),
                                          QString::number((colour >> 8) & 0xFF),
                                          QString::number((colour >> 16) & 0xFF));
}

QString TranslateFromColour(quint32 foreground, quint32 background, quint8 styles)
{
    // Style words are appended with no separator, as in "bolditalics". TranslateToColour finds
    // them by substring, so such text still reads back.
    QString text = LongintToColourStr(foreground) + _QV_on_str + LongintToColourStr(background)
                   + u"; " + _QV_typeface;
    for (const auto &s : kStyles)
        if (styles & s.bit)
            text += *s.word;
    return text;
}

void TranslateToColour(Wdef_mini::colour_and_typeface_rec &record, int index,
                       const QString &text)
{
    if (index < 0 || index >= Wdef_mini::ColourElementCount)
        return;
    // The text is lowered, so markers and style words are matched in lower case; colourFromText
    // raises colour names again.
    const QString lower = text.toLower().trimmed();
    QString fore = lower, back, styles;
    bool hasStyles = false;
    // Without " on ", the whole text is the foreground, and both background and typeface stay
    // unchanged.
    const qsizetype on = lower.indexOf(_QV_on_str);
    if (on >= 0) {
        fore = lower.left(on).trimmed();
        back = lower.mid(on + _QV_on_str.size()).trimmed();
        const QString marker = u"; " + _QV_typeface;
        // The marker is searched only after " on ", so typeface words without a background leave
        // the typeface byte alone.
        const qsizetype at = back.indexOf(marker);
        if (at >= 0) {
            hasStyles = true;
            styles = back.mid(at + marker.size()).trimmed();
            back = back.left(at).trimmed();
        }
    }
    quint32 colour;
    if (colourFromText(fore, colour))
        record.colours[index][0] = colour;
    if (colourFromText(back, colour))
        record.colours[index][1] = colour;
    if (hasStyles) {
        // Bits outside the four style bits are kept; the four are cleared, then set only for the
        // words present.
        quint8 bits = record.typefaces[index] & quint8(~AllTypefaceBits);
        for (const auto &s : kStyles)
            if (styles.contains(*s.word))
                bits |= s.bit;
        record.typefaces[index] = bits;
    }
}

}  // namespace colour_utils
