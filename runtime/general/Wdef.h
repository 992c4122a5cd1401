#pragma once
// Shared records of the suite that travel whole between the programs through
// the shared state. Their layouts are fixed byte for byte (packed, with the
// offsets the programs rely on checked at compile time). Fields not named
// here are reserved: kept as they are, never interpreted. Below them, the
// suite's small shared types and routines: word-scanner counters, text
// statistics, keyness procedures, results-file types and the exit flag.

#include "Useful_classes.h"
#include "Wdef_mini.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <cstddef>
#include <cstdint>

class QPainter;

namespace Wdef {

#pragma pack(push, 1)

// A typeface: charset, size and name (204 bytes).
struct fixed_character_format_rec32 {
    quint8 charset;
    quint8 size;
    char16_t name[101];  // zero-terminated
};
static_assert(sizeof(fixed_character_format_rec32) == 204);

// One language, 1040 bytes.
struct fixed_lang_details_rec32 {
    quint8 allow_extra_at_end;      // 0
    quint8 allow_extra_at_start;    // 1
    quint8 reserved2[2];
    qint32 sort_as_in;              // 4: locale identifier
    quint8 reserved8[35];
    quint8 preference;              // 43: lang_preference_type
    quint8 custom_language;         // 44
    quint8 hyphen_breaks;           // 45
    quint16 windows_codepage;       // 46
    quint16 dos_codepage;           // 48
    char16_t extra_symbols[10];     // 50
    quint16 extra_symbols_end;      // 70: ends (counts) the extra symbols
    quint8 lower_accents[129];      // 72: short string
    quint8 upper_accents[129];      // 201: short string
    fixed_character_format_rec32 font;  // 330
    quint8 reserved534[402];
    char16_t language_name[51];     // 936: zero-terminated
    quint8 reserved1038[2];
};
static_assert(sizeof(fixed_lang_details_rec32) == 1040);
static_assert(offsetof(fixed_lang_details_rec32, sort_as_in) == 4);
static_assert(offsetof(fixed_lang_details_rec32, preference) == 43);
static_assert(offsetof(fixed_lang_details_rec32, windows_codepage) == 46);
static_assert(offsetof(fixed_lang_details_rec32, extra_symbols) == 50);
static_assert(offsetof(fixed_lang_details_rec32, extra_symbols_end) == 70);
static_assert(offsetof(fixed_lang_details_rec32, lower_accents) == 72);
static_assert(offsetof(fixed_lang_details_rec32, upper_accents) == 201);
static_assert(offsetof(fixed_lang_details_rec32, font) == 330);
static_assert(offsetof(fixed_lang_details_rec32, language_name) == 936);

// One marker entry of the text settings (slots 14 to 21), 204 bytes.
struct text_marker_rec {
    char16_t text[100];   // encoded marker text, zero-terminated (at most 99 units)
    quint8 unused;        // 200
    quint8 automatic;     // 201: the marker is "auto"
    quint8 has_controls;  // 202: the text holds character 27, 28 or 29
    quint8 pad;           // 203
};
static_assert(sizeof(text_marker_rec) == 204);
static_assert(offsetof(text_marker_rec, automatic) == 201);

constexpr int FirstTextMarkerSlot = 14;
constexpr int LastTextMarkerSlot = 21;

// The shared text settings, 3028 bytes, read and written in place. Its first
// 1040 bytes are the current language (same layout as the language record).
struct text_settings_rec32 {
    fixed_lang_details_rec32 current_language;  // 0
    quint8 reserved1040[7];
    quint8 numbers_included;                     // 1047: numbers in word lists
    quint8 reserved1048[24];
    text_marker_rec markers[LastTextMarkerSlot - FirstTextMarkerSlot + 1];  // 1072
    quint8 reserved2704[324];
};
static_assert(sizeof(text_settings_rec32) == 3028);
static_assert(offsetof(text_settings_rec32, numbers_included) == 1047);
static_assert(offsetof(text_settings_rec32, markers) == 1072);
static_assert(offsetof(text_settings_rec32, current_language.font) == 330);

// The Siftline settings and the key-words settings, read and written in
// place. Their fields are laid down by the settings that use them; until a
// field is named here its bytes are reserved.
struct conc_save_rec32 {
    quint8 bytes[4096];
};
struct keywords_settings_rec32 {
    quint8 bytes[2048];
};

// Proxy server, port and sign-in, 908 bytes. The user name and password
// live only in the shared state (a private file of the run-time folder): the
// settings file never holds them.
struct proxy_settings_rec {
    char16_t server[261];     // 0: at most 260 units, zero-terminated
    char16_t port[31];        // 522: at most 30 units, zero-terminated
    char16_t user_name[81];   // 584: at most 80 units, zero-terminated
    char16_t password[81];    // 746: at most 80 units, zero-terminated
};
static_assert(sizeof(proxy_settings_rec) == 908);
static_assert(offsetof(proxy_settings_rec, user_name) == 584);
static_assert(offsetof(proxy_settings_rec, password) == 746);

// Media markers: where the media files of a corpus are.
struct media_markers_rec {
    char16_t media_folder[261];  // at most 260 units, zero-terminated
};

// One customised menu shortcut: shortcut text and the menu item's Tag.
struct custom_menu_entry_rec {
    char16_t shortcut[31];  // zero-terminated
    qint32 tag;
};
static_assert(sizeof(custom_menu_entry_rec) == 66);
constexpr int CustomMenuEntryCount = 120;
using custom_menu_entries = custom_menu_entry_rec[CustomMenuEntryCount];

constexpr int CustomMenuActionCount = 10;
constexpr int CustomMenuActionLength = 31;  // UTF-16 units, zero-terminated

// Two signed 64-bit values handed over together (start and length of a
// stretch of media, in milliseconds).
struct temp_double_int64_rec {
    qint64 first;
    qint64 second;
};

// ---- settings pages: tool-window gradient ----
// The two gradient colours of the tools' main windows.
struct tool_form_colours_rec {
    quint32 end_colour;    // right side
    quint32 start_colour;  // left side
};

#pragma pack(pop)

// The counters a tool carries from call to call of the word scanner
// (fifteen 32-bit fields). The scanner reads and writes fields 0 to 4 and
// 6 to 9, copies 6 to 9 into 11 to 14 on return, and leaves 5 and 10 alone.
struct TSearchStatsRec {
    enum Field {
        Words = 0, Sentence = 1, Paragraph = 2, Heading = 3, Section = 4,
        SentenceWords = 6, ParagraphWords = 7, HeadingWords = 8, SectionWords = 9,
        LastSentenceWords = 11,  // 11 to 14: copies of 6 to 9
    };
    qint32 field[15] = {};
};
static_assert(sizeof(TSearchStatsRec) == 60);

// A count of texts with the mean and spread of a figure over them.
struct text_stats_rec {
    qint32 count = 0;
    float mean = 0;
    float spread = 0;
};
static_assert(sizeof(text_stats_rec) == 12);

// Keyness procedures; other values compute nothing.
using keyness_procedure_type = quint8;
constexpr keyness_procedure_type kpChiSquare = 0;
constexpr keyness_procedure_type kpLogLikelihood = 1;

// Read by the tools when they close: true skips their closing questions.
extern bool no_check_exit;

// List type of a results file by its extension, any letter case (".lst" 0,
// ".kws" 1, ".cnc" 10; -1 for anything else), and the tool that opens it
// (tt_none, 20, when none does).
int ListTypeFromFileExt(const QString &extension);
int ToolTypeFromFileExt(const QString &extension);

// Makes the program fail with an invalid memory access, so that the crash
// reporter and its log lines can be tried.
[[noreturn]] void CauseAPointerCrash();

// Marker texts: the readable notation ("<Enter>", "<CR>", "<LF>", "<Tab>",
// any letter case, and real line breaks and tabs) to the stored form, where
// CR, LF and tab are the characters 27, 28 and 29; and back.
QString EncodedCRLFTAB(const QString &readable);
QString EncodedCRLFTABToReadableStr(const QString &encoded);

// ---------------------------------------------------------------- chosen texts

// Whether a tool found a chosen text: 0 undetermined, 1 found and wanted,
// 2 not found.
using TFileWantedType = quint8;
constexpr TFileWantedType fw_undetermined = 0;
constexpr TFileWantedType fw_wanted = 1;
constexpr TFileWantedType fw_not_found = 2;

// Content kinds of a text as bits (MyFileHandling's content set); 0 = not
// yet examined.
using TFileContentsSet = quint8;

// One sort direction wish per sort stage.
using TSortWantedType = std::array<bool, 3>;

// One chosen text. Sizes are 64-bit; `date` is the day count of the file's
// last change (Day_count). The fields up to record_version are the stored
// block of the chosen-texts file.
struct TChosenFile_BaseRec {
    qint32 folder_index = -1;  // index into the model's folders; -1 not yet placed
    qint32 zip_entry = 0;      // 0 a plain file; n >= 1 member n of folder/short_name
    double date = 0;
    qint64 size = 0;
    qint32 words = -1;         // -1 not counted
    bool encrypted = false;    // extension ".QVencrypted"
    TFileWantedType wanted = fw_undetermined;
    TFileContentsSet kinds = 0;
    qint32 record_version = 0;
    std::shared_ptr<Useful_classes::TQVLongintList> jumps;  // owned by the entry's holder
    QString short_name;
};

// A chosen text with its folder.
struct TChosenFileDetailsFullRec : TChosenFile_BaseRec {
    QString folder;
};

// The extra statistics of a chosen-texts list (stored whole, 40 bytes).
struct TFileInfoExtraStatsRec {
    qint64 total_bytes = 0;
    qint32 zips_added = 0;
    qint32 format_version = 0;  // 0: an old file with single-byte folder names
    quint8 reserved[24] = {};
};

// The header of the suite's record files (57 bytes, kept as read).
struct TCheckSignature {
    static constexpr int Size = 57;
    QByteArray bytes = QByteArray(Size, '\0');
};

// ---------------------------------------------------- drawn text: alignment, colours, typefaces

// How a text sits in its rectangle or a column shows its cells. A wide
// text goes centred (0), at its reading start (1: left for left-to-right
// text) or at its reading end (2, 3 and 7).
using alignment_type = quint8;
constexpr alignment_type al_centred = 0;
constexpr alignment_type al_left = 1;
constexpr alignment_type al_right = 2;
constexpr alignment_type al_decimal = 3;
constexpr alignment_type al_plot = 4;
constexpr alignment_type al_word_wrapped = 5;
constexpr alignment_type al_concordance = 6;
constexpr alignment_type al_right_text = 7;

// Typeface bits of a heading and of a run.
constexpr quint8 tf_bold = 0x02, tf_italic = 0x04, tf_underline = 0x08, tf_strikeout = 0x10;

// The four colours of a display, in this order.
struct TMyCanvasFontRec {
    quint32 base_foreground = 0;
    quint32 highlight_foreground = 0;
    quint32 base_background = 0;
    quint32 highlight_background = 0;
};

// Colours and typeface of a run of characters. start_pos and end_pos (1-based,
// inclusive) say which characters of the line the entry covers; the grid's
// drawing uses only the colours and the typeface bits. The typeface name and
// size of a run are the owner's: its colour-or-font handler selects them.
struct TExtraFontRec {
    qint32 start_pos = 0;
    qint32 end_pos = 0;
    quint32 text_colour = 0;
    quint32 highlighted_text_colour = 0xFFFFFF;
    quint32 background_colour = 0xFFFFFF;
    quint32 highlighted_background_colour = 0;
    quint8 typeface = 0;

    // The four colours in display order (base and highlighted foreground,
    // base and highlighted background).
    TMyCanvasFontRec Colours() const
    {
        return {text_colour, highlighted_text_colour, background_colour,
                highlighted_background_colour};
    }
    void SetColours(const TMyCanvasFontRec &c)
    {
        text_colour = c.base_foreground;
        highlighted_text_colour = c.highlight_foreground;
        background_colour = c.base_background;
        highlighted_background_colour = c.highlight_background;
    }
};
static_assert(sizeof(TExtraFontRec) == 28);

// The runs of special colour and typeface of one line.
class TExtraFontList {
public:
    void Clear() { FItems.clear(); }  // keeps the capacity: cells reuse the list
    qsizetype Count() const { return FItems.size(); }
    void Add(const TExtraFontRec &rec) { FItems.append(rec); }
    // The first entry sharing a character with start .. end (1-based), or -1.
    int IndexOfStartAndEnd(int start, int end) const;
    TExtraFontRec GetAFontFrec(int index) const { return FItems.at(index); }

private:
    QList<TExtraFontRec> FItems;
};

// Told by a display engine when a stretch of its own typeface and colours
// begins (range >= 1) or when the base font is due again (range -1): the
// painter, the stretch's font record, its 1-based number, the current x and
// the line's top, the drawing rectangle, whether the text runs right to
// left, the run's text, where the stretch was found and the run's first and
// last positions (these three within the line). The owner selects the
// stretch's typeface (its name and size, and the record's typeface bits)
// into the painter; the engine sets the colours itself.
using TChangeColourOrFontEvent = std::function<void(
    QPainter *DC, const TExtraFontRec &font, int range, double x, double top,
    const QRectF &rect, bool bidi, const QString &run, qint64 found_at, qint64 first,
    qint64 last)>;

// Base colours from one element of a colour-and-typeface set; the highlight
// pair is the desktop's selection colours.
TMyCanvasFontRec GetBaseandHighlightColours(const Wdef_mini::colour_and_typeface_rec &set,
                                            int element);

// The result-file extensions the controller opens, each followed by ";".
inline const QString QVFileExtensions = QStringLiteral(".cnc;.kws;.lst;");

// ---- settings pages: language record fields and default markers ----

// A typeface record's name := name (at most 100 units; the rest is zeroed).
void SetARecFontname(fixed_character_format_rec32 &record, const QString &name);
// The characters-within-word field: at most ten units, ending at the first
// zero unit (the count that follows the field is never read as a character).
constexpr int WordCharsCapacity = 10;
QString TenWidecharToString(const char16_t (&field)[WordCharsCapacity]);
// Writes text into the field and its count; false (nothing written) when the
// text has more than ten units.
bool StringToTenWidechar(const QString &text, char16_t (&field)[WordCharsCapacity],
                         quint16 &count);
// The default marker texts, in readable notation, of slots 14 to 21 for the
// text formats 0 (plain), 1 (HTML) and 2 (SGML or XML); empty when a format
// has no such marker.
QString text_format_defaults(int slot, int format);
constexpr int TextFormatCount = 3;
// Mends a colours-and-typefaces record: style bits other than bold,
// italics, underline and strike-out are cleared, and an element whose text
// colour equals its background gets black text (white on black).
void EnsureAllColoursAreOK(Wdef_mini::colour_and_typeface_rec &record);

}  // namespace Wdef
