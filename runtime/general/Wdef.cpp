/*
 * Implements the Wdef helpers that work on the fixed shared records and their texts. Results-file
 * extensions map to list types and on to tools. Fixed UTF-16 fields go through fixed_text with the
 * field's full unit count, so that count must match the record layout. Marker texts convert
 * between the readable notation the user types and the stored form, where CR, LF and tab are
 * characters 27, 28 and 29. Colour helpers read or repair a colour-and-typeface set.
 */
#include "Wdef.h"

#include "My_types_mini.h"
#include "fixed_text.h"

#include <algorithm>
#include <iterator>

#include <csignal>
#include <cstdlib>

namespace Wdef {

namespace {

// Control characters standing for line breaks and tabs inside marker texts,
// and the readable names by which the user types them.
constexpr char16_t EncodedCR = 27;
constexpr char16_t EncodedLF = 28;
constexpr char16_t EncodedTab = 29;

struct Notation {
    const char16_t *readable;
    const char16_t *encoded;
};
// Longest first: "<Enter>" is a CR LF pair.
constexpr Notation notations[] = {
    {u"<Enter>", u"\x1B\x1C"},
    {u"<CR>", u"\x1B"},
    {u"<LF>", u"\x1C"},
    {u"<Tab>", u"\x1D"},
};

}  // namespace

bool no_check_exit = false;
bool Network_Copy = false;

// The extension includes the dot and is compared in lower case, so ".LST" gives 0 but "lst" gives
// -1.
int ListTypeFromFileExt(const QString &extension)
{
    const QString e = extension.toLower();
    if (e == u".lst")
        return 0;
    if (e == u".kws")
        return 1;
    if (e == u".cnc")
        return 10;
    return -1;
}

int ToolTypeFromFileExt(const QString &extension)
{
    return ToolTypeFromListType(ListTypeFromFileExt(extension));
}

// The -1 for an unknown extension falls to tt_none here.
int ToolTypeFromListType(int listType)
{
    switch (listType) {
    case 0: return My_types_mini::tt_tallyset;
    case 1: return My_types_mini::tt_prominor;
    case 10: return My_types_mini::tt_siftline;
    default: return My_types_mini::tt_none;
    }
}

const std::array<const char16_t *, SortKeyCount> sort_str_arr = {
    u"Centre", u"L1", u"L2", u"L3", u"L4", u"L5", u"R1", u"R2", u"R3", u"R4", u"R5",
    u"File", u"Set", u"Tag", u"Date", u"Word #", u"Sentence #", u"Paragraph #", u"Heading #",
    u"Section #", u"Sentence position", u"Paragraph position", u"Heading position",
    u"Section position", u"Context word", u"Collocate", u"Length", u"Random",
    u"Original order"};

bool StringToIgnoreTag_Type(const QString &text, text_settings_rec32 &settings)
{
    const QString pattern = text.trimmed();
    // The length is checked after trimming, so surrounding spaces do not count. The field has
    // IgnoreTagUnits + 1 units, leaving room for the terminating zero. Twelve units fail and leave
    // the settings untouched.
    if (pattern.size() > IgnoreTagUnits)
        return false;
    fixed_text::Write(settings.ignore_tags, IgnoreTagUnits + 1, pattern);
    return true;
}

QString IgnoreTag_TypeToString(const text_settings_rec32 &settings)
{
    return fixed_text::Read(settings.ignore_tags, IgnoreTagUnits + 1);
}

QString MutualInfoChoices(int procedure)
{
    static const char16_t *const names[RelationshipProcedureCount] = {
        u"Dice coefficient", u"specific mutual information", u"MI3", u"Z score",
        u"log likelihood", u"T-score"};
    if (procedure < 0 || procedure >= RelationshipProcedureCount)
        return {};
    return QString::fromUtf16(names[procedure]);
}

void CauseAPointerCrash()
{
    // A real invalid access would be undefined behaviour the compiler may
    // drop; the signal it raises is what the crash reporter sees.
    std::raise(SIGSEGV);
    // Reached only if raise returns, which keeps the [[noreturn]] promise.
    std::abort();
}

QString EncodedCRLFTAB(const QString &readable)
{
    QString out;
    out.reserve(readable.size());
    // At each position the readable names are tried first, in table order and any letter case.
    // Otherwise a real CR, LF or tab is encoded and any other character is copied. Example:
    // "a<tab>b\n" becomes 'a', 29, 'b', 28.
    for (qsizetype i = 0; i < readable.size();) {
        bool matched = false;
        for (const auto &n : notations) {
            const QString name = QString::fromUtf16(n.readable);
            // Near the end, mid returns fewer units, so a trailing "<CR" does not match and is
            // copied unchanged.
            if (readable.mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                out += QString::fromUtf16(n.encoded);
                i += name.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QChar c = readable.at(i++);
        if (c == u'\r')
            out += QChar(EncodedCR);
        else if (c == u'\n')
            out += QChar(EncodedLF);
        else if (c == u'\t')
            out += QChar(EncodedTab);
        else
            out += c;
    }
    return out;
}

QString EncodedCRLFTABToReadableStr(const QString &encoded)
{
    QString out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char16_t c = encoded.at(i).unicode();
        // A CR immediately followed by LF is read back as one "<Enter>", skipping the LF. Both
        // "<Enter>" and a typed "\r\n" therefore come back as "<Enter>".
        if (c == EncodedCR && i + 1 < encoded.size() && encoded.at(i + 1) == QChar(EncodedLF)) {
            out += QStringLiteral("<Enter>");
            ++i;
        } else if (c == EncodedCR) {
            out += QStringLiteral("<CR>");
        } else if (c == EncodedLF) {
            out += QStringLiteral("<LF>");
        } else if (c == EncodedTab) {
            out += QStringLiteral("<Tab>");
        } else {
            out += QChar(c);
        }
    }
    return out;
}

int TExtraFontList::IndexOfStartAndEnd(int start, int end) const
{
    // Ranges overlap when each starts no later than the other ends. An entry 3..5 matches a
    // request of 5..8 but not 6..8.
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].start_pos <= end && start <= FItems[i].end_pos)
            return i;
    return -1;
}

TMyCanvasFontRec GetBaseandHighlightColours(const Wdef_mini::colour_and_typeface_rec &set,
                                            int element)
{
    TMyCanvasFontRec r;
    r.highlight_foreground = Wdef_mini::clHighlightText;
    r.highlight_background = Wdef_mini::clHighlight;
    // An out-of-range element uses element 0 instead of failing.
    if (element < 0 || element >= Wdef_mini::ColourElementCount)
        element = 0;
    r.base_foreground = set.colours[element][0];
    r.base_background = set.colours[element][1];
    return r;
}

// ---- settings pages: language record fields and default markers ----

void SetARecFontname(fixed_character_format_rec32 &record, const QString &name)
{
    fixed_text::Write(record.name, int(std::size(record.name)), name);
}

QString TenWidecharToString(const char16_t (&field)[WordCharsCapacity])
{
    return fixed_text::Read(field, WordCharsCapacity);
}

bool StringToTenWidechar(const QString &text, char16_t (&field)[WordCharsCapacity],
                         quint16 &count)
{
    // A ten-unit text fills the field with no terminating zero. The reader stops at
    // WordCharsCapacity, and count carries the length.
    if (text.size() > WordCharsCapacity)
        return false;
    // The whole field is zeroed first, so a shorter text leaves no earlier characters behind.
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), field);
    count = quint16(text.size());
    return true;
}

QString text_format_defaults(int slot, int format)
{
    // Slots 14 to 21: sentence start, end, paragraph start, end, heading
    // start, end, section start, end.
    static const char16_t *const table[LastTextMarkerSlot - FirstTextMarkerSlot + 1]
                                      [TextFormatCount] = {
        {u"", u"", u"<s>"},
        {u"auto", u"auto", u"</s>"},
        {u"", u"<p>", u"<p>"},
        {u"<Enter>", u"</p>", u"</p>"},
        {u"", u"<h1>", u"<head>"},
        {u"", u"</h1>", u"</head>"},
        {u"", u"<div>", u"<div>"},
        {u"", u"</div>", u"</div>"},
    };
    if (slot < FirstTextMarkerSlot || slot > LastTextMarkerSlot || format < 0 ||
        format >= TextFormatCount)
        return {};
    // Rows start at slot 14. Slot 17 with format 0 gives "<Enter>" in readable notation, which
    // still needs EncodedCRLFTAB before it is stored.
    return QString::fromUtf16(table[slot - FirstTextMarkerSlot][format]);
}

void EnsureAllColoursAreOK(Wdef_mini::colour_and_typeface_rec &record)
{
    // The same bits as tf_bold, tf_italic, tf_underline and tf_strikeout.
    constexpr quint8 styleBits = 0x02 | 0x04 | 0x08 | 0x10;
    for (int i = 0; i < Wdef_mini::ColourElementCount; ++i) {
        record.typefaces[i] &= styleBits;
        // Both colours 0 give white text. Both 0xFF0000 give black text.
        if (record.colours[i][0] == record.colours[i][1])
            record.colours[i][0] = record.colours[i][1] == 0x000000 ? 0xFFFFFF : 0x000000;
    }
}

}  // namespace Wdef
