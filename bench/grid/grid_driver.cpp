// The grid benchmarks' side of ours as a whole process, so that it is
// timed as its peers (python's csv module, the Perl writer) are, start-up
// included. A list of <rows> rows x 6 columns, made by a synthetic owner,
// is saved through the grid:
//
//   grid_driver text <rows> <file>    as tab-separated text (8-bit code page)
//   grid_driver xml <rows> <file>     as XML (UTF-16) with its browser page
//   grid_driver xls <rows> <file>     exported to a spreadsheet workbook
//
// The cells of each are those of the matching peer script in
// bench_grid_save.cpp and bench_grid_export.cpp.

#include "MultiPurposeDrawgridU.h"
#include "Mykpsmall.h"
#include "Savasdlg.h"

#include "bench_driver.h"
#include "bench_grid_owner.h"

#include <QApplication>
#include <QFileInfo>

using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

constexpr int Columns = 6;

// The key-word-in-context line of a row: LineStart, the row, LineEnd.
const QString LineStart = QStringLiteral("the left context of line ");
const QString LineEnd = QStringLiteral(" runs on before the KEY word and after it");

// The list saved as text or XML, one column a key-word-in-context line.
// The texts are put together as a tool hands over what it holds (no format
// string parsed per cell: that would be the owner's cost, not the save's).
void attachSaveList(TMultiOutputGrid &grid, const TGrid_header_array &headers)
{
    AttachBenchOwner(grid, headers, true, [](int col, int row, drawgrid_data_rec &d) {
        switch (col) {
        case 0: d.text = QString::number(row); break;
        case 1: d.text = u"word" + QString::number(row); break;
        case 2: d.cell_kind = ck_number; d.value = row * 7 % 100000; break;
        case 3: d.text = LineStart + QString::number(row) + LineEnd; break;
        case 4: d.text = u"text" + QString::number(row % 500) + u".txt"; break;
        default: d.text = QString::number(row); break;
        }
    });
}

// The list exported, shaped like the writer's own million-row benchmark: a
// row number, two numbers and three words of which about a fifth are
// distinct.
QString TextOf(int row, int col, quint32 distinct)
{
    static const QString word = QStringLiteral("word ");
    return word + QString::number(quint32(row * 3 + col) * 2654435761u % distinct);
}
double NumberOf(int row, int col) { return col == 1 ? row * 0.5 : row % 977 * 1.25; }

void attachExportList(TMultiOutputGrid &grid, const TGrid_header_array &headers, int rows)
{
    const quint32 distinct = quint32(std::max(1, rows * 3 / 5));
    AttachBenchOwner(grid, headers, false, [distinct](int col, int row, drawgrid_data_rec &d) {
        if (col == 1 || col == 2) {
            d.cell_kind = ck_number;
            d.value = NumberOf(row, col);
        } else {
            d.text = col == 0 ? QString::number(row) : TextOf(row, col, distinct);
        }
    });
}

// The format asked for (0 text, 1 XML, 2 workbook), -1 when the arguments
// name none.
int formatOf(const QStringList &args)
{
    if (args.size() != 4)
        return -1;
    return args[1] == u"text" ? 0 : args[1] == u"xml" ? 1 : args[1] == u"xls" ? 2 : -1;
}

// Saves the list of rows rows in format to file; whether a file came.
bool save(int format, int rows, const QString &file)
{
    TMultiOutputGrid grid;
    const TGrid_header_array headers = BenchHeadings(Columns, [format](int c, grid_head_type32 &h) {
        if (format == 2) {
            h.width_px = 90;
            h.alignment = al_left;
            h.numeric = c == 1 || c == 2;
        } else {
            h.width_px = qint16(c == 3 ? 400 : 90);
            h.alignment = c == 3 ? al_concordance : al_left;
        }
    });
    if (format == 2)
        attachExportList(grid, headers, rows);
    else
        attachSaveList(grid, headers);
    grid.SetRowCount(rows + 1);
    grid.SetColCount(Columns);
    if (format == 2)
        grid.SetupHeaderOriginalColumns();
    else
        grid.SetSeparateThousands(false);
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrNo); };

    TSaveAsChoice choice;
    choice.format = save_as_format_type(format);
    choice.filename = file;
    choice.rows_wanted = QList<bool>(rows + 1, true);
    choice.rows_wanted[0] = false;
    choice.cols_wanted = QList<bool>(Columns, true);
    choice.separate_thousands = false;
    if (format != 2) {
        choice.with_headings = false;
        choice.top_xml = TopXMLFor(0, true);
        choice.bottom_xml = BottomXMLFor(0);
        grid.DataIsInUnicode = format == 1;  // XML in UTF-16; text in the ANSI code page, as the peer writes it
    }
    grid.SaveAsChosen(choice);
    return QFileInfo(choice.filename).size() > 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchdriver::run(
        app.arguments(), "grid_driver text|xml|xls <rows> <file>",
        [](const QStringList &args) { return formatOf(args) >= 0 && args[2].toInt() >= 1; },
        [](const QStringList &args) { return save(formatOf(args), args[2].toInt(), args[3]); });
}
