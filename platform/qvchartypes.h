#pragma once
// Character classes in the three forms the Windows string-type service gives
// them (CT_CTYPE1, CT_CTYPE2, CT_CTYPE3), derived from ICU's properties.
//
// The rules, one per bit (general category "gc", bidi class "bc", East Asian
// width "ea"):
//   CT_CTYPE1
//     C1_UPPER   gc Lu or Lt          C1_LOWER   gc Ll
//     C1_DIGIT   gc Nd, or numeric type Digit (superscript and circled digits)
//     C1_SPACE   White_Space          C1_BLANK   gc Zs, and TAB
//     C1_PUNCT   gc P* or S*          C1_CNTRL   gc Cc
//     C1_XDIGIT  Hex_Digit (ASCII and full-width 0-9, A-F, a-f)
//     C1_ALPHA   Alphabetic, or gc M* (combining marks stay inside words)
//     C1_DEFINED every assigned code point except surrogates
//   CT_CTYPE2 is the bidi class in the Windows numbering (L 1, R and AL 2,
//     EN 3, ES 4, ET 5, AN 6, CS 7, B 8, S 9, WS 10, ON 11); every other class
//     and unassigned code points give 0 (not applicable).
//   CT_CTYPE3
//     C3_NONSPACING gc Mn or Me       C3_DIACRITIC   Diacritic
//     C3_VOWELMARK  Indic dependent vowels   C3_SYMBOL  gc S*
//     C3_KATAKANA / C3_HIRAGANA  the script (or script extension)
//     C3_HALFWIDTH ea H or Na          C3_FULLWIDTH   ea F or W
//     C3_IDEOGRAPH  Ideographic        C3_KASHIDA     U+0640
//     C3_LEXICAL    punctuation counted as part of a word: hyphens, the soft
//                   hyphen, "=", the ordinal indicators and the kashida
//     C3_HIGHSURROGATE / C3_LOWSURROGATE  the surrogate units
//     C3_ALPHA      as C1_ALPHA
//   Unassigned code points give 0 in all three forms.
//
// The basic plane is looked up in one table built on first use; a surrogate
// pair gives both of its units the classes of the code point it encodes (in
// CT_CTYPE3 each unit also keeps its surrogate bit); a lone surrogate has no
// class but its surrogate bit.

#include <QtGlobal>

namespace qvchartypes {

enum InfoType : quint32 { CT_CTYPE1 = 1, CT_CTYPE2 = 2, CT_CTYPE3 = 4 };

enum Ctype1 : quint16 {
    C1_UPPER = 0x0001, C1_LOWER = 0x0002, C1_DIGIT = 0x0004, C1_SPACE = 0x0008,
    C1_PUNCT = 0x0010, C1_CNTRL = 0x0020, C1_BLANK = 0x0040, C1_XDIGIT = 0x0080,
    C1_ALPHA = 0x0100, C1_DEFINED = 0x0200,
};

enum Ctype2 : quint16 {
    C2_NOTAPPLICABLE = 0, C2_LEFTTORIGHT = 1, C2_RIGHTTOLEFT = 2, C2_EUROPENUMBER = 3,
    C2_EUROPESEPARATOR = 4, C2_EUROPETERMINATOR = 5, C2_ARABICNUMBER = 6,
    C2_COMMONSEPARATOR = 7, C2_BLOCKSEPARATOR = 8, C2_SEGMENTSEPARATOR = 9,
    C2_WHITESPACE = 10, C2_OTHERNEUTRAL = 11,
};

enum Ctype3 : quint16 {
    C3_NONSPACING = 0x0001, C3_DIACRITIC = 0x0002, C3_VOWELMARK = 0x0004, C3_SYMBOL = 0x0008,
    C3_KATAKANA = 0x0010, C3_HIRAGANA = 0x0020, C3_HALFWIDTH = 0x0040, C3_FULLWIDTH = 0x0080,
    C3_IDEOGRAPH = 0x0100, C3_KASHIDA = 0x0200, C3_LEXICAL = 0x0400,
    C3_HIGHSURROGATE = 0x0800, C3_LOWSURROGATE = 0x1000, C3_ALPHA = 0x8000,
};

// The class word of one code point for one information type (0 for an
// unknown type or a code point beyond U+10FFFF).
quint16 TypeOf(char32_t cp, quint32 infoType);

// One class word per UTF-16 unit of src[0 .. length-1] into out[0 .. length-1].
// False, writing nothing, for an unknown information type or a negative length.
bool GetStringTypeW(quint32 infoType, const char16_t *src, qsizetype length, quint16 *out);

}  // namespace qvchartypes
