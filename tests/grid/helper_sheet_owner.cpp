/*
 * Sets up a wide numeric owner and reads back a spreadsheet saved from it. TWideOwner makes one
 * heading per column and answers OnData from pure functions of row and column, so a test can
 * predict every cell. The present and plotted hooks, and the percent and plot column sets, decide
 * which cells are blank, plots or percentages. XlsxCells runs a Python script over an .xlsx file
 * through qvtest::PythonJson and returns its JSON listing of sheets and cells.
 */
#include "helper_sheet_owner.h"

#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Wdef;

TWideOwner::TWideOwner(MultiPurposeDrawgridU::TMultiOutputGrid &grid, int n, int cols)
    : rows(n), columns(cols)
{
    for (int c = 0; c < columns; ++c) {
        grid_head_type32 h;
        h.owner_column = qint16(c);
        h.alignment = c == 0 ? al_right : al_decimal;
        h.caption = QStringLiteral("C%1").arg(c);
        // Every third column, starting at 0, is 40 pixels wide; the others are 120.
        h.width_px = qint16(c % 3 == 0 ? 40 : 120);
        h.threshold = 0.5;  // zero values are blank
        h.numeric = c > 0;
        headers.append(h);
    }
    grid.OnGridHeaders = [this](MultiPurposeDrawgridU::TMultiOutputGrid *) { return headers; };
    grid.OnData = [this](MultiPurposeDrawgridU::TMultiOutputGrid *, int col, int row, drawgrid_data_rec &d) {
        if (col < 0 || col >= columns)
            return;
        d.head = headers[col];
        // Headings (row 0) and rows past rows keep only the heading.
        if (row <= 0 || row > rows)
            return;
        if (col == 0) {
            d.text = QString::number(row);
            return;
        }
        if (plotColumns.contains(col)) {
            d.cell_kind = ck_plot;
            if (plotted(row)) {
                d.plot.positions = PlotOf(row);
                d.plot.length = 1000;
            }
            return;
        }
        d.cell_kind = ck_number;
        d.percent = percentColumns.contains(col);
        // An absent cell returns before value and text are set.
        if (!present(row, col))
            return;
        d.value = ValueOf(row, col);
        d.text = QString::number(d.value);
        // The extra values carry the row and the column: cell (5, 3) has value 5003 and extra
        // values 5 and 3.
        d.extra_value_1 = float(row);
        d.extra_value_2 = float(col);
    };
    grid.SetRowCount(rows + 1);
    grid.SetColCount(columns);
}

QList<qint32> TWideOwner::PlotOf(int row)
{
    QList<qint32> p;
    // The plot has row % 7 + 1 hits; row 3 gives four, at 39, 190, 341 and 492 of 1000.
    for (int i = 0; i < row % 7 + 1; ++i)
        p.append((row * 13 + i * 151) % 1000);
    return p;
}

QJsonDocument XlsxCells(const QString &xlsx, QString *out)
{
    // The script resolves shared strings for cells of type s and finds each sheet's part through
    // the workbook relations. It skips cells with neither formula nor value and prints one JSON
    // object.
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, zipfile
import xml.etree.ElementTree as ET
m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
r = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
shared = []
if 'xl/sharedStrings.xml' in names:
    shared = [''.join(t.itertext()) for t in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(m + 'si')]
rels = {x.get('Id'): x.get('Target') for x in ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))}
book = ET.fromstring(z.read('xl/workbook.xml'))
sheets, cells = [], []
for i, s in enumerate(book.iter(m + 'sheet')):
    sheets.append(s.get('name'))
    target = rels[s.get(r + 'id')]
    xml = ET.fromstring(z.read('xl/' + target.lstrip('/').replace('xl/', '', 1)))
    for c in xml.iter(m + 'c'):
        f, v = c.find(m + 'f'), c.find(m + 'v')
        if v is None and f is None:
            continue
        value = None if v is None else (shared[int(v.text)] if c.get('t') == 's' else v.text)
        cells.append([i, c.get('r'), None if f is None else f.text, value])
print(json.dumps({'sheets': sheets, 'cells': cells}))
)"),
                      {xlsx}, out);
}
