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

// The tags-to-ignore pattern: a 24-byte field of at most 11 UTF-16 units.
constexpr int IgnoreTagUnits = 11;

// The shared text settings, 3028 bytes, read and written in place. Its first
// 1040 bytes are the current language (same layout as the language record).
struct text_settings_rec32 {
    fixed_lang_details_rec32 current_language;  // 0
    quint8 tags_choice;                          // 1040: 0 words only, 1 tags as prefix, 2 tags only
    quint8 reserved1041[5];
    quint8 ignore_tags_activated;                // 1046
    quint8 numbers_included;                     // 1047: numbers in word lists
    char16_t ignore_tags[IgnoreTagUnits + 1];    // 1048: tags-to-ignore pattern, zero-terminated
    text_marker_rec markers[LastTextMarkerSlot - FirstTextMarkerSlot + 1];  // 1072
    quint8 reserved2704[324];
};
static_assert(sizeof(text_settings_rec32) == 3028);
static_assert(offsetof(text_settings_rec32, tags_choice) == 1040);
static_assert(offsetof(text_settings_rec32, ignore_tags_activated) == 1046);
static_assert(offsetof(text_settings_rec32, numbers_included) == 1047);
static_assert(offsetof(text_settings_rec32, ignore_tags) == 1048);
static_assert(offsetof(text_settings_rec32, markers) == 1072);
static_assert(offsetof(text_settings_rec32, current_language.font) == 330);

// The Siftline (concordance) settings, 4096 bytes, read and written in place.
struct conc_save_rec32 {
    quint8 reserved0[1708];
    qint16 cluster_horizon_left_shown;   // 1708: horizons the cluster dialog shows
    qint16 cluster_horizon_right_shown;  // 1710
    quint8 reserved1712[2];
    qint16 cluster_horizon_left;         // 1714: horizons the cluster dialog stores
    qint16 cluster_horizon_right;        // 1716
    quint16 cluster_min_frequency;       // 1718
    quint8 cluster_case_sensitive;       // 1720
    quint8 reserved1721;
    quint8 text_format;                  // 1722: 0 plain text, 1 HTML, 2 XML/SGML
    quint8 reserved1723[7];
    quint8 show_raw_numbers;             // 1730
    quint8 reserved1731[2];
    quint8 hide_search_word;             // 1733
    quint8 reserved1734[3];
    quint8 stop_at;                      // 1737: collocate blocker 0-6
    quint8 reserved1738;
    quint8 pad_search_word;              // 1739: pad with a space left and right
    quint16 characters_to_save;          // 1740: per entry
    quint8 reserved1742[3];
    quint8 sorts[3];                     // 1745: first, second, third sort (sort_str_arr)
    quint8 reserved1748[7];
    quint8 second_sort_available;        // 1755
    quint8 third_sort_available;         // 1756
    quint8 reserved1757;
    quint16 cluster_size_from;           // 1758: words in cluster
    quint16 cluster_size_to;             // 1760
    quint8 relation_statistic;           // 1762: relationship procedure 0-5
    quint8 reserved1763[4];
    quint8 quick_statistics;             // 1767: index concordancing without full statistics
    quint8 show_path;                    // 1768: file name with path
    quint8 ignore_punctuation;           // 1769: between words of clusters
    quint8 search_words_not_separated;   // 1770: search words merged in collocation
    quint8 reserved1771[4096 - 1771];
};
static_assert(sizeof(conc_save_rec32) == 4096);
static_assert(offsetof(conc_save_rec32, cluster_horizon_left_shown) == 1708);
static_assert(offsetof(conc_save_rec32, cluster_horizon_right_shown) == 1710);
static_assert(offsetof(conc_save_rec32, cluster_horizon_left) == 1714);
static_assert(offsetof(conc_save_rec32, cluster_horizon_right) == 1716);
static_assert(offsetof(conc_save_rec32, cluster_min_frequency) == 1718);
static_assert(offsetof(conc_save_rec32, cluster_case_sensitive) == 1720);
static_assert(offsetof(conc_save_rec32, text_format) == 1722);
static_assert(offsetof(conc_save_rec32, show_raw_numbers) == 1730);
static_assert(offsetof(conc_save_rec32, hide_search_word) == 1733);
static_assert(offsetof(conc_save_rec32, stop_at) == 1737);
static_assert(offsetof(conc_save_rec32, pad_search_word) == 1739);
static_assert(offsetof(conc_save_rec32, characters_to_save) == 1740);
static_assert(offsetof(conc_save_rec32, sorts) == 1745);
static_assert(offsetof(conc_save_rec32, second_sort_available) == 1755);
static_assert(offsetof(conc_save_rec32, third_sort_available) == 1756);
static_assert(offsetof(conc_save_rec32, cluster_size_from) == 1758);
static_assert(offsetof(conc_save_rec32, cluster_size_to) == 1760);
static_assert(offsetof(conc_save_rec32, relation_statistic) == 1762);
static_assert(offsetof(conc_save_rec32, quick_statistics) == 1767);
static_assert(offsetof(conc_save_rec32, show_path) == 1768);
static_assert(offsetof(conc_save_rec32, ignore_punctuation) == 1769);
static_assert(offsetof(conc_save_rec32, search_words_not_separated) == 1770);

// The Prominor (key-words) settings, 2048 bytes, read and written in place.
// The link block is six consecutive 32-bit fields from 1060.
struct keywords_settings_rec32 {
    quint8 reserved0[1040];
    float max_p_value;             // 1040
    quint16 min_frequency;         // 1044
    quint8 reserved1046[2];
    qint32 max_wanted;             // 1048
    quint8 reserved1052[8];
    qint32 min_cluster_frequency;  // 1060
    qint32 min_link_frequency;     // 1064
    qint32 max_link_frequency;     // 1068: maximum link calculation frequency
    qint32 min_link_strength;      // 1072
    qint32 min_link_span;          // 1076
    qint32 max_link_span;          // 1080
    quint8 reserved1084[505];
    quint8 full_lemma_processing;  // 1589
    quint8 reserved1590[2048 - 1590];
};
static_assert(sizeof(keywords_settings_rec32) == 2048);
static_assert(offsetof(keywords_settings_rec32, max_p_value) == 1040);
static_assert(offsetof(keywords_settings_rec32, min_frequency) == 1044);
static_assert(offsetof(keywords_settings_rec32, max_wanted) == 1048);
static_assert(offsetof(keywords_settings_rec32, min_cluster_frequency) == 1060);
static_assert(offsetof(keywords_settings_rec32, min_link_frequency) == 1064);
static_assert(offsetof(keywords_settings_rec32, max_link_frequency) == 1068);
static_assert(offsetof(keywords_settings_rec32, min_link_strength) == 1072);
static_assert(offsetof(keywords_settings_rec32, min_link_span) == 1076);
static_assert(offsetof(keywords_settings_rec32, max_link_span) == 1080);
static_assert(offsetof(keywords_settings_rec32, full_lemma_processing) == 1589);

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

// Media markers: where the media files of a corpus are and how a text
// names them (1316 bytes; texts zero-terminated).
constexpr int MediaMarkerSlots = 7;  // slot 0 the position marker, 1-6 extensions
struct media_markers_rec {
    quint8 fMediaTagFileMarkers;     // 0: 0 name in the mark-up, 1 same as the text, 2 lookup table
    quint8 pad1;
    char16_t lookup_table[261];      // 2: at most 260 units
    char16_t media_folder[261];      // 524: at most 260 units
    char16_t filename_marker[31];    // 1046: start of a file name in the mark-up, at most 30
    qint32 default_duration;         // 1108
    char16_t duration_marker[11];    // 1112: at most 10
    char16_t slots[MediaMarkerSlots][11];  // 1134: position marker, then extensions (lower case)
    float grow_seconds;              // 1288: grows or shrinks the sound
    quint8 reserved1292[24];
};
static_assert(sizeof(media_markers_rec) == 1316);
static_assert(offsetof(media_markers_rec, lookup_table) == 2);
static_assert(offsetof(media_markers_rec, media_folder) == 524);
static_assert(offsetof(media_markers_rec, filename_marker) == 1046);
static_assert(offsetof(media_markers_rec, default_duration) == 1108);
static_assert(offsetof(media_markers_rec, duration_marker) == 1112);
static_assert(offsetof(media_markers_rec, slots) == 1134);
static_assert(offsetof(media_markers_rec, grow_seconds) == 1288);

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

// ---- tool settings records

// The concordance sort key (index into sort_str_arr) that marks a sort not
// given.
constexpr quint8 NoSortKey = 13;

// The key-words database settings, read and written in place (64 bytes).
struct keywords_database_rec32 {
    quint8 reserved0[4];
    qint32 min_frequency;           // 4: for the database
    quint8 reserved8[4];
    qint32 min_keywords_per_text;   // 12
    quint8 associate_statistic;     // 16: relationship procedure 0-5
    quint8 reserved17[3];
    float min_association;          // 20
    quint8 reserved24[40];
};
static_assert(sizeof(keywords_database_rec32) == 64);
static_assert(offsetof(keywords_database_rec32, min_frequency) == 4);
static_assert(offsetof(keywords_database_rec32, min_keywords_per_text) == 12);
static_assert(offsetof(keywords_database_rec32, associate_statistic) == 16);
static_assert(offsetof(keywords_database_rec32, min_association) == 20);

// The Tallyset index settings (copied whole, 3328 bytes): relationships,
// clusters and what the index shows.
struct wordlist_index_rec32 {
    quint8 reserved0[3033];
    quint8 stop_at;               // 3033: 0-6
    quint8 omit_identical;        // 3034: omit if word1 = word2
    quint8 omit_numbers;          // 3035: omit any containing #
    quint8 show_pairs_twice;      // 3036
    quint8 recompute_tokens;      // 3037
    quint8 both_sides;            // 3038: the inverse of "to right only"
    quint8 stoplist_use;          // 3039: 0-3
    quint8 require_any;           // 3040: any (OR) of the thresholds
    quint8 reserved3041[7];
    qint32 span;                  // 3048
    qint32 min_frequency;         // 3052
    float max_percent;            // 3056
    float min_dice;               // 3060
    float min_mutual_info;        // 3064
    float min_mi3;                // 3068
    float min_z;                  // 3072
    float min_log_likelihood;     // 3076
    float min_t;                  // 3080
    quint8 reserved3084[160];
    qint32 cluster_size_from;     // 3244
    qint32 linkgram_min_frequency;  // 3248: as stored by the Linkgram page
    quint8 reserved3252[4];
    quint8 stop_at_copy;          // 3256: second copy of the stop-at choice
    quint8 reserved3257[3];
    qint32 cluster_size_to;       // 3260
    quint8 reserved3264[28];
    qint32 show_min_frequency;    // 3292: "show if frequency at least"
    quint8 reserved3296[32];
};
static_assert(sizeof(wordlist_index_rec32) == 3328);
static_assert(offsetof(wordlist_index_rec32, stop_at) == 3033);
static_assert(offsetof(wordlist_index_rec32, require_any) == 3040);
static_assert(offsetof(wordlist_index_rec32, span) == 3048);
static_assert(offsetof(wordlist_index_rec32, min_frequency) == 3052);
static_assert(offsetof(wordlist_index_rec32, max_percent) == 3056);
static_assert(offsetof(wordlist_index_rec32, min_dice) == 3060);
static_assert(offsetof(wordlist_index_rec32, min_t) == 3080);
static_assert(offsetof(wordlist_index_rec32, cluster_size_from) == 3244);
static_assert(offsetof(wordlist_index_rec32, linkgram_min_frequency) == 3248);
static_assert(offsetof(wordlist_index_rec32, stop_at_copy) == 3256);
static_assert(offsetof(wordlist_index_rec32, cluster_size_to) == 3260);
static_assert(offsetof(wordlist_index_rec32, show_min_frequency) == 3292);

// The relationship procedures, by index (MutualInfoChoices names them).
constexpr int RelationshipProcedureCount = 6;
constexpr quint8 rp_dice = 0, rp_specific_mi = 1, rp_mi3 = 2, rp_z_score = 3,
                 rp_log_likelihood = 4, rp_t_score = 5;

// One Linkgram relation check: in use, and its threshold.
struct linkgram_check_rec {
    quint8 active;
    quint8 pad[3];
    float threshold;
};
static_assert(sizeof(linkgram_check_rec) == 8);

// The Linkgram relation checks (216 bytes), one check per relationship
// procedure in procedure order.
constexpr int RequiredWordsUnits = 80;
struct TLinkgramMutualChecks {
    quint8 filter_in_use;      // 0: required words in use
    quint8 require_all;        // 1: all checked statistics (0 = any)
    quint8 process_all_words;  // 2
    quint8 pad3;
    linkgram_check_rec checks[RelationshipProcedureCount];  // 4
    char16_t required_words[RequiredWordsUnits + 1];        // 52: zero-terminated
    quint8 reserved214[2];
};
static_assert(sizeof(TLinkgramMutualChecks) == 216);
static_assert(offsetof(TLinkgramMutualChecks, checks) == 4);
static_assert(offsetof(TLinkgramMutualChecks, required_words) == 52);

// The Linkgram display settings (16 bytes).
struct linkgram_settings_rec {
    quint8 as_tree;            // 0
    quint8 sort_by_frequency;  // 1
    quint8 reserved2[6];
    char16_t separator;        // 8: copy separator, 9 tab or 44 comma
    quint8 reserved10[6];
};
static_assert(sizeof(linkgram_settings_rec) == 16);
static_assert(offsetof(linkgram_settings_rec, separator) == 8);

// Which optional columns of a tool's result list are shown, by column.
constexpr int ColumnChoiceCount = 64;
using TDefaultColumns = std::array<bool, ColumnChoiceCount>;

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
// The program runs from a network installation (its folder lies on a
// network file system); set by the controller at start.
extern bool Network_Copy;

// List type of a results file by its extension, any letter case (".lst" 0,
// ".kws" 1, ".cnc" 10; -1 for anything else), and the tool that opens it
// (tt_none, 20, when none does).
int ListTypeFromFileExt(const QString &extension);
int ToolTypeFromFileExt(const QString &extension);
// The tool that makes a list type (0 Tallyset, 1 Prominor, 10 Siftline;
// tt_none for every other type).
int ToolTypeFromListType(int listType);

// The 29 concordance sort-key names, by sort key.
constexpr int SortKeyCount = 29;
extern const std::array<const char16_t *, SortKeyCount> sort_str_arr;

// The name of relationship procedure 0 to 5 (empty outside).
QString MutualInfoChoices(int procedure);

// The tags-to-ignore pattern of the text settings from its text (trimmed)
// and back; false (nothing written) when the trimmed text has more than
// IgnoreTagUnits units.
bool StringToIgnoreTag_Type(const QString &text, text_settings_rec32 &settings);
QString IgnoreTag_TypeToString(const text_settings_rec32 &settings);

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
