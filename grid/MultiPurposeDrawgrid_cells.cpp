// TMultiOutputGrid: drawing one cell on any output, column widths and row
// heights.

#include "MultiPurposeDrawgridU.h"

#include "Wdef_mini.h"
#include "colour_consts.h"
#include "grid_colours.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace MultiPurposeDrawgridU {

using namespace TCustomGridU;
using grid_colours::QColourOf;

namespace {
// Measuring covers a window of rows around the top row: with the top row at 150,
// ComputeRecalculateHeights sets rows 50 to 250, clipped to the grid.
constexpr int HeightWindow = 100;       // rows either side of the top row
// The tallest trial height for a concordance line, as a multiple of the default row height; a line
// that fits none of heights 1 to 8 gets the eighth.
constexpr int MaxConcHeights = 8;
// Pixels left free at the right edge when prefix, text and suffix are placed together
// right-aligned or centred.
constexpr int PrefixSuffixGap = 5;

// Looks up a colour in the standard colour table by one of its named indexes.
quint32 StandardColour(int index) { return colour_consts::Standard_Colours[index].colour; }
// Converts a Qt colour to the packed colour used by the fills and the text engine; alpha is
// dropped.
quint32 ToColour(const QColor &c) { return colour_consts::RGBColour(c.red(), c.green(), c.blue()); }
// The shared colour and typeface table; below, row 1 colours selected text, row 2 prefixes and
// suffixes, and row 7 tag highlights.
const auto &Entries() { return Wdef_mini::colours_and_typefaces; }

// Measured row heights are capped by this, so it falls back to 768 when Qt reports no primary
// screen.
int ScreenHeight()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

// Restores the measuring flags whatever way a height computation ends.
struct TMeasuring {
    TMultiOutputGrid &grid;
    bool &busy, &redoing;
    // Both flags go true together: fBusy makes DoDrawCell draw nothing and makes ReComputeHeights
    // refuse to re-enter, while fRedoingAllHeights keeps RowHeightsChanged from adjusting the rows
    // being set. The wait cursor is only touched when the application is a QApplication, because a
    // bare QCoreApplication has no cursor.
    explicit TMeasuring(TMultiOutputGrid &g, bool &b, bool &r) : grid(g), busy(b), redoing(r)
    {
        busy = redoing = true;
        grid.DrawTextForGrid->SetJustMeasuring(true);
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TMeasuring()
    {
        // Runs on every exit from ReComputeHeights, including unwinding, so drawing and re-entry
        // resume and the override cursor is restored once for each time it was set.
        busy = redoing = false;
        grid.DrawTextForGrid->SetJustMeasuring(false);
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
};
}  // namespace

// All drawing, on screen or to any other output, goes through DoDrawCell.
void TMultiOutputGrid::DrawCell(int ACol, int ARow, const QRect &rect, TGridDrawState state)
{
    DoDrawCell(ACol, ARow, rect, state);
}

// Chooses the background, fills the cell with it and gives the same colour to the text engine as
// both base and highlight background, so text drawn afterwards sits on a matching ground. selected
// is reported back to DoDrawCell for the text colour, and it can only come out true for a data
// cell on screen.
void TMultiOutputGrid::CellColours(int ACol, int ARow, const QRect &rect, TGridDrawState state,
                                   bool &selected)
{
    QPainter *dc = fCurrentCanvas;
    const bool dataCell = ACol > 0 && ARow >= FixedRows();
    selected = false;
    quint32 background;
    // Printed, previewed and copied output gets one fixed background, with no selection or marking
    // shown.
    if (foutputting == ot_clipboard || foutputting == ot_printer || foutputting == ot_preview) {
        background = 0xFFFFFF;
    } else if (dataCell) {
        // The current cell, the selected block and the marked rows, on screen.
        selected = RowCount() != 2 && foutputting == ot_screen &&
                   ((state & gdSelected) || fMarked.contains(ARow));
        background = selected ? ToColour(palette().color(QPalette::Highlight))
                              : fData.head.background_colour;
    } else {
        // Heading cells of the sorted column use the palette's dark colour while the sort column
        // is shown; other fixed cells use the button colour.
        const bool sorted = ARow < FixedRows() && ACol == fSortColumn && fSortColumnOn;
        background = ToColour(palette().color(sorted ? QPalette::Dark : QPalette::Button));
        // The numbering cell of a marked row is green when that row is the first in SelectedRows,
        // and the base colour otherwise.
        if (ACol == 0 && ARow >= FixedRows() && fMarked.contains(ARow))
            background = SelectedRows.Items(0) == ARow ? StandardColour(colour_consts::Green)
                                                       : ToColour(palette().color(QPalette::Base));
    }
    dc->fillRect(rect, QColourOf(background));
    DrawTextForGrid->SetBaseBackground(background);
    DrawTextForGrid->SetHighLightBackground(background);
}

// Order matters: the cell is fetched, the background and markers are drawn, the text is formatted
// and, for clipboard and text-file output, collected, and only then are the font colour and
// typeface set and the text drawn.
void TMultiOutputGrid::DoDrawCell(int ACol, int ARow, const QRect &rect, TGridDrawState state)
{
    QPainter *dc = fCurrentCanvas;
    // Text-file output is the only kind that runs without a painter. While fBusy is set, during
    // height measuring, a paint draws nothing and leaves fData cleared.
    if ((!dc && foutputting != ot_text_file) || fBusy) {
        fData.Clear();
        return;
    }
    // The engine gets the painter's font and the language's sort and charset before anything in
    // this cell is measured or drawn.
    if (dc)
        DrawTextForGrid->SetFontAndLanguageFeatures(dc->font(), quint32(fLanguage.sort_as_in),
                                                    fLanguage.font.charset, &fData.extra_fonts);
    FetchCell(ACol, ARow);

    bool selected = false;
    if (foutputting != ot_text_file) {
        // The stored rect of the leftmost fixed column anchors the markers, and the width of an
        // "i" in the current font sets the marker width, so a data cell's markers rely on the
        // fixed column of its row having been drawn before it.
        if (ACol <= FixedCols()) {
            fLeftFixedRect = rect;
            fspace_width = QFontMetrics(dc->font(), dc->device()).horizontalAdvance(u'i');
        }
        CellColours(ACol, ARow, rect, state, selected);
        struct Marker {
            bool on;
            quint32 outline, fill;
        };
        const Marker markers[] = {
            {fData.mark_1, 0xFF0000, StandardColour(colour_consts::Blue)},
            {fData.mark_2, 0x0000FF, StandardColour(colour_consts::Black)},
            {fData.mark_3, 0x0000FF, StandardColour(colour_consts::White)},
        };
        for (int i = 0; i < 3; ++i) {
            if (!markers[i].on)
                continue;
            // Markers sit side by side from the left of the fixed column: with an "i" 4 pixels
            // wide, boxes start at left+0, +4 and +8, each 4 wide and one pixel short of the row
            // at top and bottom.
            const QRect box(fLeftFixedRect.left() + i * fspace_width, rect.top() + 1,
                            fspace_width, rect.height() - 2);
            dc->fillRect(box, QColourOf(markers[i].fill));
            dc->setPen(QColourOf(markers[i].outline));
            // Shrunk by one pixel because drawRect with a one-pixel pen covers one pixel more than
            // the rectangle's width and height.
            dc->drawRect(box.adjusted(0, 0, -1, -1));
        }
    }
    // Formatting comes before the output branch so the clipboard and the text file get the same
    // text that is drawn.
    fData.text = DecimalFormatIt(fData, fData.head, ARow, ACol);
    if (foutputting == ot_clipboard || foutputting == ot_text_file)
        AppendCellToOutput(ACol, ARow);
    // A text file has no painter, so nothing below may run for it.
    if (foutputting == ot_text_file)
        return;

    // Font colour and typeface.
    quint8 typeface = fData.head.typeface;
    // Column 0 never shows underline or strikeout, whatever the column's typeface.
    if (ACol == 0)
        typeface &= ~(tf_underline | tf_strikeout);
    quint32 colour;
    // The first matching case wins: fixed cells, then the selection, then a tag highlight (which
    // also replaces the typeface), then the special colour or the column's own.
    if (ACol == 0 || ARow < FixedRows()) {
        // On screen the fixed cells stand on the palette's button colour, so
        // their text takes its button text (black is unreadable on a dark
        // one); on white paper and in the clipboard picture they stay black.
        colour = foutputting == ot_screen ? ToColour(palette().color(QPalette::ButtonText))
                                          : StandardColour(colour_consts::Black);
    } else if (selected) {
        colour = Entries().colours[1][0];
    } else if (fData.tag_highlight_1 || fData.tag_highlight_2) {
        colour = Entries().colours[7][0];
        typeface = Entries().typefaces[7];
    } else {
        colour = _SpecialColourWanted ? _SpecialTextColour : fData.head.text_colour;
    }
    // Monochrome printing overrides every choice above for printer and preview, but not for the
    // screen or the clipboard.
    if (DrawTextForGrid->MonoChromePrinting() &&
        (foutputting == ot_printer || foutputting == ot_preview))
        colour = 0;
    DrawTextForGrid->SetBaseTypeface(typeface);
    DrawTextForGrid->SetBaseColour(colour);
    // OutputTheWideString reads this to decide on word wrap, so printing and clipboard output use
    // the height of the last cell drawn on screen.
    if (foutputting == ot_screen)
        last_screen_rect_height = rect.height();
    OutputTheWideString(rect, selected, ARow, ACol);
}

// Dispatches on the column's alignment; each branch reads text_fits_within_Rect from the engine
// after drawing, and any overflowing cell sets data_didnt_fit unless ignore_whether_data_fits is
// on. Plot columns return before that check.
void TMultiOutputGrid::OutputTheWideString(const QRect &rect, bool highlighted, int ARow, int ACol)
{
    QPainter *dc = fCurrentCanvas;
    auto &engine = *DrawTextForGrid;
    const bool heading = ARow < FixedRows();
    int stopped = 0;
    bool fits = true;
    // Plain text keeps a little room from the cell's lines (a right-aligned
    // number would touch the next column's line); plots fill the cell, and
    // wrapped text and context lines have margins of their own.
    const QRect inner = rect.adjusted(CellTextPadding, 0, -CellTextPadding, 0);
    switch (fData.head.alignment) {
    case al_plot:
        if (heading)
            engine.DrawPlainText(fData.head.caption, dc, inner, al_left, false, highlighted, false,
                                 foutputting, 0, stopped);
        else
            DrawPlot(rect);
        return;
    case al_word_wrapped:
        engine.DrawPlainText(fData.text, dc, rect, al_word_wrapped, fData.main_word_column,
                             highlighted, true, foutputting, 0, stopped);
        fits = engine.text_fits_within_Rect;
        break;
    case al_concordance:
        if (heading) {
            engine.DrawPlainText(fData.text, dc, inner, al_left, false, highlighted, false,
                                 foutputting, 0, stopped);
            break;
        }
        engine.DrawConcText(fData.text, fData.hit_position + 1, fData.hit_length, dc, rect,
                            highlighted, _PaddingSearchWord, foutputting);
        fits = engine.text_fits_within_Rect;
        // A screen concordance line that overflows may ask the owner to reread its source, once
        // per cell: fReread remembers the cells already asked and is emptied in SizeChanged, so a
        // resize lets each cell ask again. After a reread the cell is invalidated so it is drawn
        // again with the new fData.
        if (!fits && !fData.text.isEmpty() && foutputting == ot_screen) {
            // Row in the high 32 bits, column in the low: row 3, column 2 gives
            // 0x0000000300000002.
            const quint64 key = (quint64(quint32(ARow)) << 32) | quint32(ACol);
            if (!fReread.contains(key) && OnSourceFileNeeded && OnSourceFileNeeded(this, ColumnFromOriginalColumns(ACol), DataRowOf(ARow))) {
                fReread.insert(key);
                if (OnSourceFileReread)
                    OnSourceFileReread(this, ColumnFromOriginalColumns(ACol), DataRowOf(ARow), fData);
                InvalidateCell(ACol, ARow);
            }
        }
        break;
    default: {
        // A prefix or suffix only counts when it is shown and non-empty; then the three parts are
        // placed by hand from one measured width.
        const bool pre = fData.show_prefix && !fData.prefix_text.isEmpty();
        const bool suf = fData.show_suffix && !fData.suffix_text.isEmpty();
        if (pre || suf) {
            const QString whole = (fData.show_prefix ? fData.prefix_text : QString()) + fData.text +
                                  (fData.show_suffix ? fData.suffix_text : QString());
            const int w = qRound(QFontMetricsF(dc->font(), dc->device()).horizontalAdvance(whole));
            const int L = inner.left(), R = inner.left() + inner.width();
            int x = L;
            switch (fData.head.alignment) {
            // With L 10, R 110 and a whole width of 40, centred gives (10+110-40-5)/2 = 37 and
            // right-aligned gives 110-40-5 = 65.
            case al_centred: x = (L + R - w - PrefixSuffixGap) / 2; break;
            case al_right: case al_decimal: case al_right_text: x = R - w - PrefixSuffixGap; break;
            default: break;
            }
            // An over-wide string still starts one pixel inside the cell rather than left of it.
            x = std::max(x, L + 1);
            const quint32 textColour = engine.BaseColour();
            // x is passed as both the start and the stop position, so each piece starts where the
            // previous one stopped.
            auto piece = [&](const QString &s, quint32 colour) {
                engine.SetBaseColour(colour);
                engine.DrawPlainText(s, dc, inner, al_left, false, highlighted, false, foutputting,
                                     x, x);
            };
            if (fData.show_prefix)
                piece(fData.prefix_text, Entries().colours[2][0]);
            piece(fData.text, fData.head.text_colour);
            if (fData.show_suffix)
                piece(fData.suffix_text, Entries().colours[2][0]);
            // Later cells share the engine's base colour, so the colour set in DoDrawCell is put
            // back after the pieces changed it.
            engine.SetBaseColour(textColour);
            fits = engine.text_fits_within_Rect;
        } else {
            // Wrapping only happens for a word-wrap column whose last screen row was taller than
            // the default row height: with a default of 20 and a row of 45, the text wraps within
            // the whole cell; otherwise it stays on one line within the padded rect.
            const bool wrap = fData.head.word_wrap && last_screen_rect_height > DefaultRowHeight();
            engine.DrawPlainText(fData.text, dc, wrap ? rect : inner, fData.head.alignment,
                                 fData.main_word_column, highlighted, wrap, foutputting, 0, stopped);
            fits = engine.text_fits_within_Rect;
        }
    }
    }
    if (!fits && !ignore_whether_data_fits)
        data_didnt_fit = true;
}

// Scales the plot to the cell: a frame line at the left, an end line, optional ruler lines and one
// vertical line per position. With a cell 200 wide and a length of 500, position 250 goes to
// L+100; with Uniform_plot and a uniform length of 1000, the end line moves to L+100 and position
// 250 goes to L+25.
void TMultiOutputGrid::DrawPlot(const QRect &rect)
{
    const plotarray_type &plot = fData.plot;
    // An empty plot or one of zero length draws nothing, which also keeps e above zero below.
    if (plot.positions.isEmpty() || plot.length == 0)
        return;
    QPainter *dc = fCurrentCanvas;
    const int L = rect.left(), T = rect.top(), R = rect.left() + rect.width(),
              B = rect.top() + rect.height();
    // A negative length is used by its size, as are the positions below.
    const qint64 n = std::abs(qint64(plot.length));
    dc->setPen(QColourOf(RulerAndPlotFeatures.frame_colour));
    dc->drawLine(L, T, L, B);
    double c = R - L, e;
    // Only a text shorter than the uniform length is shrunk; c then becomes the pixel width that
    // stands for its length.
    if (Uniform_plot && n < plot.uniform_length) {
        e = plot.uniform_length;
        c = std::round(n * c / e);
        dc->drawLine(L + int(c), T, L + int(c), B);
    } else {
        e = double(n);
        dc->drawLine(R - 1, T, R - 1, B);
    }
    const int divisions = RulerAndPlotFeatures.divisions;
    if ((Options() & goVertLine) && divisions > 0) {
        dc->setPen(QColourOf(RulerAndPlotFeatures.ruler_colour));
        // Lines go only at the inner division points, 1 to divisions-1, since the frame and end
        // lines mark the ends.
        for (int g = 1; g < divisions; ++g) {
            const int x = L + int(std::round(c / divisions * g));
            dc->drawLine(x, T, x, B);
        }
    }
    dc->setPen(QColourOf(RulerAndPlotFeatures.plot_colour));
    for (qint32 p : plot.positions) {
        const int x = L + int(std::round(std::abs(c) / e * std::abs(double(p))));
        dc->drawLine(x, T + 1, x, B - 1);
    }
}

// ---------------------------------------------------------------- widths

void TMultiOutputGrid::ReSetTheColumnWidths()
{
    const TGrid_header_array h = Headers();
    // Does nothing until there are headers.
    if (h.isEmpty())
        return;
    // Set while the widths are rebuilt so ColWidthsChanged ignores the changes made here.
    fRedoingAllWidths = true;
    const QFontMetrics fm(font());
    // Column 0 fits the row count plus three letters: with 1234 rows its width is 1.1 times the
    // advance of "1234yyy" plus the grid line width.
    if (f_ListType != lt_fixed_widths)
        SetColWidths(0, int(std::round(1.1 * (fm.horizontalAdvance(QString::number(RowCount()) +
                                                                   QStringLiteral("yyy")) +
                                              GridLineWidth()))));
    SetColCount(int(h.size()));
    // original_columns is rebuilt in header order from each header's owner_column.
    original_columns.clear();
    for (const grid_head_type32 &g : h)
        original_columns.append(g.owner_column);
    if (f_ListType != lt_fixed_widths) {
        for (int i = 1; i < ColCount(); ++i) {
            const int k = h[i].owner_column;
            // A width comes from the header the column belongs to; a hidden owner or a negative
            // width gives 0, and an out-of-range owner index leaves the column's width as it was.
            if (k >= 0 && k < h.size())
                SetColWidths(i, h[k].visible && h[k].width_px >= 0 ? h[k].width_px : 0);
        }
    }
    fRedoingAllWidths = false;
}

bool TMultiOutputGrid::ReComputeWidthsAndHeights()
{
    // Returns false and changes nothing until fPronto is set.
    if (!fPronto)
        return false;
    ReSetTheColumnWidths();
    const QFontMetrics fm(font());
    const int h = fm.height();
    // Keeps RowHeightsChanged from raising rows to the line minimum while these settings are made.
    fRedoingAllHeights = true;
    SetRowHeights(0, int(std::round(1.1 * (h + GridLineWidth()))));
    // With a font height of 16, spacing 2, a grid line of 1 and 2 preferred lines, the default row
    // is 19 × 2.1 = 39.9, rounded to 40.
    SetDefaultRowHeight(int(std::round((h + f_InterlinearSpacing + GridLineWidth()) *
                                       (f_PreferredLinesPerRow + 0.1))));
    // The heading row keeps its own height.
    SetRowHeights(0, int(std::round(1.1 * (h + GridLineWidth()))));
    fRedoingAllHeights = false;
    // An empty window, with bottom above top, is first filled in around the top row.
    if (fRecalculateHeightBottom < fRecalculateHeightTop)
        ComputeRecalculateHeights();
    ReComputeHeights();
    Invalidate();
    return true;
}

void TMultiOutputGrid::ComputeRecalculateHeights()
{
    // The window never starts above row 1 and never ends past RowCount; with the top row at 30 it
    // runs from row 1 to row 130.
    fRecalculateHeightTop = std::max(1, TopRow() - HeightWindow);
    fRecalculateHeightBottom = std::min(RowCount(), TopRow() + HeightWindow);
}

void TMultiOutputGrid::SetRowHeightsToDefault()
{
    if (!fPronto || !(Options() & goRowSizing) || !OnData)
        return;
    // Only rows listed as differing from the default are reset, and fixed rows keep their heights.
    const QList<int> rows = DifferentRowHeights().keys();
    for (int r : rows)
        if (r >= FixedRows())
            SetRowHeights(r, DefaultRowHeight());
}

void TMultiOutputGrid::ReComputeHeights()
{
    // Needs fPronto, row sizing, a data handler and AutoHeight, and returns at once while already
    // measuring, so a paint or resize raised during measuring cannot start a second pass.
    if (!fPronto || !(Options() & goRowSizing) || !OnData || !AutoHeight || fBusy)
        return;
    TMeasuring measuring(*this, fBusy, fRedoingAllHeights);
    // Text is laid out on a 1x1 scratch image, so measuring never touches the screen;
    // fCurrentCanvas points at it until the loop ends and is then put back.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(font());
    QPainter *outer = fCurrentCanvas;
    fCurrentCanvas = &painter;
    // No row may grow past two thirds of the screen: 720 pixels on a screen 1080 high.
    const int cap = ScreenHeight() * 2 / 3;
    const int last = std::min(fRecalculateHeightBottom, RowCount() - 1);  // never past the last row
    // Every row is measured at the width of column 1 only, from column 1's data.
    const QRect column(0, 0, ColWidths(1), DefaultRowHeight());
    for (int r = std::max(fRecalculateHeightTop, FixedRows()); r <= last; ++r) {
        int measured = DefaultRowHeight();
        // Cleared before each row so a handler that fills only some fields leaves nothing from the
        // previous row.
        fData.Clear();
        OnData(this, ColumnFromOriginalColumns(1), DataRowOf(r), fData);
        if (f_ListType == lt_concordance) {
            measured = RectJustMeasuringConcLine(column, 1, r).height();
        } else {
            // Plain rows are wrapped into column 1's width with the cap as height; the row needs
            // the lines laid out times the font height plus the interline spacing, so 3 lines of a
            // 16-pixel font give 48 plus that spacing.
            int stopped;
            DrawTextForGrid->SetFontAndLanguageFeatures(painter.font(), quint32(fLanguage.sort_as_in),
                                                        fLanguage.font.charset, &fData.extra_fonts);
            DrawTextForGrid->DrawPlainText(fData.text, &painter, QRect(0, 0, column.width(), cap),
                                           al_word_wrapped, false, false, true, foutputting, 0,
                                           stopped);
            measured = DrawTextForGrid->lines_laid_out * QFontMetrics(painter.font()).height() +
                       unicode_conc_display::interline_spacing;
        }
        Yikes();
        // A row is never lower than the default nor higher than the cap.
        SetRowHeights(r, std::min(cap, std::max(measured, DefaultRowHeight())));
    }
    fCurrentCanvas = outer;
    Invalidate();  // a paint that came while measuring drew nothing
}

QRect TMultiOutputGrid::RectJustMeasuringConcLine(const QRect &rect, int ACol, int ARow)
{
    // Without AutoHeight or a canvas the given rect comes back unchanged; otherwise the result is
    // the lowest multiple of the default row height, from 1 to MaxConcHeights, at which the line
    // lays out without growing, or the largest one tried if none fits.
    if (!AutoHeight || !fCurrentCanvas)
        return rect;
    auto &engine = *DrawTextForGrid;
    // The engine's measuring flag is saved and restored, since ReComputeHeights calls this with
    // measuring already on.
    const bool wasMeasuring = engine.JustMeasuring();
    engine.SetJustMeasuring(true);
    engine.SetFontAndLanguageFeatures(fCurrentCanvas->font(), quint32(fLanguage.sort_as_in),
                                      fLanguage.font.charset, &fData.extra_fonts);
    QRect tried = rect;
    bool reread = false;
    for (int i = 1; i <= MaxConcHeights; ++i) {
        tried = QRect(rect.left(), rect.top(), rect.width(), i * DefaultRowHeight());
        const QRect laid = engine.DrawConcText(fData.text, fData.hit_position + 1, fData.hit_length,
                                               fCurrentCanvas, tried, false, _PaddingSearchWord,
                                               foutputting);
        // The line fits this height when laying it out did not have to grow.
        if (engine.text_fits_within_Rect && laid.height() == tried.height()) {
            // When fData asks for a reread, the owner is asked at most once; after a reread the
            // same height is tried again with the new text, and the loop stops at the first fit
            // either way.
            if (fData.reread_wanted && !reread && OnSourceFileNeeded) {
                reread = true;
                fData.reread_wanted = OnSourceFileNeeded(this, ColumnFromOriginalColumns(ACol), DataRowOf(ARow));
                if (fData.reread_wanted && OnSourceFileReread) {
                    OnSourceFileReread(this, ColumnFromOriginalColumns(ACol), DataRowOf(ARow), fData);
                    --i;  // the same height again with the new text
                    continue;
                }
            }
            break;
        }
    }
    engine.SetJustMeasuring(wasMeasuring);
    return tried;
}

// ---------------------------------------------------------------- notifications

void TMultiOutputGrid::TopLeftChanged()
{
    // Heights are remeasured only when the top row has moved above the measured window or the
    // visible rows reach past its bottom.
    if (TopRow() < fRecalculateHeightTop ||
        fRecalculateHeightBottom < TopRow() + VisibleRowCount()) {
        ComputeRecalculateHeights();
        ReComputeHeights();
    }
    // Pixel offset of the top row from the first data row.
    fTopVisibleRowPos = RowsExtent(FixedRows(), TopRow());
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TMultiOutputGrid::ColWidthsChanged()
{
    // Skips the changes made by ReSetTheColumnWidths and anything before fPronto.
    if (!fPronto || fRedoingAllWidths)
        return;
    // Row heights depend on column width through wrapping, so the window around the top row is
    // remeasured.
    ComputeRecalculateHeights();
    ReComputeHeights();
    TGrid_header_array h = Headers();
    const int bound = std::min(int(h.size()), ColCount());
    // Only columns present in both the grid and the headers are checked; an owner index below 1 or
    // out of range is skipped, and OnColumnSized hears only of columns whose width differs from
    // their owner header's.
    for (int c = 1; c < bound; ++c) {
        const int k = h[c].owner_column;
        if (k < 1 || k >= h.size() || ColWidths(c) == h[k].width_px)
            continue;
        h[k].width_px = qint16(ColWidths(c));
        if (OnColumnSized)
            OnColumnSized(this, c, ColWidths(c));
    }
    RefreshVisiblePreview();
}

void TMultiOutputGrid::RowHeightsChanged()
{
    if (!fPronto)
        return;
    // A data row's minimum height is the heading row's height plus one grid line.
    standard_line_height = RowHeights(0) + GridLineWidth();
    // Skipped while heights are set in bulk; otherwise any non-default data row lower than that
    // minimum is raised, with the flag set so these changes do not come back here.
    if (!fRedoingAllHeights) {
        // Only rows that differ from the default can be lower than a line.
        const QList<int> rows = DifferentRowHeights().keys();
        fRedoingAllHeights = true;
        for (int r : rows)
            if (r >= FixedRows() && RowHeights(r) < standard_line_height)
                SetRowHeights(r, standard_line_height);
        fRedoingAllHeights = false;
    }
    // fMouseRow is set by CalcSizingState when the user drags a row border; that row becomes
    // current and is reported once, and fMouseRow is cleared either way.
    if (OnRowSized && fMouseRow >= FixedRows() && fMouseRow < RowCount()) {
        SetRow(fMouseRow);
        OnRowSized(this, fMouseRow);
    }
    fMouseRow = -1;
    RefreshVisiblePreview();
}

void TMultiOutputGrid::SizeChanged(int, int)
{
    // A new size lets every cell ask again for a source reread.
    fReread.clear();
    if (fRedoingAllWidths || !fPronto)
        return;
    ComputeRecalculateHeights();
    ReComputeWidthsAndHeights();
}

void TMultiOutputGrid::CalcSizingState(TGridState state, int index)
{
    // Records the row only while row sizing, and -1 otherwise; RowHeightsChanged reads and clears
    // it.
    fMouseRow = state == TGridState::gsRowSizing ? index : -1;
}

void TMultiOutputGrid::resizeEvent(QResizeEvent *event)
{
    // The base class handles the resize first so the visible rows are measured at the new size.
    TCustomGrid::resizeEvent(event);
    ComputeRecalculateHeights();
    ReComputeHeights();
}

}  // namespace MultiPurposeDrawgridU
