#pragma once
// The grid's list as a spreadsheet workbook: a title, a heading row and,
// when column totals show, a block of column statistics above the data,
// with a sheet of plot divisions when the list has plots.
//
// The format holds at most 65,536 rows and 256 columns a sheet. The sheets
// form a grid laid out before any cell is written: every band of at most
// BIFF8_SheetAltura data rows by every band of 256 columns has a sheet of
// its own, each with its own title, widths, heading row and statistics, so
// no cell ever lands on another's place. A percentage column gets two
// columns of its own for its extra values, after the last output column.
// The plot sheets are banded by rows the same way.

#include "MultiPurposeDrawgridU.h"
#include "Savasdlg.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace XLSFile { class TXLSFile; }
namespace XLSWorkbook { class TSheet; }

namespace GridSpreadsheetExport {

// Hits per plot division summed over the exported rows.
struct TPlotTotalRec {
    qint32 overall = 0;
    QList<qint32> division_sums;  // divisions + 1 entries, entry i + 1 for division i
};

// The name a sheet can take: without the characters []:*?/\ , without
// apostrophes at either end, at most 31 characters, never empty.
QString CleanSheetName(const QString &name);

// The hits of a plot per division: entry i for division i (0-based), and the
// total number of positions in the last entry; empty when the plot has no
// length. Every hit also counts in totals.
QList<qint32> ComputedPlotDivisions(const Wdef::plotarray_type &plot, int divisions,
                                    TPlotTotalRec &totals);

// Plot columns of the sheet: the row label, the divisions, a gap and the
// positions must fit 256 columns.
constexpr int MaxPlotDivisions = 253;

class TExcelExport {
public:
    TExcelExport(MultiPurposeDrawgridU::TMultiOutputGrid &grid,
                 const MultiPurposeDrawgridU::TSaveAsChoice &choice);
    ~TExcelExport();

    // Writes the workbook and saves it under the choice's file name
    // (through a temporary file: a failure leaves any old file as it was).
    // False when the user stopped it (panic_mode) or an export was already
    // running; errors of the library or the file pass on.
    bool Run();

private:
    struct TStyle;
    // Creates the workbook and all its sheets with titles, widths, heading
    // styles and statistics (header, first and last output row, first and
    // last output column).
    void ConstructExcelFile(const QString &header, int firstRow, int lastRow, int firstCol,
                            int lastCol);
    // The sheet of a place in the whole list (row and column counted over
    // all sheets); row and col become the place on that sheet.
    XLSWorkbook::TSheet *ExcelWorksheet(int &row, int &col);
    void WriteHeadingCell(int col);
    void WriteDataCell(int gridRow, int gridCol, Wdef::drawgrid_data_rec &d);
    void WritePlot(int gridRow, int sheetLine, const Wdef::drawgrid_data_rec &d);
    void WriteStatistics();
    void Put(XLSWorkbook::TSheet *sheet, int row, int col, const QVariant &value, const TStyle &style);
    void StyleOnly(XLSWorkbook::TSheet *sheet, int row, int col, const TStyle &style);
    XLSWorkbook::TSheet *Sheet(int rowBand, int colBand) const;
    // The place of a data line (0-based) and of an output column.
    int LineOf(int gridRow, int gridCol) const;
    int ColumnOf(int gridRow, int gridCol) const;
    const Wdef::grid_head_type32 *HeadingOf(int displayCol) const;
    void Fetch(int gridCol, int gridRow, Wdef::drawgrid_data_rec &d);
    int ExtraSlot(int gridCol);
    // Bands of rows and columns the lines, places and extras so far need.
    void LayOutBands();
    void Progress(int percent);

    MultiPurposeDrawgridU::TMultiOutputGrid &grid;
    const MultiPurposeDrawgridU::TSaveAsChoice &choice;
    std::unique_ptr<XLSFile::TXLSFile> fExcelFile;
    int BIFF8_SheetAltura = 0;
    int fBottomOfDescriptives = 2;
    TPlotTotalRec fPlotTotals;
    bool fInvertExcel = false;
    Wdef::TGrid_header_array headings;
    // Sheets by row band, then column band; plot sheets by row band.
    std::vector<XLSWorkbook::TSheet *> sheets;  // fRowBands x fColumnBands
    std::vector<XLSWorkbook::TSheet *> plotSheets;  // one per row band
    int fRowBands = 1, fColumnBands = 1;
    int fFirstColumnBand = 0;  // the band of the first output column
    int divisions = 0;
    int rowOffset = 2;  // d: sheet row of a grid row, before banding
    bool statisticsShown = false;
    int firstOutRow = 0, lastOutRow = 0, firstOutCol = 0, lastOutCol = 0;
    int lastLine = 0;   // the last data line (0-based)
    int lastPlace = 0;  // the last place on the column axis, extras included
    int nextExtra = 0;  // the next free extra place (or line, when inverted)
    QHash<int, int> extraSlots;  // grid column -> its first extra place
    QHash<int, Wdef::drawgrid_data_rec> probed;  // first data row's cells, asked once
    std::vector<int> styleIndex;  // cell format of each style, by its key; -1 unknown
    QString title;
};

}  // namespace GridSpreadsheetExport
