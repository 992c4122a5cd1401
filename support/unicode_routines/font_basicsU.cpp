/*
 * Maps between charset bytes, Windows code pages, locale identifiers and charsets_set values, and
 * groups installed font families by charset. For each family, GetAllFontCharsets reads the OS/2
 * table through a QRawFont and files the family by the bits of its first code-page word. When that
 * word is zero, it uses the writing systems Qt reports instead. The same table reading feeds the
 * code-page and Unicode-range summaries and FontInfoFromFontname. charsetRows ties each enum value
 * to its byte, writing system and code-page bit.
 */
#include "font_basicsU.h"

#include "maths_routines.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

namespace font_basicsU {

namespace {

// Row i describes charsets_set value i. CharsetTypeFromCharsetByte returns a row index as the enum
// value, and CharsetByteFromCharsetType indexes rows by it, so the rows must stay in enum order.
struct CharsetRow {
    quint8 byte;
    const char *name;
    QFontDatabase::WritingSystem system;  // for fonts without code-page bits
    int codepageBit;                      // in the first code-page word
};

// In the order of charsets_set.
const CharsetRow charsetRows[CharsetCount] = {
    {163, "Vietnamese symbols", QFontDatabase::Vietnamese, 8},
    {130, "Korean Johab symbols", QFontDatabase::Korean, 21},
    {129, "Korean Hangeul symbols", QFontDatabase::Korean, 19},
    {136, "Chinese Big 5 symbols", QFontDatabase::TraditionalChinese, 20},
    {134, "Chinese GB 2312 symbols", QFontDatabase::SimplifiedChinese, 18},
    {128, "Japanese Shiftjis symbols", QFontDatabase::Japanese, 17},
    {178, "Arabic symbols", QFontDatabase::Arabic, 6},
    {161, "Greek symbols", QFontDatabase::Greek, 3},
    {204, "Cyrillic symbols", QFontDatabase::Cyrillic, 2},
    {238, "Eastern European symbols", QFontDatabase::Latin, 1},
    {186, "Baltic area symbols", QFontDatabase::Latin, 7},
    {162, "Turkish symbols", QFontDatabase::Latin, 4},
    {177, "Hebrew symbols", QFontDatabase::Hebrew, 5},
    {222, "Thai symbols", QFontDatabase::Thai, 16},
    {0, "Western European symbols", QFontDatabase::Latin, 0},
};

// Fonts that set this bit are filed under ANSI_CHARS.
constexpr int SymbolCodepageBit = 31;

// Only names and bytes are copied; font lists and installed flags are filled by
// GetAllFontCharsets.
std::array<charset_info, CharsetCount> makeCharsetInfo()
{
    std::array<charset_info, CharsetCount> a;
    for (int i = 0; i < CharsetCount; ++i) {
        a[size_t(i)].name = QString::fromLatin1(charsetRows[i].name);
        a[size_t(i)].n = charsetRows[i].byte;
    }
    return a;
}

// OpenType tables store words big-endian. An offset whose four bytes do not fit gives 0, so a
// short table yields zero words.
quint32 bigEndian32(const QByteArray &table, int offset)
{
    if (offset + 4 > table.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(table.constData()) + offset;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// NoFontMerging keeps Qt from drawing on other families, so the raw font comes from the one family
// Qt resolves for the name.
QRawFont rawFontOf(const QString &family)
{
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    return QRawFont::fromFont(font);
}

}  // namespace

// Keeps names sorted case-insensitively, with types at the same positions. A name equal to one
// present, ignoring case, is rejected with false, so "Arial" and "ARIAL" give one entry.
bool TFontNameList::Add(const QString &name, int fontType)
{
    const auto at = std::lower_bound(names.begin(), names.end(), name, [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (at != names.end() && at->compare(name, Qt::CaseInsensitive) == 0)
        return false;
    const qsizetype i = at - names.begin();
    names.insert(i, name);
    types.insert(i, fontType);
    return true;
}

void TFontNameList::Clear()
{
    names.clear();
    types.clear();
}

// A linear scan with the same case-insensitive test; it does not depend on the sort order.
int TFontNameList::IndexOf(const QString &name) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::array<charset_info, CharsetCount> charsetinfo = makeCharsetInfo();

// The index is the Unicode-range bit number, as UnicodeInfoFromFontSignature reads it. The 84
// names cover bits 0 to 83, so the fourth range word is never consulted.
const std::array<QString, 84> Unicode_ranges = {
    "Basic Latin", "Latin-1 Supplement", "Latin Extended-A", "Latin Extended-B",
    "IPA Extensions", "Spacing Modifier Letters", "Combining Diacritical Marks", "Greek",
    "Greek Symbols And Coptic", "Cyrillic", "Armenian", "Basic Hebrew",
    "Hebrew Extended (A and B blocks combined)", "Basic Arabic", "Arabic Extended",
    "Devanagari", "Bengali", "Gurmukhi", "Gujarati", "Oriya", "Tamil", "Telugu", "Kannada",
    "Malayalam", "Thai", "Lao", "Basic Georgian", "Georgian Extended", "Hangul Jamo",
    "Latin Extended Additional", "Greek Extended", "General Punctuation",
    "Superscripts And Subscripts", "Currency Symbols",
    "Combining Diacritical Marks For Symbols", "Letterlike Symbols", "Number Forms", "Arrows",
    "Mathematical Operators", "Miscellaneous Technical", "Control Pictures",
    "Optical Character Recognition", "Enclosed Alphanumerics", "Box Drawing",
    "Block Elements", "Geometric Shapes", "Miscellaneous Symbols", "Dingbats",
    "CJK Symbols And Punctuation", "Hiragana", "Katakana", "Bopomofo",
    "Hangul Compatibility Jamo", "CJK Miscellaneous", "Enclosed CJK Letters And Months",
    "CJK Compatibility", "Hangul", "Reserved for Unicode SubRanges",
    "Reserved for Unicode SubRanges", "CJK Unified Ideographs", "Private Use Area",
    "CJK Compatibility Ideographs", "Alphabetic Presentation Forms",
    "Arabic Presentation Forms-A", "Combining Half Marks", "CJK Compatibility Forms",
    "Small Form Variants", "Arabic Presentation Forms-B", "Halfwidth And Fullwidth Forms",
    "Specials", "Tibetan", "Syriac", "Thaana", "Sinhala", "Myanmar", "Ethiopic", "Cherokee",
    "Unified Canadian Syllabics", "Ogham", "Runic", "Khmer", "Mongolian", "Braille",
    "Yi, Yi Radicals",
};

// 3098 is tested before masking because 3098 & 0x1FF is 26, which the switch maps to 238 rather
// than 204.
quint8 CharsetByteFromLCID(quint32 lcid)
{
    if (lcid == 3098)
        return 204;
    switch (lcid & 0x1FF) {
    case 1: case 41: return 178;
    case 2: case 25: case 34: case 35: return 204;
    case 4: {
        // Chinese: the PRC and Singapore write simplified characters, Taiwan,
        // Hong Kong and Macau traditional ones.
        const quint32 sub = (lcid >> 10) & 0x3F;
        return sub == 2 || sub == 4 ? 134 : 136;
    }
    case 5: case 14: case 21: case 24: case 26: case 27: case 36: return 238;
    case 8: return 161;
    case 13: return 177;
    case 17: return 128;
    case 18: return 129;  // Korean: Hangeul (Johab is a charset, not a locale)
    case 30: return 222;
    case 31: return 162;
    case 37: case 38: case 39: return 186;
    case 42: return 163;
    // Only identifiers whose low nine bits are all set get 254, a byte that no row of charsetRows
    // holds.
    case 511: return 254;
    // 0 is the byte of the Western European row.
    default: return 0;
    }
}

quint32 CharsetToWindowsCodepage(quint8 charset)
{
    // Every byte in charsetRows has its own page here; 0, 254 and any other byte give 1252.
    switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252;
    }
}

charsets_set CharsetTypeFromCodepage(quint32 cp)
{
    switch (cp) {
    case 8: case 855: case 866: case 1251: case 10007: return RUSSIAN_CHARS;
    case 737: case 869: case 1253: case 10006: return GREEK_CHARS;
    case 771: case 775: case 1257: return BALTIC_CHARS;
    case 852: case 1250: return EASTEUROPE_CHARS;
    case 857: case 1254: case 10081: return TURKISH_CHARS;
    case 862: case 1255: return HEBREW_CHARS;
    case 874: return THAI_CHARS;
    case 932: case 10001: return SHIFTJIS_CHARS;
    case 936: return GB2312_CHARS;
    case 949: return HANGEUL_CHARS;
    case 950: return CHINESEBIG5_CHARS;
    case 1258: return VIETNAMESE_CHARS;
    case 1361: return JOHAB_CHARS;
    default: break;
    }
    // Checked after the switch: pages 708 to 720, 864 and 1256 are Arabic; any other unmatched
    // page counts as ANSI_CHARS.
    if ((cp >= 708 && cp <= 720) || cp == 864 || cp == 1256)
        return ARABIC_CHARS;
    return ANSI_CHARS;
}

charsets_set CharsetTypeFromCharsetByte(quint8 charset)
{
    // An unknown byte, such as the 254 that CharsetByteFromLCID can return, gives ANSI_CHARS.
    for (int i = 0; i < CharsetCount; ++i)
        if (charsetRows[i].byte == charset)
            return charsets_set(i);
    return ANSI_CHARS;
}

quint8 CharsetByteFromCharsetType(charsets_set type)
{
    // Values outside the table give 0.
    return type >= 0 && type < CharsetCount ? charsetRows[type].byte : 0;
}

FONTSIGNATURE FontSignatureOfRawFont(const QRawFont &font)
{
    FONTSIGNATURE s;
    if (!font.isValid())
        return s;
    const QByteArray os2 = font.fontTable("OS/2");
    // 58 bytes covers the four Unicode-range words at offsets 42 to 57.
    if (os2.size() < 58)
        return s;
    // The range words sit at 42, 46, 50 and 54. bigEndian32 gives 0 for any code-page word at 78
    // or 82 that a short table does not hold.
    for (int i = 0; i < 4; ++i)
        s.fsUsb[size_t(i)] = bigEndian32(os2, 42 + 4 * i);
    // The code-page words came with version 1 of the table.
    if ((quint8(os2[0]) << 8 | quint8(os2[1])) >= 1)
        for (int i = 0; i < 2; ++i)
            s.fsCsb[size_t(i)] = bigEndian32(os2, 78 + 4 * i);
    return s;
}

QString FamilyWithoutFoundry(const QString &family)
{
    // "Name [Maker]" becomes "Name". Requiring open > 0 keeps a name that begins with " [" whole.
    const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
    return open > 0 && family.endsWith(u']') ? family.left(open) : family;
}

void GetAllFontCharsets()
{
    // Every entry is reset first, so a second call rebuilds the lists instead of adding to them.
    for (charset_info &info : charsetinfo) {
        info.fonts.Clear();
        info.installed = false;
    }
    // Marks the entry installed and adds the name, cut to 32 units. Add drops a second family that
    // differs only in foundry or case.
    auto add = [](int entry, const QString &family, int type) {
        charsetinfo[size_t(entry)].installed = true;
        // One entry per family, however many foundries make it.
        charsetinfo[size_t(entry)].fonts.Add(FamilyWithoutFoundry(family).left(32), type);
    };
    for (const QString &family : QFontDatabase::families()) {
        if (family.startsWith(u'@'))
            continue;
        // Any scalable family counts as TRUETYPE_FONTTYPE; all others count as RASTER_FONTTYPE.
        const int type = QFontDatabase::isScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        const quint32 codepages = FontSignatureOfRawFont(rawFontOf(family)).fsCsb[0];
        // A family with any code-page bit is filed by those bits alone, and writing systems are
        // consulted only when the word is zero. A family with only the symbol bit therefore goes
        // to ANSI_CHARS and nowhere else.
        if (codepages != 0) {
            for (int i = 0; i < CharsetCount; ++i)
                if (maths_routines::IsBitSet32(charsetRows[i].codepageBit, codepages))
                    add(i, family, type);
            if (maths_routines::IsBitSet32(SymbolCodepageBit, codepages))
                add(ANSI_CHARS, family, type);
            continue;
        }
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        for (int i = 0; i < CharsetCount; ++i)
            if (systems.contains(charsetRows[i].system))
                add(i, family, type);
    }
}

QString CodepageInfoFromFontSignature(const FONTSIGNATURE &signature)
{
    static const std::pair<int, const char *> names[] = {
        {0, "Western Europe"}, {1, "Eastern Europe"}, {2, "Cyrillic"}, {3, "Greek"},
        {4, "Turkish"}, {5, "Hebrew"}, {6, "Arabic"}, {7, "Baltic"}, {8, "Vietnamese"},
        {16, "Thai"}, {17, "JIS/Japan"}, {18, "Chinese Simplified"}, {19, "Korean Hangeul"},
        {20, "Chinese Taiwan & HK"}, {21, "Johab"},
    };
    // Only the first word: the second one describes OEM code pages, whose
    // bits would otherwise be read as Thai, Japanese and so on.
    const quint32 w = signature.fsCsb[0];
    // Names come in bit order, joined with CR LF; no set bit gives an empty string.
    QStringList out;
    for (const auto &[bit, name] : names)
        if (maths_routines::IsBitSet32(bit, w))
            out << QString::fromLatin1(name);
    return out.join(QStringLiteral("\r\n"));
}

QString UnicodeInfoFromFontSignature(const FONTSIGNATURE &signature)
{
    QStringList out;
    // bit / 32 picks the word and bit % 32 the bit within it. Bit 70 reads bit 6 of the third word
    // and yields "Tibetan".
    for (int bit = 0; bit < int(Unicode_ranges.size()); ++bit)
        if (maths_routines::IsBitSet32(bit % 32, signature.fsUsb[size_t(bit / 32)]))
            out << Unicode_ranges[size_t(bit)];
    return out.join(QStringLiteral("\r\n"));
}

Tmy_font_info FontInfoFromFontname(const QString &faceName, quint8 charset)
{
    Q_UNUSED(charset);  // a Qt font has no charset: the family decides the glyphs
    Tmy_font_info info;
    info.font_signature = FontSignatureOfRawFont(rawFontOf(faceName));
    const auto &usb = info.font_signature.fsUsb;
    // Any set range bit other than bits 0 and 1 (Basic Latin, Latin-1 Supplement) counts; a font
    // setting only those two gives false.
    info.has_extra_glyphs = (usb[0] & ~quint32(3)) != 0 || usb[1] != 0 || usb[2] != 0 || usb[3] != 0;
    return info;
}

}  // namespace font_basicsU
