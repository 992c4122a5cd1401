/*
 * Writes the grid's wanted rows and columns into a spreadsheet workbook and saves it. Run picks
 * the range, then ConstructExcelFile probes the first data row, lays out a grid of sheets (row
 * bands by 256-column bands) and gives each sheet its title, widths, heading styles and
 * statistics. Each cell is then fetched through the grid's OnData handler and written by
 * WriteDataCell, which maps a grid place to a sheet and a place on it through LineOf, ColumnOf and
 * ExcelWorksheet. Put shares one cell format per style through styleIndex. A fixed-widths list is
 * written inverted: grid columns become sheet lines.
 */
#include "GridSpreadsheetExport.h"

#include "Mykpsmall.h"
#include "Printutilities.h"
#include "Base_headingsu.h"
#include "Wdef_columns.h"
#include "XLSFile.h"
#include "XLSFormatStr.h"
#include "XLSWorkbook.h"
#include "qvresourcestrings.h"

#include <QLabel>

#include <algorithm>

namespace GridSpreadsheetExport {

using namespace Wdef;
using namespace qvresourcestrings;
using MultiPurposeDrawgridU::TMultiOutputGrid;
using MultiPurposeDrawgridU::TSaveAsChoice;
using qvlocalizer::Text;
using XLSWorkbook::TSheet;

namespace {

constexpr int SheetColumns = 256;
// Sheet rows 0 to 65534 are used: a band's last line lands on row fBottomOfDescriptives +
// BIFF8_SheetAltura, which equals this value.
constexpr int SheetRowsUsed = 65534;  // the last row of the format is left free
// Longest sheet name; CleanSheetName and UniqueSheetName cut to it.
constexpr int MaxSheetName = 31;
// Colour index of the heading fill, passed to SetFillPatternBGColorIndex.
constexpr int HeadingBackground = 19;
// Built-in number formats of the file: general, "0", "0.00" and "0%".
constexpr int FormatGeneral = 0, FormatInteger = 1, FormatDecimals = 2, FormatPercent = 9;
// Positions stop here so that column 255, the last of a sheet, stays free for the etc mark.
constexpr int PlotPositionsEnd = 254;  // the last column of a plot's positions

// One export at a time: it yields to the event loop while it works.
Mykpsmall::TReentryFlag exporting;

}  // namespace

// A cell's format: heading look, the heading row's lower border, the
// horizontal alignment and the number format.
struct TExcelExport::TStyle {
    bool heading = false;
    bool border = false;
    int halign = -1;  // -1 leaves the alignment alone
    int format = FormatGeneral;
    size_t Key() const
    {
        // Packs the fields into separate bits: heading bit 0, border bit 1, halign + 1 in bits 2
        // to 5, format from bit 6; they stay apart while halign + 1 is below 16. The default style
        // packs to 0, and a heading with the percent format gives 1 | 9 << 6 = 577.
        return size_t(heading) | size_t(border) << 1 | size_t(halign + 1) << 2 | size_t(format) << 6;
    }
};

QString CleanSheetName(const QString &name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString out;
    out.reserve(name.size());
    // Characters below a space are dropped as well.
    for (QChar c : name)
        if (!forbidden.contains(c) && c >= u' ')
            out += c;
    // Cut before the ends are stripped, so a name can end shorter than 31: "  'Q3: sales'  " loses
    // ':' and then its outer spaces and apostrophes, giving "Q3 sales".
    out = out.left(MaxSheetName);
    while (out.startsWith(u'\'') || out.startsWith(u' '))
        out.remove(0, 1);
    while (out.endsWith(u'\'') || out.endsWith(u' '))
        out.chop(1);
    // A name stripped to nothing, such as one of only apostrophes, falls back to a fixed name.
    return out.isEmpty() ? QStringLiteral("Sheet") : out;
}

namespace {

// A clean name no other sheet of the workbook has (case ignored): a
// number in brackets replaces the end of a name that is taken.
QString UniqueSheetName(const XLSWorkbook::TSheets &sheets, const QString &wanted)
{
    const QString base = CleanSheetName(wanted);
    // A result of 0 from CheckSheetName is taken as the name being free.
    if (sheets.CheckSheetName(base) == 0)
        return base;
    // Tries (2), (3) and so on until a name is free; returning is the loop's only exit.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The base is cut so base and suffix fit 31: " (2)" has 4 characters, leaving 27; an end
        // left bare by the cut is stripped as in CleanSheetName.
        QString name = base.left(MaxSheetName - suffix.size());
        while (name.endsWith(u'\'') || name.endsWith(u' '))
            name.chop(1);
        name += suffix;
        if (sheets.CheckSheetName(name) == 0)
            return name;
    }
}

}  // namespace

QList<qint32> ComputedPlotDivisions(const plotarray_type &plot, int divisions, TPlotTotalRec &totals)
{
    QList<qint32> counts;
    if (plot.length <= 0 || divisions <= 0)
        return counts;
    counts.fill(0, divisions + 1);
    // The sums only grow, so totals sized for more divisions keep their entries.
    if (totals.division_sums.size() < divisions + 1)
        totals.division_sums.resize(divisions + 1);
    for (qint32 p : plot.positions) {
        ++counts[divisions];
        // A 64-bit product, so divisions * position cannot overflow. With 4 divisions over length
        // 100, position 30 gives 120 / 100 = 1, and position 100 gives 4, which counts in the
        // total only.
        const qint64 i = qint64(divisions) * p / plot.length;
        if (i >= 0 && i < divisions) {
            ++counts[int(i)];
            // The sums are shifted by one: division i goes in entry i + 1.
            ++totals.division_sums[int(i) + 1];
        }
    }
    // overall adds every position, including those outside the divisions.
    totals.overall += counts[divisions];
    return counts;
}

TExcelExport::TExcelExport(TMultiOutputGrid &grid, const TSaveAsChoice &choice)
    : grid(grid), choice(choice)
{
}

TExcelExport::~TExcelExport() = default;

const grid_head_type32 *TExcelExport::HeadingOf(int displayCol) const
{
    // Display column to heading through the grid's column mapping; null when the mapped index lies
    // outside the copied headings.
    const int k = grid.ColumnFromOriginalColumns(displayCol);
    return k >= 0 && k < headings.size() ? &headings[k] : nullptr;
}

void TExcelExport::Fetch(int gridCol, int gridRow, drawgrid_data_rec &d)
{
    const auto cached = probed.constFind(gridCol);
    // The first output row was already asked for by ConstructExcelFile, so its cells come from the
    // cache and OnData is not asked twice for them.
    if (gridRow == firstOutRow && cached != probed.constEnd()) {
        d = *cached;
        return;
    }
    // Cleared first so no field of the previous cell carries over, also when no OnData handler is
    // set.
    d.Clear();
    if (grid.OnData)
        grid.OnData(&grid, grid.ColumnFromOriginalColumns(gridCol), grid.DataRowOf(gridRow), d);
    // A number goes to the sheet as its value: its text is not needed,
    // only whether it shows (not below the column's threshold).
    if (d.cell_kind != ck_number)
        d.text = grid.DecimalFormatIt(d, d.head, gridRow, gridCol);
}

int TExcelExport::LineOf(int gridRow, int gridCol) const
{
    return fInvertExcel ? gridCol - 1 : gridRow + rowOffset - fBottomOfDescriptives - 1;
}

int TExcelExport::ColumnOf(int gridRow, int gridCol) const
{
    // Inverted, the grid row is the place across; otherwise the grid column is.
    return fInvertExcel ? gridRow : gridCol;
}

TSheet *TExcelExport::Sheet(int rowBand, int colBand) const
{
    // Column bands count from the first output column's band, so no sheets exist for empty bands
    // to its left.
    const int cb = colBand - fFirstColumnBand;
    if (cb < 0 || cb >= fColumnBands || rowBand < 0 || rowBand >= fRowBands)
        return nullptr;  // left of the first output column
    return sheets[size_t(rowBand) * size_t(fColumnBands) + size_t(cb)];
}

TSheet *TExcelExport::ExcelWorksheet(int &row, int &col)
{
    const int rowBand = row / BIFF8_SheetAltura, colBand = col / SheetColumns;
    row = fBottomOfDescriptives + 1 + row % BIFF8_SheetAltura;
    col %= SheetColumns;
    return Sheet(rowBand, colBand);
}

void TExcelExport::StyleOnly(TSheet *sheet, int row, int col, const TStyle &style)
{
    Put(sheet, row, col, QVariant(), style);
}

void TExcelExport::Put(TSheet *sheet, int row, int col, const QVariant &value, const TStyle &style)
{
    const quint64 key = style.Key();
    // The default style packs to 0; its cells get no format index (-1).
    const bool plain = key == TStyle().Key();
    // styleIndex grows to the highest key met, new entries -1; the default key is never stored.
    if (!plain && styleIndex.size() <= key)
        styleIndex.resize(key + 1, -1);
    // A value of a known style goes straight to the sheet, without a
    // cell object: the common case of every data cell.
    if (value.isValid() && (plain || styleIndex[key] >= 0)) {
        sheet->Cells()->SetCellValue(row, col, value, plain ? -1 : styleIndex[key]);
        return;
    }
    // A cell object is needed to build a style's first format or to style an empty cell.
    XLSWorkbook::TCellRef cell = sheet->Cells()->GetCell(row, col);
    if (value.isValid())
        cell->SetValue(value);
    if (plain)
        return;
    // Format already built by an earlier cell of this style: its index is reused.
    if (styleIndex[key] >= 0) {
        cell->SetXFTableIndex(styleIndex[key]);
        return;
    }
    if (style.heading) {
        cell->SetFillPattern(XLSFormat::xlPatternSolid);
        cell->SetFontBold(true);
        cell->SetFillPatternBGColorIndex(HeadingBackground);
    }
    if (style.border) {
        cell->SetBorderStyle(XLSFormat::xlBorderBottom, XLSFormat::bsMedium);
        cell->SetBorderColorIndex(XLSFormat::xlBorderBottom, 1);
    }
    if (style.halign >= 0)
        cell->SetHAlign(XLSFormat::TCellHAlignment(style.halign));
    // Built-in format numbers are turned into their position in the format list.
    if (style.format != FormatGeneral)
        cell->SetFormatStringIndex(XLSFormatStr::BuiltInFormatPosition(style.format));
    // The first cell of a style builds the format; keeping its index sends every later cell of
    // that key down the fast path.
    styleIndex[key] = cell->XFTableIndex();
}

void TExcelExport::LayOutBands()
{
    // Inverted, extras are extra lines and stretch the rows; otherwise they are extra places and
    // stretch the columns.
    const int lastLineUsed = fInvertExcel ? std::max(lastLine, nextExtra - 1) : lastLine;
    lastPlace = fInvertExcel ? lastOutRow : std::max(lastOutCol, nextExtra - 1);
    // lastLine 70000 with BIFF8_SheetAltura 65532 gives 2 row bands; max(0, ...) keeps one band
    // when there are no lines.
    fRowBands = std::max(0, lastLineUsed) / BIFF8_SheetAltura + 1;
    // Bands from the first output column's band to lastPlace's: firstCol 10 and lastPlace 300 give
    // 300 / 256 - 0 + 1 = 2.
    fColumnBands = lastPlace / SheetColumns - fFirstColumnBand + 1;
}

int TExcelExport::ExtraSlot(int gridCol)
{
    // Each column gets its slot once; the probe in ConstructExcelFile hands out most slots before
    // the layout.
    auto it = extraSlots.constFind(gridCol);
    if (it != extraSlots.constEnd())
        return *it;
    // A percentage the first row did not show: two more places, and the
    // sheets for them when they pass the bands laid out so far (added after
    // the others, so nothing written moves).
    const int slot = nextExtra;
    nextExtra += 2;
    extraSlots.insert(gridCol, slot);
    const int oldRowBands = fRowBands, oldColumnBands = fColumnBands;
    LayOutBands();
    // Not inverted, only column bands can grow here, so plotSheets, one per row band, still
    // matches.
    if (fRowBands > oldRowBands || fColumnBands > oldColumnBands) {
        XLSWorkbook::TSheets *all = fExcelFile->Workbook()->Sheets();
        // Rebuilt because the index depends on fColumnBands; old sheets keep their band positions,
        // and only new bands get new sheets, named with the current sheet count.
        std::vector<TSheet *> grown(size_t(fRowBands) * size_t(fColumnBands), nullptr);
        for (int rb = 0; rb < fRowBands; ++rb)
            for (int cb = 0; cb < fColumnBands; ++cb) {
                TSheet *&s = grown[size_t(rb) * size_t(fColumnBands) + size_t(cb)];
                if (rb < oldRowBands && cb < oldColumnBands)
                    s = sheets[size_t(rb) * size_t(oldColumnBands) + size_t(cb)];
                else
                    s = all->Add(UniqueSheetName(
                        *all, Text(_QVXcontinued)
                                  .arg(Base_headingsu::list_type_as_string(grid._ListType()) +
                                       u' ' + QString::number(all->GetSheetsCount()))));
            }
        sheets = std::move(grown);
    }
    return slot;
}

void TExcelExport::ConstructExcelFile(const QString &header, int firstRow, int lastRow, int firstCol,
                                      int lastCol)
{
    // Copied once; HeadingOf indexes this copy.
    headings = grid.Headers();
    fExcelFile = std::make_unique<XLSFile::TXLSFile>();
    // Clamped so the plot sheet's columns fit in 256.
    divisions = std::clamp(int(grid.RulerAndPlotFeatures.divisions), 0, MaxPlotDivisions);
    fPlotTotals = TPlotTotalRec();
    // Sized divisions + 1 at once, as ComputedPlotDivisions writes entry i + 1.
    fPlotTotals.division_sums.fill(0, divisions + 1);
    fInvertExcel = grid._ListType() == lt_fixed_widths;
    statisticsShown = !fInvertExcel && grid.ColumnTotalsComputed() && grid.ColumnTotalsShowing();
    // With statistics: title row 0, label row 1, statistic k on row k + 2 up to k = 4, then k + 3
    // (row 7 is a gap). The last, k = divisions + 4, is on row divisions + 7, and the headings are
    // at divisions + 9, so 4 divisions put them on row 13. Without statistics the headings are on
    // row 2.
    fBottomOfDescriptives = statisticsShown ? divisions + 9 : 2;
    rowOffset = statisticsShown ? 4 : 2;
    // Data rows per sheet below the headings: with 4 divisions, 65534 - 13 = 65521.
    BIFF8_SheetAltura = SheetRowsUsed - fBottomOfDescriptives;
    firstOutRow = firstRow;
    lastOutRow = lastRow;
    firstOutCol = firstCol;
    lastOutCol = lastCol;

    // The first data row of every output column, asked once: it tells
    // which columns hold percentages, whose extra values get places of
    // their own after the last output column (or line, when inverted).
    lastLine = fInvertExcel ? lastCol - 1 : LineOf(lastRow, 0);
    // Inverted, places across are grid rows, so the first band follows the first row.
    fFirstColumnBand = (fInvertExcel ? firstRow : firstCol) / SheetColumns;
    // Extras begin right after the last output place (column, or line when inverted).
    nextExtra = fInvertExcel ? lastLine + 1 : lastCol + 1;
    for (int c = std::max(firstCol, fInvertExcel ? 1 : 0); c <= lastCol && firstRow <= lastRow; ++c) {
        const grid_head_type32 *h = HeadingOf(c);
        // Hidden columns and cells that fall above the data (negative line) are not probed.
        if ((h && !h->visible) || LineOf(firstRow, c) < 0)
            continue;
        drawgrid_data_rec d;
        Fetch(c, firstRow, d);
        // Cached for Fetch, which hands it back for the first row.
        probed.insert(c, d);
        if (d.cell_kind == ck_number && d.percent) {
            // Two places side by side for extra_value_1 and extra_value_2.
            extraSlots.insert(c, nextExtra);
            nextExtra += 2;
        }
    }
    // The bands now cover every extra the probe found; a percentage first met later goes through
    // ExtraSlot.
    LayOutBands();

    // Every sheet, before any cell: row band by row band.
    XLSWorkbook::TSheets *all = fExcelFile->Workbook()->Sheets();
    const QString listName = Base_headingsu::list_type_as_string(grid._ListType());
    // Index 0 is the workbook's existing first sheet, renamed; the rest are added in index order.
    sheets.assign(size_t(fRowBands) * size_t(fColumnBands), nullptr);
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (i == 0) {
            sheets[0] = all->GetSheet(0);
            sheets[0]->SetName(UniqueSheetName(*all, Text(_QVQuorvaneList).arg(listName)));
        } else {
            sheets[i] = all->Add(UniqueSheetName(
                *all, Text(_QVXcontinued).arg(listName + u' ' + QString::number(i))));
        }
    }
    // Plots go by rows; an inverted list writes them as text.
    if (grid.DisplayHasAPlot() && !fInvertExcel)
        for (int rb = 0; rb < fRowBands; ++rb)
            plotSheets.push_back(all->Add(UniqueSheetName(
                *all, rb == 0
                          ? Text(_QVPlotDivisions)
                          : Text(_QVXcontinued)
                                .arg(Text(_QVPlotDivisions) + u' ' + QString::number(rb + 1)))));

    title = header.isEmpty() ? QString() : TMultiOutputGrid::FormattedHeaderOrFooter(header, 0, 0);
    // Aggregate initialisation: only heading is set.
    const TStyle headingStyle{true};
    for (int rb = 0; rb < fRowBands; ++rb) {
        for (int cb = fFirstColumnBand; cb < fFirstColumnBand + fColumnBands; ++cb) {
            TSheet *sheet = Sheet(rb, cb);
            // low and high are the band's first and last place over the whole list, high capped at
            // lastPlace.
            const int low = cb * SheetColumns, high = std::min(lastPlace, low + SheetColumns - 1);
            if (fInvertExcel) {
                // Inverted, place 0, which holds the headings, is three inches wide and the others
                // three quarters, by the screen's pixels per inch.
                for (int p = low; p <= high; ++p)
                    sheet->Columns()->GetColumn(p - low)->SetWidthPx(
                        p == 0 ? 3 * Printutilities::ScreenPixelsPerInch
                               : Printutilities::ScreenPixelsPerInch * 3 / 4);
            } else {
                for (int c = std::max(low, firstCol); c <= std::min(high, lastCol); ++c) {
                    const grid_head_type32 *h = HeadingOf(c);
                    // At least 100 pixels, also when the heading is narrower or missing.
                    sheet->Columns()->GetColumn(c - low)->SetWidthPx(std::max(100, h ? int(h->width_px) : 0));
                }
            }
            for (int p = low; p <= high; ++p) {
                const grid_head_type32 *h = fInvertExcel ? nullptr : HeadingOf(p);
                // Row 0 gets the heading look on each place except hidden columns; extras past the
                // last output column have no heading and are styled too.
                if (p > (fInvertExcel ? lastRow : lastCol) || !h || h->visible)
                    StyleOnly(sheet, 0, p - low, headingStyle);
            }
            if (!title.isEmpty()) {
                // The middle of the sheet's own output columns.
                const int from = std::min(high, std::max(low, firstCol));
                // low 0, firstCol 2 and high 10 put the title at column 6; inverted lists put it
                // at place 0.
                const int at = fInvertExcel ? 0 : (from + high) / 2 - low;
                TStyle titleStyle = headingStyle;
                titleStyle.halign = XLSFormat::xlHAlignCenter;
                // Overwrites that row-0 cell with a centred variant of the heading style.
                Put(sheet, 0, at, title, titleStyle);
            }
        }
        if (!plotSheets.empty()) {
            TSheet *plot = plotSheets[size_t(rb)];
            const grid_head_type32 *h = HeadingOf(firstCol);
            plot->Columns()->GetColumn(firstCol % SheetColumns)->SetWidthPx(std::max(100, h ? int(h->width_px) : 0));
            if (!title.isEmpty())
                Put(plot, 0, 0, title, headingStyle);
        }
    }
    if (statisticsShown)
        WriteStatistics();
}

void TExcelExport::WriteStatistics()
{
    const TStyle headingStyle{true};
    for (int rb = 0; rb < fRowBands; ++rb) {
        if (TSheet *first = Sheet(rb, fFirstColumnBand))
            Put(first, 1, 0, Text(_QVBasicStatistics), headingStyle);
        // Starts one column before the first output column, where the labels go; a column left of
        // the first output band gets a null sheet and is skipped.
        for (int i = std::max(0, firstOutCol - 1); i <= lastOutCol; ++i) {
            const grid_head_type32 *h = HeadingOf(i);
            if (h && !h->visible)
                continue;
            TSheet *sheet = Sheet(rb, i / SheetColumns);
            if (!sheet)
                continue;
            const int col = i % SheetColumns;
            // Statistics 0 to 4 sit on rows 2 to 6, the rest from row 8, leaving row 7 as a gap.
            auto rowOf = [](int k) { return k <= 4 ? k + 2 : k + 3; };
            if (i < firstOutCol || i == 0) {
                for (int k = 0; k <= divisions + 4; ++k)
                    Put(sheet, rowOf(k), col, TBaseDescriptivesStrings(k, divisions), headingStyle);
                // The gap row keeps the heading look in the label column.
                StyleOnly(sheet, 7, col, headingStyle);
            } else if (h && h->numeric) {
                // Bounded by the size of h->statistics, so a shorter list writes fewer rows.
                for (int k = 0; k <= divisions + 4 && k < int(h->statistics.size()); ++k) {
                    // Every division's share is a percentage, whatever the
                    // number of divisions.
                    TStyle style;
                    double v = h->statistics[k];
                    // Statistics 0 to 2 as whole numbers, 3 and 4 with two decimals, the rest as
                    // shares: 25 becomes 0.25 and shows as 25%.
                    if (k < 3) {
                        style.format = FormatInteger;
                    } else if (k < 5) {
                        style.format = FormatDecimals;
                    } else {
                        style.format = FormatPercent;
                        v /= 100;
                    }
                    Put(sheet, rowOf(k), col, v, style);
                }
            }
        }
    }
}

void TExcelExport::WriteHeadingCell(int col)
{
    const grid_head_type32 *h = HeadingOf(col);
    const QString caption = h ? h->caption : QString();
    if (fInvertExcel) {
        int row = LineOf(0, col), place = 0;
        TSheet *sheet = ExcelWorksheet(row, place);
        Put(sheet, row, place, caption, TStyle{true});
        return;
    }
    const TStyle style{true, true, XLSFormat::xlHAlignCenter};
    // Each row band's sheet repeats the heading row at fBottomOfDescriptives.
    for (int rb = 0; rb < fRowBands; ++rb)
        Put(Sheet(rb, col / SheetColumns), fBottomOfDescriptives, col % SheetColumns, caption, style);
    if (h && h->alignment == al_plot && !plotSheets.empty()) {
        for (TSheet *plot : plotSheets)
            for (int i = 0; i <= divisions + 2; ++i) {
                QVariant text;
                if (i == 0)
                    text = Text(_QVDivisions);
                else if (i <= divisions)
                    text = QStringLiteral("%1/%2").arg(QString::number(i), QString::number(divisions));
                else if (i == divisions + 2)
                    text = Text(_QVFirstPlotPosition);
                Put(plot, fBottomOfDescriptives, i, text, TStyle{true});
            }
    }
}

void TExcelExport::WritePlot(int gridRow, int line, const drawgrid_data_rec &d)
{
    // Banded like ExcelWorksheet's rows, but across the plot sheets.
    TSheet *plot = plotSheets[size_t(line / BIFF8_SheetAltura)];
    const int row = fBottomOfDescriptives + 1 + line % BIFF8_SheetAltura;
    // The number is gridRow - (fBottomOfDescriptives - rowOffset), which by LineOf is line + 1,
    // the 1-based data line.
    Put(plot, row, 0, Text(_QVRowNumber).arg(gridRow - fBottomOfDescriptives + rowOffset),
        TStyle());
    const QList<qint32> counts = ComputedPlotDivisions(d.plot, divisions, fPlotTotals);
    // No divisions or no plot length: only the label is written.
    if (counts.isEmpty())
        return;
    const qint32 total = counts[divisions];
    TStyle right;
    right.halign = XLSFormat::xlHAlignRight;
    TStyle share = right;
    share.format = FormatPercent;
    for (int i = 0; i < divisions; ++i) {
        // Divisions with hits show their share of all positions; empty ones keep only the right
        // alignment.
        if (counts[i] > 0)
            Put(plot, row, i + 1, double(counts[i]) / total, share);
        else
            StyleOnly(plot, row, i + 1, right);
    }
    // Positions run from column divisions + 2 up to 254: room is 253 - divisions, 249 for 4
    // divisions, so the etc mark lands on column 255.
    const int room = PlotPositionsEnd - (divisions + 2) + 1;
    const int shown = std::min<int>(room, int(d.plot.positions.size()));
    for (int j = 0; j < shown; ++j)
        Put(plot, row, divisions + 2 + j, d.plot.positions[j], TStyle());
    if (d.plot.positions.size() > shown)
        Put(plot, row, divisions + 2 + shown, Text(_QVEtc), TStyle());
}

void TExcelExport::WriteDataCell(int gridRow, int gridCol, drawgrid_data_rec &d)
{
    const int line = LineOf(gridRow, gridCol);
    // line stays unbanded for the plot and the extras; row and col are banded by ExcelWorksheet.
    int row = line, col = ColumnOf(gridRow, gridCol);
    // Inverted lists have no plot sheets, so their plots fall through and are written as text.
    if (d.cell_kind == ck_plot && !plotSheets.empty()) {
        WritePlot(gridRow, line, d);
        return;
    }
    if (d.cell_kind == ck_number) {
        if (d.value < d.head.threshold)
            return;  // blank in the grid too
        TSheet *sheet = ExcelWorksheet(row, col);
        if (!d.percent) {
            Put(sheet, row, col, d.value, TStyle());
            return;
        }
        TStyle percent;
        percent.format = FormatPercent;
        // A grid percentage of 25 goes in as 0.25 under the "0%" format.
        Put(sheet, row, col, d.value / 100, percent);
        // ExtraSlot may add sheets, but the sheets already in use keep their pointers and places.
        const int slot = ExtraSlot(gridCol);
        for (int j = 0; j < 2; ++j) {
            // Not inverted: the same line at places slot and slot + 1; inverted: lines slot and
            // slot + 1 at the grid row's place.
            int r = fInvertExcel ? slot + j : line, c = fInvertExcel ? ColumnOf(gridRow, gridCol) : slot + j;
            TSheet *s = ExcelWorksheet(r, c);
            Put(s, r, c, double(j == 0 ? d.extra_value_1 : d.extra_value_2), TStyle());
        }
        return;
    }
    // Mostly a text alone: then it is handed on as it is, not copied.
    const QString text = d.prefix_text.isEmpty() && d.suffix_text.isEmpty()
                             ? d.text
                             : d.prefix_text + d.text + d.suffix_text;
    if (text.isEmpty())
        return;
    TStyle style;
    // Alignments not listed keep the sheet's default.
    switch (d.head.alignment) {
    case al_centred: style.halign = XLSFormat::xlHAlignCenter; break;
    case al_left: style.halign = XLSFormat::xlHAlignLeft; break;
    case al_right:
    case al_decimal:
    case al_right_text: style.halign = XLSFormat::xlHAlignRight; break;
    default: break;
    }
    TSheet *sheet = ExcelWorksheet(row, col);
    Put(sheet, row, col, text, style);
}

void TExcelExport::Progress(int percent)
{
    if (grid.OnProgress)
        grid.OnProgress(&grid, percent);
}

bool TExcelExport::Run()
{
    // The export yields to the event loop, so a second call can arrive while one runs; it returns
    // false.
    Mykpsmall::TReentryGuard guard(exporting);
    if (!guard.entered())
        return false;
    // Totals are computed first so the statistics block can be written.
    if (!grid.ColumnTotalsComputed() && grid.OnComputeColumnTotals)
        grid.OnComputeColumnTotals(&grid);
    const bool totalsShown = grid.ColumnTotalsComputed() && grid.ColumnTotalsShowing();
    // Grid row 0 is never exported as a data row; with nothing wanted indexOf gives -1 and
    // firstRow becomes 1.
    const int firstRow = std::max(1, int(choice.rows_wanted.indexOf(true)));
    int lastRow = int(choice.rows_wanted.lastIndexOf(true));
    // In a list with totals showing, the range is stretched by ColumnTotalRows, capped at the last
    // grid row; -1 (nothing wanted) stays, and no row is written.
    if (lastRow >= 0 && totalsShown && grid._ListType() != lt_fixed_widths)
        lastRow = std::min(grid.RowCount() - 1, lastRow + grid.ColumnTotalRows);
    const int firstCol = std::max(0, int(choice.cols_wanted.indexOf(true)));
    const int lastCol = int(choice.cols_wanted.lastIndexOf(true));

    ConstructExcelFile(choice.header, firstRow, lastRow, firstCol, lastCol);

    Progress(100);
    // Progress counts cells, rows times visible columns; at least 1 so the division is defined.
    const qint64 rows = std::max(1, lastRow - firstRow + 1);
    qint64 total = 1, done = 0, shown = 0;
    // Yields now and then; false once the user stopped the export.
    auto going = [&]() {
        // Acts only every 100 cells: 300 of 1000 done reports 30%, and never less than 1.
        if (done - shown < 100)
            return true;
        shown = done;
        Mykpsmall::MyYieldProcess();
        if (Mykpsmall::panic_mode >= Mykpsmall::pmStopAsap)
            return false;
        Progress(int(std::max<qint64>(1, done * 100 / total)));
        return true;
    };
    drawgrid_data_rec d;
    const int fromCol = fInvertExcel ? std::max(1, firstCol) : firstCol;
    std::vector<int> visibleCols;
    for (int c = fromCol; c <= lastCol; ++c) {
        const grid_head_type32 *h = HeadingOf(c);
        const bool visible = !h || h->visible;
        if (visible)
            visibleCols.push_back(c);
    }
    total = std::max<qint64>(1, rows * qint64(visibleCols.size()));
    if (fInvertExcel) {
        // A grid column is a line of the sheet: column by column.
        for (int c : visibleCols) {
            // Yields and checks once per column, also for columns shorter than 100 rows.
            Mykpsmall::MyYieldProcess();
            if (Mykpsmall::panic_mode >= Mykpsmall::pmStopAsap)
                return false;
            WriteHeadingCell(c);
            for (int r = firstRow; r <= lastRow; ++r, ++done) {
                Fetch(c, r, d);
                WriteDataCell(r, c, d);
                if (!going())
                    return false;
            }
        }
    } else {
        // Row by row, so that the sheets fill in the order they are kept:
        // column by column over many sheets would touch all of them per
        // column.
        Mykpsmall::MyYieldProcess();
        if (Mykpsmall::panic_mode >= Mykpsmall::pmStopAsap)
            return false;
        if (firstRow > 0 && choice.with_headings)
            for (int c : visibleCols)
                WriteHeadingCell(c);
        // A row's cells are asked for first and their texts announced to
        // the workbook's text table, so that looking them up overlaps.
        const XLSWorkbook::TCellTexts &texts = fExcelFile->Workbook()->CellTexts();
        std::vector<drawgrid_data_rec> line(visibleCols.size());
        for (int r = firstRow; r <= lastRow; ++r) {
            if (LineOf(r, 0) < 0)
                continue;  // column totals rows: the statistics block stands for them
            for (size_t i = 0; i < visibleCols.size(); ++i) {
                Fetch(visibleCols[i], r, line[i]);
                // Only plain texts are announced, the ones WriteDataCell hands on unchanged.
                if (line[i].cell_kind != ck_number && line[i].prefix_text.isEmpty() &&
                    line[i].suffix_text.isEmpty())
                    texts.Prefetch(line[i].text);
            }
            for (size_t i = 0; i < visibleCols.size(); ++i)
                WriteDataCell(r, visibleCols[i], line[i]);
            // Skipped totals rows add nothing to done.
            done += qint64(visibleCols.size());
            if (!going())
                return false;
        }
    }
    Progress(100);
    if (QLabel *panel = grid.StatusPanel(1))
        panel->setText(Text(_QVDone));
    // A stopped export returns before this line, so nothing is saved.
    fExcelFile->SaveAs(choice.filename);
    // The workbook goes now, not when the caller's dialog about the saved
    // file has closed.
    fExcelFile.reset();
    return true;
}

}  // namespace GridSpreadsheetExport
