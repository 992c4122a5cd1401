/*
 * Computes the Windows-style class words from ICU properties. tableIndex chooses one of three
 * forms, and compute dispatches to ctype1, ctype2 or ctype3. Basic-plane answers come from a 3 x
 * 65536 table that bmp builds once, on its first call. Supplementary code points are computed on
 * every call. GetStringTypeW joins a surrogate pair into one code point and gives that code
 * point's class to both of its units.
 */
#include "qvchartypes.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <array>
#include <memory>

namespace qvchartypes {
namespace {

bool isAlpha(UChar32 c, int8_t gc)
{
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || gc == U_NON_SPACING_MARK
           || gc == U_COMBINING_SPACING_MARK || gc == U_ENCLOSING_MARK;
}

// U_MASK turns a category into one bit, so every P* and S* category matches; for example, '+' (Sm)
// gets C1_PUNCT.
bool isPunctOrSymbol(int8_t gc)
{
    return (U_MASK(gc) & (U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

// Surrogate units (Cs) count as unassigned here, so a lone surrogate gets no class of its own.
bool assigned(int8_t gc) { return gc != U_UNASSIGNED && gc != U_SURROGATE; }

quint16 ctype1(UChar32 c)
{
    const int8_t gc = u_charType(c);
    if (!assigned(gc))
        return 0;
    // Bits are set independently of each other; for example, 'A' gets DEFINED, UPPER, XDIGIT and
    // ALPHA, which is 0x0381.
    quint16 t = C1_DEFINED;
    if (gc == U_UPPERCASE_LETTER || gc == U_TITLECASE_LETTER)
        t |= C1_UPPER;
    if (gc == U_LOWERCASE_LETTER)
        t |= C1_LOWER;
    // The numeric-type test adds digits outside Nd, such as U+00B2, which is category No.
    if (gc == U_DECIMAL_DIGIT_NUMBER
        || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_DIGIT)
        t |= C1_DIGIT;
    if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE))
        t |= C1_SPACE;
    if (isPunctOrSymbol(gc))
        t |= C1_PUNCT;
    if (gc == U_CONTROL_CHAR)
        t |= C1_CNTRL;
    // TAB is Cc, not Zs, so it is added by hand; it ends up with CNTRL, SPACE and BLANK.
    if (gc == U_SPACE_SEPARATOR || c == 0x09)
        t |= C1_BLANK;
    if (u_hasBinaryProperty(c, UCHAR_HEX_DIGIT))
        t |= C1_XDIGIT;
    if (isAlpha(c, gc))
        t |= C1_ALPHA;
    return t;
}

quint16 ctype2(UChar32 c)
{
    if (!assigned(u_charType(c)))
        return C2_NOTAPPLICABLE;
    // Bidi classes not listed, such as NSM or the embedding controls, fall to 0.
    switch (u_charDirection(c)) {
    case U_LEFT_TO_RIGHT: return C2_LEFTTORIGHT;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC: return C2_RIGHTTOLEFT;
    case U_EUROPEAN_NUMBER: return C2_EUROPENUMBER;
    case U_EUROPEAN_NUMBER_SEPARATOR: return C2_EUROPESEPARATOR;
    case U_EUROPEAN_NUMBER_TERMINATOR: return C2_EUROPETERMINATOR;
    case U_ARABIC_NUMBER: return C2_ARABICNUMBER;
    case U_COMMON_NUMBER_SEPARATOR: return C2_COMMONSEPARATOR;
    case U_BLOCK_SEPARATOR: return C2_BLOCKSEPARATOR;
    case U_SEGMENT_SEPARATOR: return C2_SEGMENTSEPARATOR;
    case U_WHITE_SPACE_NEUTRAL: return C2_WHITESPACE;
    case U_OTHER_NEUTRAL: return C2_OTHERNEUTRAL;
    default: return C2_NOTAPPLICABLE;
    }
}

bool isLexical(UChar32 c)
{
    switch (c) {
    case 0x002D: case 0x003D: case 0x00AA: case 0x00AD: case 0x00BA:
    case 0x0640: case 0x2010: case 0x2011:
        return true;
    default:
        return false;
    }
}

quint16 ctype3(UChar32 c)
{
    const int8_t gc = u_charType(c);
    if (!assigned(gc))
        return 0;
    // There is no defined bit in this form, so an assigned character with none of these properties
    // also gives 0.
    quint16 t = 0;
    if (gc == U_NON_SPACING_MARK || gc == U_ENCLOSING_MARK)
        t |= C3_NONSPACING;
    if (u_hasBinaryProperty(c, UCHAR_DIACRITIC))
        t |= C3_DIACRITIC;
    if (u_getIntPropertyValue(c, UCHAR_INDIC_SYLLABIC_CATEGORY) == U_INSC_VOWEL_DEPENDENT)
        t |= C3_VOWELMARK;
    if (U_MASK(gc) & U_GC_S_MASK)
        t |= C3_SYMBOL;
    if (uscript_hasScript(c, USCRIPT_KATAKANA))
        t |= C3_KATAKANA;
    if (uscript_hasScript(c, USCRIPT_HIRAGANA))
        t |= C3_HIRAGANA;
    // Ambiguous and neutral widths get neither the half-width nor the full-width bit.
    const int ea = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    if (ea == U_EA_HALFWIDTH || ea == U_EA_NARROW)
        t |= C3_HALFWIDTH;
    if (ea == U_EA_FULLWIDTH || ea == U_EA_WIDE)
        t |= C3_FULLWIDTH;
    if (u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC))
        t |= C3_IDEOGRAPH;
    if (c == 0x0640)
        t |= C3_KASHIDA;
    if (isLexical(c))
        t |= C3_LEXICAL;
    if (isAlpha(c, gc))
        t |= C3_ALPHA;
    return t;
}

int tableIndex(quint32 infoType)
{
    // infoType must be exactly one type; a combined value such as 3 gives -1.
    switch (infoType) {
    case CT_CTYPE1: return 0;
    case CT_CTYPE2: return 1;
    case CT_CTYPE3: return 2;
    default: return -1;
    }
}

quint16 compute(char32_t cp, int table)
{
    switch (table) {
    case 0: return ctype1(UChar32(cp));
    case 1: return ctype2(UChar32(cp));
    default: return ctype3(UChar32(cp));
    }
}

// The basic plane, all three forms; surrogate units carry only their bit.
struct BmpTable {
    // Three words for each of 65536 units, 393216 bytes in all, allocated on the heap through bmp.
    std::array<std::array<quint16, 0x10000>, 3> words;
    BmpTable()
    {
        for (int k = 0; k < 3; ++k)
            for (char32_t c = 0; c < 0x10000; ++c)
                words[k][c] = compute(c, k);
        // The loop above gave the surrogates 0 in every form; here only CT_CTYPE3 gets their
        // surrogate bits.
        for (char32_t c = 0xD800; c < 0xDC00; ++c)
            words[2][c] = C3_HIGHSURROGATE;
        for (char32_t c = 0xDC00; c < 0xE000; ++c)
            words[2][c] = C3_LOWSURROGATE;
    }
};

const BmpTable &bmp()
{
    // A function-local static is initialised once, with thread-safe initialisation, so only the
    // first call pays for building the table.
    static const std::unique_ptr<BmpTable> table = std::make_unique<BmpTable>();
    return *table;
}

}  // namespace

quint16 TypeOf(char32_t cp, quint32 infoType)
{
    const int k = tableIndex(infoType);
    if (k < 0 || cp > 0x10FFFF)
        return 0;
    if (cp < 0x10000)
        return bmp().words[k][cp];
    // Code points from U+10000 to U+10FFFF are not cached and are computed on every call.
    return compute(cp, k);
}

bool GetStringTypeW(quint32 infoType, const char16_t *src, qsizetype length, quint16 *out)
{
    const int k = tableIndex(infoType);
    // A length of 0 returns true and writes nothing; out must have room for length words.
    if (k < 0 || length < 0)
        return false;
    const auto &table = bmp().words[k];
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t u = src[i];
        const bool high = u >= 0xD800 && u < 0xDC00;
        // A pair needs its low unit inside length. A high unit at the end, or one followed by a
        // non-low unit, falls through to the table, which gives only its surrogate bit.
        if (high && i + 1 < length && src[i + 1] >= 0xDC00 && src[i + 1] < 0xE000) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            const quint16 t = compute(cp, k);
            // In CT_CTYPE3 each unit adds its own surrogate bit; in the other two forms both units
            // get the same word.
            const quint16 extra = (k == 2) ? C3_HIGHSURROGATE : 0;
            out[i] = t | extra;
            out[i + 1] = t | ((k == 2) ? C3_LOWSURROGATE : 0);
            // Together with the loop's own increment, this steps past the low unit that was just
            // written.
            ++i;
            continue;
        }
        out[i] = table[u];
    }
    return true;
}

}  // namespace qvchartypes
