#pragma once
// The records the data grid exchanges with its owner: column headings, one
// cell, plots, and the ruler and plot colours. Column alignments and the
// runs of special colour and typeface inside a line come from Wdef.h, which
// the wide-text display engine shares. Held in memory only; the stored form
// of a heading belongs to the customised headings file.

#include "Wdef.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace Wdef {

// The kind of list a grid shows (10 concordance lines, 19 a list whose
// column widths the owner keeps).
using list_type = qint32;
constexpr list_type lt_concordance = 10;
constexpr list_type lt_fixed_widths = 19;

// What typing into the grid does.
using type_mode_type = quint8;
constexpr type_mode_type tm_type_in = 0;
constexpr type_mode_type tm_set_categories = 1;
constexpr type_mode_type tm_editing_data = 2;

// Where the grid is drawing.
using output_type = quint8;
constexpr output_type ot_screen = 0;
constexpr output_type ot_clipboard = 2;
constexpr output_type ot_text_file = 3;
constexpr output_type ot_printer = 4;
constexpr output_type ot_preview = 5;

// Kinds of cell.
constexpr quint8 ck_text = 0, ck_number = 1, ck_plot = 2;

// One column heading.
struct grid_head_type32 {
    alignment_type alignment = al_left;
    quint8 typeface = 0;
    bool editable = false;
    double threshold = 0;  // numeric cells below it are blank
    quint8 decimals = 0;
    quint32 text_colour = 0;
    quint32 background_colour = 0xFFFFFF;
    bool change_case = false;
    bool visible = true;
    bool word_wrap = false;
    qint16 owner_column = 0;  // the owner's column this display column shows
    qint16 width_px = 64;
    quint8 case_kind = 3;     // 0 upper, 1 title, 2 lower, 3 as in the source
    bool customised = false;
    qint32 help_context = 0;
    QString hint;
    QString caption;
    // Kept with a heading set (the customised headings file).
    bool numeric = false;       // the column holds numbers
    qint32 text_number = 0;     // number of the heading's standard text; 0 none
    quint8 stored_version = 0;  // the heading file version it was saved in
    std::array<float, 17> statistics{};  // column statistics

    // Made by the grid's calculator from a formula.
    bool computed = false;

    // The same values in every field.
    bool operator==(const grid_head_type32 &) const = default;
};
// Element 0 describes the row-number column.
using TGrid_header_array = QList<grid_head_type32>;

// Where the hits of a plot lie in the text it stands for.
struct plotarray_type {
    QList<qint32> positions;
    qint32 length = 0;          // its absolute value is used
    qint32 uniform_length = 0;  // common length when plots share one scale
};

// One cell as the owner answers it.
struct drawgrid_data_rec {
    grid_head_type32 head;  // the heading of the cell's column
    quint8 cell_kind = ck_text;
    qint32 hit_length = 0;     // characters of the search word
    qint32 hit_position = 0;   // 0-based position of the search word
    TExtraFontList extra_fonts;
    bool tag_highlight_1 = false, tag_highlight_2 = false;
    bool mark_3 = false, mark_2 = false, mark_1 = false;
    plotarray_type plot;
    QString prefix_text, suffix_text, text;
    double value = 0;
    bool main_word_column = false, percent = false, reread_wanted = false;
    bool show_prefix = false, show_suffix = false;

    // Two values written beside a percentage in a spreadsheet.
    float extra_value_1 = 0, extra_value_2 = 0;

    // Back to an empty cell, keeping the memory of its lists and texts.
    void Clear();
};

struct TRulerAndPlotColoursRec {
    quint32 plot_colour = 0;
    quint32 ruler_colour = 0x808080;
    quint32 frame_colour = 0xFF0000;
    qint32 divisions = 8;
};
static_assert(sizeof(TRulerAndPlotColoursRec) == 16);

// Makes a heading's text colour differ from its background: when both
// resolve to the same colour, the text becomes black on a light background
// and white on a dark one.
void ForceColoursToDiffer(quint32 &text_colour, quint32 &background_colour);

// The text and highlight colours of entries 0 and 1 of the program-wide
// colours and typefaces, as a run's colours.
TExtraFontRec GetBaseandHighlightColours();
// Right-to-left (1) for the Hebrew (177) and Arabic (178) charsets, else
// left-to-right (0).
int BiDiModeFromCharset(quint8 charset);
// Lets the program breathe during a long loop (one throttled event pass).
void Yikes();
// The status-bar text of a type mode.
QString Type_Mode_Str(type_mode_type mode);
// Every word starts with a capital, the rest in lower case.
QString TitleCasedString(const QString &s);

}  // namespace Wdef
