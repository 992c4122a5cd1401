#pragma once
// Font charsets, code pages and locale ids mapped onto each other; for each
// of the 15 charsets the installed font families that support it; and a
// font's coverage described from its font signature (the Unicode-range and
// code-page words of its OS/2 table).

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QRawFont;

namespace font_basicsU {

enum charsets_set {
    VIETNAMESE_CHARS, JOHAB_CHARS, HANGEUL_CHARS, CHINESEBIG5_CHARS, GB2312_CHARS,
    SHIFTJIS_CHARS, ARABIC_CHARS, GREEK_CHARS, RUSSIAN_CHARS, EASTEUROPE_CHARS, BALTIC_CHARS,
    TURKISH_CHARS, HEBREW_CHARS, THAI_CHARS, ANSI_CHARS,
};
constexpr int CharsetCount = ANSI_CHARS + 1;

// Font types as the font list keeps them.
constexpr int RASTER_FONTTYPE = 1;
constexpr int TRUETYPE_FONTTYPE = 4;

// Face names kept in case-insensitive order, each once, with its font type.
class TFontNameList {
public:
    // False when the name is there already.
    bool Add(const QString &name, int fontType);
    void Clear();
    int Count() const { return int(names.size()); }
    int IndexOf(const QString &name) const;  // -1 when absent
    const QStringList &Names() const { return names; }
    int FontType(int index) const { return types.value(index); }

private:
    QStringList names;
    QList<int> types;
};

struct charset_info {
    QString name;
    TFontNameList fonts;
    quint8 n = 0;
    bool installed = false;
};
extern std::array<charset_info, CharsetCount> charsetinfo;

// The font signature: four Unicode-subset words and two code-page words.
struct FONTSIGNATURE {
    std::array<quint32, 4> fsUsb{};
    std::array<quint32, 2> fsCsb{};
};

struct Tmy_font_info {
    FONTSIGNATURE font_signature;
    bool has_extra_glyphs = false;
};

// Names of the Unicode-subset bits 0 to 83, in bit order.
extern const std::array<QString, 84> Unicode_ranges;

quint8 CharsetByteFromLCID(quint32 lcid);
quint32 CharsetToWindowsCodepage(quint8 charset);
charsets_set CharsetTypeFromCodepage(quint32 codepage);
charsets_set CharsetTypeFromCharsetByte(quint8 charset);
quint8 CharsetByteFromCharsetType(charsets_set type);

// Fills charsetinfo from the installed font families: a family joins the
// list of every charset whose code-page bit its OS/2 table sets (the symbol
// code page counts as Western European); a family without code-page bits
// joins by the writing systems the font database gives it. Families whose
// name begins with "@" (vertical fonts) are left out.
void GetAllFontCharsets();
// A family name as the font lists show it: without the foundry that the
// font database adds in brackets when two foundries make a family of the
// same name ("Nimbus Sans [urw]" is "Nimbus Sans").
QString FamilyWithoutFoundry(const QString &family);

// The code pages named by the first code-page word, joined by CR LF.
QString CodepageInfoFromFontSignature(const FONTSIGNATURE &signature);
// The names of the Unicode-subset bits set, in bit order, joined by CR LF.
QString UnicodeInfoFromFontSignature(const FONTSIGNATURE &signature);
// The signature of the font the family name and charset give; a font
// "has extra glyphs" when it covers ranges beyond Basic Latin and Latin-1.
Tmy_font_info FontInfoFromFontname(const QString &faceName, quint8 charset);
// The signature read from a loaded font's OS/2 table (all zero without one).
FONTSIGNATURE FontSignatureOfRawFont(const QRawFont &font);

}  // namespace font_basicsU
