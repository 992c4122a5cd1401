// Exporting a list of 1,000,000 rows x 6 columns to a spreadsheet workbook
// through the grid, against writing the same workbook (the same sheets,
// cells and formats) directly through the spreadsheet writer in the same
// run. Reports rows per second, the peak memory of the process after the
// export, and vs_reference: our seconds / the writer's seconds.
//
// Targets: under 3 s and under 400 MB peak. QV_BENCH_QUICK=1 exports
// 100,000 rows.

#include "MultiPurposeDrawgridU.h"
#include "Mykpsmall.h"
#include "Savasdlg.h"
#include "XLSFile.h"
#include "XLSFormatStr.h"
#include "XLSWorkbook.h"

#include "bench_grid_owner.h"
#include "bench_gui_main.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>


using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

int Rows() { return BenchQuick() ? 100000 : 1000000; }
constexpr int Columns = 6;
constexpr int RowsPerSheet = 65532;  // 65,534 less the title rows

// The cells of the list, shaped like the writer's own million-row
// benchmark: a row number, two numbers and three words of which about a
// fifth are distinct.
// The texts are made as a list's owner hands them over, by joining the
// parts (no format string parsed per cell).
QString TextOf(int row, int col, quint32 distinct)
{
    static const QString word = QStringLiteral("word ");
    return word + QString::number(quint32(row * 3 + col) * 2654435761u % distinct);
}
quint32 DistinctWords(int rows) { return quint32(std::max(1, rows * 3 / 5)); }
double NumberOf(int row, int col) { return col == 1 ? row * 0.5 : row % 977 * 1.25; }

// The same workbook written directly: per band of rows a sheet with the
// title row, the heading row and the cells.
double WriterSeconds(const QString &file, int rows)
{
    QElapsedTimer t;
    t.start();
    XLSFile::TXLSFile xls;
    XLSWorkbook::TSheets *sheets = xls.Workbook()->Sheets();
    const int bands = (rows - 1) / RowsPerSheet + 1;
    const quint32 distinct = DistinctWords(rows);
    const int left = XLSFormat::xlHAlignLeft;
    for (int b = 0; b < bands; ++b) {
        XLSWorkbook::TSheet *sheet =
            b == 0 ? sheets->GetSheet(0) : sheets->Add(QStringLiteral("wordlist %1 continued").arg(b));
        XLSWorkbook::TCells *cells = sheet->Cells();
        for (int c = 0; c < Columns; ++c) {
            sheet->Columns()->GetColumn(c)->SetWidthPx(100);
            auto head = cells->GetCell(2, c);
            head->SetValue(QStringLiteral("Column %1").arg(c));
            head->SetFillPattern(XLSFormat::xlPatternSolid);
            head->SetFontBold(true);
        }
        const int first = b * RowsPerSheet + 1, last = std::min(rows, first + RowsPerSheet - 1);
        for (int c = 0; c < Columns; ++c) {
            for (int r = first; r <= last; ++r) {
                auto cell = cells->GetCell(3 + r - first, c);
                if (c == 1 || c == 2) {
                    cell->SetValue(NumberOf(r, c));
                    continue;
                }
                cell->SetValue(c == 0 ? QString::number(r) : TextOf(r, c, distinct));
                cell->SetHAlign(XLSFormat::TCellHAlignment(left));
            }
        }
    }
    xls.SaveAs(file);
    return t.nsecsElapsed() / 1e9;
}

void BM_GridExport(benchmark::State &state)
{
    const int rows = Rows();
    const quint32 distinct = DistinctWords(rows);
    QTemporaryDir dir;
    TMultiOutputGrid grid;
    const TGrid_header_array headers = BenchHeadings(Columns, [](int c, grid_head_type32 &h) {
        h.width_px = 90;
        h.alignment = al_left;
        h.numeric = c == 1 || c == 2;
    });
    AttachBenchOwner(grid, headers, false, [distinct](int col, int row, drawgrid_data_rec &d) {
        if (col == 1 || col == 2) {
            d.cell_kind = ck_number;
            d.value = NumberOf(row, col);
        } else {
            d.text = col == 0 ? QString::number(row) : TextOf(row, col, distinct);
        }
    });
    grid.SetRowCount(rows + 1);
    grid.SetColCount(Columns);
    grid.SetupHeaderOriginalColumns();
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrNo); };

    TSaveAsChoice choice;
    choice.format = 2;
    choice.filename = dir.filePath(QStringLiteral("list.xls"));
    choice.rows_wanted = QList<bool>(rows + 1, true);
    choice.rows_wanted[0] = false;
    choice.cols_wanted = QList<bool>(Columns, true);
    choice.separate_thousands = false;

    const double seconds = TimeSaves(state, grid, choice);
    const double peak = PeakResidentMB();
    const qint64 bytes = QFileInfo(choice.filename).size();
    const double reference = WriterSeconds(dir.filePath(QStringLiteral("direct.xls")), rows);
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["seconds"] = seconds;
    state.counters["peak_MB"] = peak;
    state.counters["reference_rows_per_second"] = reference > 0 ? rows / reference : 0;
    state.counters["reference_seconds"] = reference;
    state.counters["vs_reference"] = reference > 0 ? seconds / reference : 0;
    Mykpsmall::MsgDlgHook = nullptr;
}

}  // namespace

BENCHMARK(BM_GridExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
