/*
 * Supports drawing grid cells by resetting a cell record between owner queries and taking base and
 * highlight colours from the program-wide table. It also keeps text readable against its
 * background and does small text and mode conversions. ForceColoursToDiffer and
 * GetBaseandHighlightColours read colour state, both through Wdef_mini.
 */
#include "Wdef_grid.h"

#include "Mykpsmall.h"
#include "Wdef_mini.h"
#include "qvresourcestrings.h"

namespace Wdef {

void drawgrid_data_rec::Clear()
{
    head = grid_head_type32();
    cell_kind = ck_text;
    hit_length = hit_position = 0;
    extra_fonts.Clear();
    tag_highlight_1 = tag_highlight_2 = mark_3 = mark_2 = mark_1 = false;
    plot.positions.clear();
    plot.length = plot.uniform_length = 0;
    prefix_text.clear();
    suffix_text.clear();
    text.clear();
    value = 0;
    main_word_column = percent = reread_wanted = show_prefix = show_suffix = false;
    extra_value_1 = extra_value_2 = 0;
}

TExtraFontRec GetBaseandHighlightColours()
{
    const auto &c = Wdef_mini::colours_and_typefaces;
    TExtraFontRec r;
    r.text_colour = c.colours[0][0];
    r.background_colour = c.colours[0][1];
    r.highlighted_text_colour = c.colours[1][0];
    r.highlighted_background_colour = c.colours[1][1];
    r.typeface = c.typefaces[0];
    return r;
}

void ForceColoursToDiffer(quint32 &text_colour, quint32 &background_colour)
{
    // Both colours are resolved first, so two different system indices that map to one palette
    // colour still count as equal.
    const quint32 back = Wdef_mini::MyColourToRGB(background_colour);
    if (Wdef_mini::MyColourToRGB(text_colour) != back)
        return;
    // Weighted brightness scaled by 1000, with red weighted 299 because the low byte is red. White
    // gives 255000, at or above the 128000 threshold, so its text turns black.
    const int light = int(back & 0xFF) * 299 + int((back >> 8) & 0xFF) * 587 +
                      int((back >> 16) & 0xFF) * 114;
    text_colour = light >= 128 * 1000 ? 0x000000 : 0xFFFFFF;
}

int BiDiModeFromCharset(quint8 charset)
{
    constexpr quint8 HEBREW_CHARSET = 177, ARABIC_CHARSET = 178;
    return charset == HEBREW_CHARSET || charset == ARABIC_CHARSET ? 1 : 0;
}

void Yikes() { Mykpsmall::MyYieldProcess(); }

QString Type_Mode_Str(type_mode_type mode)
{
    switch (mode) {
    case tm_type_in: return qvlocalizer::Text(qvresourcestrings::_QVTypeIn);
    case tm_set_categories: return qvlocalizer::Text(qvresourcestrings::_QVSetCategories);
    case tm_editing_data: return qvlocalizer::Text(qvresourcestrings::_QVEditing);
    default: return QString();
    }
}

QString TitleCasedString(const QString &s)
{
    QString r = s.toLower();
    bool start = true;
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r[i].isLetter()) {
            if (start)
                r[i] = r[i].toUpper();
            start = false;
        } else {
            // Marks, digits and apostrophes do not start a new word, so "o'neil" becomes "O'neil"
            // and "3rd" stays "3rd".
            start = !r[i].isMark() && !r[i].isDigit() && r[i] != u'\'';
        }
    }
    return r;
}

}  // namespace Wdef
