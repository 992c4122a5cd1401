// The grid's list as a spreadsheet workbook, read back by xlrd and by
// LibreOffice: sheets banded by rows and columns with nothing lost or
// repeated, percentages with their extra values beside, plot sheets banded
// like the data, the statistics block, cleaned sheet names, an inverted
// list, and a failed or stopped export that leaves everything working.

#include "helper_sheet_owner.h"

#include "GridSpreadsheetExport.h"
#include "Mykpsmall.h"
#include "helper_boxes.h"
#include "Savasdlg.h"
#include "grid_errors.h"
#include "qvtest.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

TSaveAsChoice SpreadsheetChoice(const TMultiOutputGrid &grid, const QString &file)
{
    TSaveAsChoice c;
    c.format = 2;
    c.filename = file;
    c.rows_wanted = QList<bool>(grid.RowCount(), true);
    c.rows_wanted[0] = false;
    c.cols_wanted = QList<bool>(grid.ColCount(), true);
    c.separate_thousands = true;
    return c;
}

QString Scratch(const QString &name) { return QDir(qvtest::scratchDir()).filePath(name); }

// Every cell of every sheet with its number format: [sheet, row, col,
// value, format key]; the sheet names; the rows of each sheet. A second
// argument, {"sheet": [rows]}, keeps only those rows of those sheets.
const char *const XlrdDump = R"(
import sys, json, os, re, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True, ragged_rows=True, logfile=open(os.devnull, 'w'))
only = json.loads(sys.argv[2]) if len(sys.argv) > 2 else {}
# Only the cells that hold something, found by their types, a row at a time:
# a cell object for every column of every row costs the big list a minute
# on a loaded machine.
filled = re.compile(b'[^\x00\x06]')
cells = []
for i in range(b.nsheets):
    sh = b.sheet_by_index(i)
    for r in only.get(str(i), range(sh.nrows)):
        values = sh.row_values(r)
        for m in filled.finditer(bytes(sh.row_types(r))):
            c = m.start()
            cells.append([i, r, c, values[c], b.xf_list[sh.cell_xf_index(r, c)].format_key])
print(json.dumps({'sheets': b.sheet_names(), 'rows': [b.sheet_by_index(i).nrows for i in range(b.nsheets)],
                  'cells': cells}))
)";

using TCellKey = std::tuple<int, int, int>;  // sheet, row, col
struct TCellSeen {
    QJsonValue value;
    int format = 0;
    int times = 0;
};
using TCellMap = std::map<TCellKey, TCellSeen>;

// The cell at a place, or an empty one.
const TCellSeen &At(const TCellMap &cells, int sheet, int row, int col)
{
    static const TCellSeen none;
    const auto it = cells.find({sheet, row, col});
    return it == cells.end() ? none : it->second;
}

TCellMap XlrdCells(const QString &file, QStringList *sheets, QList<int> *rows = nullptr,
                   const QString &only = QString())
{
    QString out;
    QStringList args{file};
    if (!only.isEmpty())
        args.append(only);
    const QJsonDocument doc = qvtest::PythonJson(QString::fromLatin1(XlrdDump), args, &out);
    EXPECT_FALSE(doc.isNull()) << out.left(2000).toStdString();
    TCellMap cells;
    for (const QJsonValue &s : doc[QStringLiteral("sheets")].toArray())
        sheets->append(s.toString());
    if (rows)
        for (const QJsonValue &n : doc[QStringLiteral("rows")].toArray())
            rows->append(n.toInt());
    for (const QJsonValue &v : doc[QStringLiteral("cells")].toArray()) {
        const QJsonArray a = v.toArray();
        TCellSeen &seen = cells[{a[0].toInt(), a[1].toInt(), a[2].toInt()}];
        seen.value = a[3];
        seen.format = a[4].toInt();
        ++seen.times;
    }
    return cells;
}

// ---------------------------------------------------------------- the big list

// 70,000 rows by 300 columns, two of them percentages and one a plot,
// exported once and read once by xlrd; the checks share it.
class BigExport : public ::testing::Test {
protected:
    static constexpr int Rows = 70000, Columns = 300;
    static constexpr int Altura = 65532;  // data rows a sheet: 65534 - 2 title rows
    static inline TCellMap cells;
    static inline QStringList sheets;
    static inline QList<int> sheetRows;
    static inline bool exported = false;

    static bool Present(int row, int col)
    {
        return (row * 3 + col) % 211 == 0 || (row >= 65530 && row <= 65536) ||
               (col >= 254 && col <= 257 && row % 10 == 0) || ((col == 5 || col == 7) && row % 500 == 0);
    }

    static void SetUpTestSuite()
    {
        TBoxes boxes;
        TMultiOutputGrid grid;
        TWideOwner owner(grid, Rows, Columns);
        owner.percentColumns = {5, 7};
        owner.plotColumns = {2};
        owner.headers[2].alignment = al_plot;
        owner.present = &Present;
        // Plots in the rows the checks read and a few more: xlrd reads the
        // rest of the plot sheets' rows as their labels only.
        owner.plotted = [](int row) { return row % 97 == 0 || row == 6 || row == 65533 || row == Rows; };
        grid._KindOfDisplay = 2;
        grid.Set_ListType(0);
        grid.SetupHeaderOriginalColumns();
        int progressCalls = 0, lastProgress = -1;
        grid.OnProgress = [&](TMultiOutputGrid *, int p) { ++progressCalls; lastProgress = p; };
        const QString file = Scratch(QStringLiteral("big.xls"));
        grid.SaveAsChosen(SpreadsheetChoice(grid, file));
        exported = QFileInfo::exists(file) && lastProgress == 100 && progressCalls > 2;
        // The plot sheets only in the rows the checks read.
        cells = XlrdCells(file, &sheets, &sheetRows,
                          QStringLiteral(R"({"4": [2, 3, 8, 65534], "5": [3, %1]})").arg(3 + Rows - Altura - 1));
    }

    // Where a data cell of the list must be.
    static TCellKey PlaceOf(int row, int col)
    {
        const int k = row - 1;
        return {(k / Altura) * 2 + col / 256, 3 + k % Altura, col % 256};
    }
};

TEST_F(BigExport, SheetsFormAGridOfRowAndColumnBandsWithCleanNames)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    ASSERT_TRUE(exported);
    EXPECT_EQ(sheets, (QStringList{QStringLiteral("Quorvane wordlist"), QStringLiteral("wordlist 1 continued"),
                                   QStringLiteral("wordlist 2 continued"), QStringLiteral("wordlist 3 continued"),
                                   QStringLiteral("Plot divisions"),
                                   QStringLiteral("Plot divisions 2 continued")}));
    // The first band holds rows 1 .. 65,532 (sheet rows 3 .. 65,534), the
    // second the remaining 4,468.
    ASSERT_EQ(sheetRows.size(), 6);
    EXPECT_EQ(sheetRows[0], 65535);
    EXPECT_EQ(sheetRows[2], 3 + Rows - Altura);
    EXPECT_EQ(sheetRows[4], 65535);
    EXPECT_EQ(sheetRows[5], 3 + Rows - Altura);
    // Each sheet has the heading row of its own columns.
    for (int s = 0; s < 4; ++s) {
        const int first = (s % 2) * 256;
        EXPECT_EQ(At(cells, s, 2, 0).value.toString(), QStringLiteral("C%1").arg(first)) << s;
        EXPECT_EQ(At(cells, s, 2, 255 - (s % 2) * 212).value.toString(),
                  QStringLiteral("C%1").arg(s % 2 ? 299 : 255)) << s;
    }
}

TEST_F(BigExport, EveryValueLandsOnceInItsPlaceAndNothingElseIsWritten)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    ASSERT_TRUE(exported);
    int expected = 0;
    for (int row = 1; row <= Rows; ++row) {
        for (int col = 1; col < Columns; ++col) {
            if (col == 2 || !Present(row, col))
                continue;
            ++expected;
            const auto it = cells.find(PlaceOf(row, col));
            ASSERT_NE(it, cells.end()) << "row " << row << " col " << col;
            const bool percent = col == 5 || col == 7;
            const double want = TWideOwner::ValueOf(row, col) / (percent ? 100 : 1);
            ASSERT_DOUBLE_EQ(it->second.value.toDouble(), want) << "row " << row << " col " << col;
            ASSERT_EQ(it->second.times, 1);
            ASSERT_EQ(it->second.format, percent ? 9 : 0);
        }
        // The row number column, as text, only in the first column band.
        const auto n = cells.find(PlaceOf(row, 0));
        ASSERT_NE(n, cells.end()) << row;
        ASSERT_EQ(n->second.value.toString(), QString::number(row));
    }
    // Everything else on the data sheets: titles and headings (rows 0..2),
    // row numbers and the percentages' extra values.
    int extras = 0;
    for (const auto &[key, seen] : cells) {
        const auto [s, r, c] = key;
        if (s >= 4 || r <= 2)
            continue;
        if (s % 2 == 0 && c == 0)
            continue;  // row numbers, checked above
        if (s % 2 == 1 && c >= 300 - 256) {
            ++extras;
            continue;
        }
        --expected;
    }
    EXPECT_EQ(expected, 0) << "cells written that the list does not hold";
    int percentages = 0;
    for (int row = 1; row <= Rows; ++row)
        percentages += int(Present(row, 5)) + int(Present(row, 7));
    EXPECT_EQ(extras, 2 * percentages);
}

TEST_F(BigExport, PercentageColumnsEachGetTwoExtraColumnsOfTheirOwn)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    ASSERT_TRUE(exported);
    for (int row : {500, 65500, 66000, 70000}) {
        const int k = row - 1;
        const int sheet = (k / Altura) * 2 + 1, r = 3 + k % Altura;
        // Column 5's extras at 300 and 301, column 7's at 302 and 303.
        EXPECT_DOUBLE_EQ(At(cells, sheet, r, 300 - 256).value.toDouble(), row);
        EXPECT_DOUBLE_EQ(At(cells, sheet, r, 301 - 256).value.toDouble(), 5);
        EXPECT_DOUBLE_EQ(At(cells, sheet, r, 302 - 256).value.toDouble(), row);
        EXPECT_DOUBLE_EQ(At(cells, sheet, r, 303 - 256).value.toDouble(), 7);
    }
}

TEST_F(BigExport, PlotRowsPastTheRowLimitGoToASecondPlotSheet)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    ASSERT_TRUE(exported);
    EXPECT_EQ(At(cells, 4, 2, 0).value.toString(), QStringLiteral("Divisions"));
    EXPECT_EQ(At(cells, 4, 2, 8).value.toString(), QStringLiteral("8/8"));
    EXPECT_EQ(At(cells, 4, 2, 10).value.toString(), QStringLiteral("First plot position"));
    EXPECT_EQ(At(cells, 4, 3, 0).value.toString(), QStringLiteral("Row 1"));
    EXPECT_EQ(At(cells, 4, 65534, 0).value.toString(), QStringLiteral("Row 65532"));
    EXPECT_EQ(At(cells, 5, 3, 0).value.toString(), QStringLiteral("Row 65533"));
    EXPECT_EQ(At(cells, 5, 3 + Rows - Altura - 1, 0).value.toString(), QStringLiteral("Row 70000"));
    // One row in detail: its divisions as shares of its hits, then its positions.
    for (int row : {6, 65533, 70000}) {
        const QList<qint32> plot = TWideOwner::PlotOf(row);
        const int k = row - 1, sheet = 4 + k / Altura, r = 3 + k % Altura;
        QList<int> counts(8, 0);
        for (int p : plot)
            ++counts[8 * p / 1000];
        for (int i = 0; i < 8; ++i) {
            const auto it = cells.find({sheet, r, i + 1});
            if (counts[i] == 0) {
                EXPECT_TRUE(it == cells.end()) << row << " division " << i;
                continue;
            }
            ASSERT_NE(it, cells.end()) << row << " division " << i;
            EXPECT_DOUBLE_EQ(it->second.value.toDouble(), double(counts[i]) / plot.size());
            EXPECT_EQ(it->second.format, 9);
        }
        for (int j = 0; j < plot.size(); ++j)
            EXPECT_DOUBLE_EQ(At(cells, sheet, r, 10 + j).value.toDouble(), plot[j]) << row;
    }
}

// ---------------------------------------------------------------- smaller lists

TEST(Export, SheetNamesLoseForbiddenCharactersAndStayShort)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"a[b]c:d*e?f/g\\h", "abcdefgh"},
        {"[]:*?/\\", "Sheet"},
        {"'quoted'", "quoted"},
        {"a name of more than thirty-one characters", "a name of more than thirty-one "},
    };
    for (const auto &c : cases) {
        const QString got = GridSpreadsheetExport::CleanSheetName(QString::fromLatin1(c.in));
        EXPECT_EQ(got, QString::fromLatin1(c.out).trimmed()) << c.in;
        EXPECT_LE(got.size(), 31);
    }
}

// Column totals shown: a statistics block above the heading row, in one
// scale (shares of divisions as percentages) whatever the division count;
// a title; a heading with every character a sheet name may not hold; a plot
// with more positions than the sheet has room for. Judged by LibreOffice
// (every cell) and xlrd (formats).
TEST(Export, StatisticsTitleAndLongPlotReadByLibreOfficeAndXlrd)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    TBoxes boxes;
    TMultiOutputGrid grid;
    TWideOwner owner(grid, 40, 5);
    const QString forbidden = QStringLiteral("Freq [a]:b*c?d/e\\f");
    owner.headers[1].caption = forbidden;
    owner.headers[3].alignment = al_plot;
    owner.plotColumns = {3};
    owner.percentColumns = {4};
    grid.RulerAndPlotFeatures.divisions = 12;  // the most the statistics hold
    for (grid_head_type32 &h : owner.headers) {
        for (int k = 0; k < int(h.statistics.size()); ++k)
            h.statistics[size_t(k)] = float(k * 10 + h.owner_column);
    }
    grid._KindOfDisplay = 2;
    grid.SetupHeaderOriginalColumns();
    grid.SetColumnTotalsComputed(true);
    grid.SetColumnTotalsShowing(true);
    const QList<qint32> longPlot = [] {
        QList<qint32> p;
        for (int i = 0; i < 500; ++i)
            p.append(i * 2);
        return p;
    }();
    auto base = grid.OnData;
    grid.OnData = [&](TMultiOutputGrid *g, int col, int row, drawgrid_data_rec &d) {
        base(g, col, row, d);
        if (col == 3 && row == 18)
            d.plot.positions = longPlot;
    };
    const QString file = Scratch(QStringLiteral("stats.xls"));
    TSaveAsChoice choice = SpreadsheetChoice(grid, file);
    choice.header = QStringLiteral("My list");
    grid.SaveAsChosen(choice);
    ASSERT_TRUE(QFileInfo::exists(file));

    // Heading row at divisions + 9 = 21, data from row 22; statistics rows
    // 2..6 and 8..(divisions + 7).
    const int heading = 21;
    QString log;
    const QString loDir = Scratch(QStringLiteral("lo"));
    ASSERT_TRUE(qvtest::LibreOfficeConvert({file}, loDir, QStringLiteral("xlsx"), &log)) << log.toStdString();
    const QString xlsx = QDir(loDir).filePath(QStringLiteral("stats.xlsx"));
    const QJsonDocument lo = XlsxCells(xlsx, &log);
    ASSERT_FALSE(lo.isNull()) << log.toStdString();
    EXPECT_EQ(lo[QStringLiteral("sheets")].toArray().size(), 2);
    QMap<QString, QString> sheet0, plot;
    for (const QJsonValue &v : lo[QStringLiteral("cells")].toArray()) {
        const QJsonArray a = v.toArray();
        EXPECT_TRUE(a[2].isNull()) << "no formulas are written";
        (a[0].toInt() == 0 ? sheet0 : plot).insert(a[1].toString(), a[3].toString());
    }
    EXPECT_EQ(sheet0.value(QStringLiteral("B%1").arg(heading + 1)), forbidden);
    EXPECT_EQ(sheet0.value(QStringLiteral("A2")), QStringLiteral("Basic statistics"));
    EXPECT_EQ(sheet0.value(QStringLiteral("A3")), QStringLiteral("Sum"));
    EXPECT_EQ(sheet0.value(QStringLiteral("A9")), QStringLiteral("Division 1/12"));
    EXPECT_EQ(sheet0.value(QStringLiteral("A20")), QStringLiteral("Division 12/12"));
    EXPECT_EQ(sheet0.value(QStringLiteral("B3")).toDouble(), 1);        // k = 0
    EXPECT_EQ(sheet0.value(QStringLiteral("B6")).toDouble(), 31);       // k = 3
    EXPECT_DOUBLE_EQ(sheet0.value(QStringLiteral("B9")).toDouble(), 0.51);   // k = 5, a share
    EXPECT_DOUBLE_EQ(sheet0.value(QStringLiteral("B20")).toDouble(), 1.61);  // k = 16, the same scale
    // Grid rows 1..17 are the totals rows the statistics block stands for:
    // grid row 18 is the first data row under the heading.
    EXPECT_EQ(sheet0.value(QStringLiteral("B%1").arg(heading + 2)).toDouble(), 18001);
    EXPECT_DOUBLE_EQ(sheet0.value(QStringLiteral("E%1").arg(heading + 2)).toDouble(), 180.04);
    EXPECT_EQ(sheet0.value(QStringLiteral("F%1").arg(heading + 2)).toDouble(), 18);  // extra values
    EXPECT_EQ(sheet0.value(QStringLiteral("G%1").arg(heading + 2)).toDouble(), 4);
    EXPECT_TRUE(sheet0.values().contains(QStringLiteral("My list")));
    // 500 positions after 12 divisions: 241 of them (columns 14..254),
    // then "etc." in the last column.
    const int r = heading + 2;
    EXPECT_EQ(plot.value(QStringLiteral("A%1").arg(r)), QStringLiteral("Row 1"));
    EXPECT_EQ(plot.value(QStringLiteral("N%1").arg(r)), QString());            // the gap, column 13
    EXPECT_EQ(plot.value(QStringLiteral("O%1").arg(r)).toDouble(), 0);       // column 14
    EXPECT_EQ(plot.value(QStringLiteral("IU%1").arg(r)).toDouble(), 480);    // column 254
    EXPECT_EQ(plot.value(QStringLiteral("IV%1").arg(r)), QStringLiteral("etc."));

    QStringList names;
    TCellMap cells = XlrdCells(file, &names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Quorvane wordlist"), QStringLiteral("Plot divisions")}));
    EXPECT_EQ(At(cells, 0, 2, 1).format, 1);
    EXPECT_EQ(At(cells, 0, 5, 1).format, 2);
    EXPECT_EQ(At(cells, 0, 8, 1).format, 9);
    EXPECT_EQ(At(cells, 0, 19, 1).format, 9);
    EXPECT_EQ(At(cells, 0, heading + 1, 4).format, 9);
}

// Only columns past the first 256 wanted: one sheet, the columns at their
// places in the second band.
TEST(Export, ColumnsPastTheFirstBandAloneNeedOneSheet)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    TBoxes boxes;
    TMultiOutputGrid grid;
    TWideOwner owner(grid, 10, 300);
    grid.SetupHeaderOriginalColumns();
    const QString file = Scratch(QStringLiteral("right.xls"));
    TSaveAsChoice choice = SpreadsheetChoice(grid, file);
    choice.header = QStringLiteral("Right");
    for (int c = 0; c < 300; ++c)
        choice.cols_wanted[c] = c >= 260 && c <= 270;
    grid.SaveAsChosen(choice);
    QStringList names;
    const TCellMap cells = XlrdCells(file, &names);
    EXPECT_EQ(names, QStringList{QStringLiteral("Quorvane wordlist")});
    EXPECT_EQ(At(cells, 0, 2, 4).value.toString(), QStringLiteral("C260"));
    EXPECT_DOUBLE_EQ(At(cells, 0, 3, 4).value.toDouble(), TWideOwner::ValueOf(1, 260));
    EXPECT_DOUBLE_EQ(At(cells, 0, 12, 14).value.toDouble(), TWideOwner::ValueOf(10, 270));
    EXPECT_EQ(At(cells, 0, 0, 9).value.toString(), QStringLiteral("Right"));
}

// An inverted list (rows become columns): 300 rows need two column bands.
TEST(Export, InvertedListSplitsItsRowsOverColumnBands)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    TBoxes boxes;
    TMultiOutputGrid grid;
    TWideOwner owner(grid, 300, 3);
    grid.Set_ListType(lt_fixed_widths);
    grid.SetupHeaderOriginalColumns();
    const QString file = Scratch(QStringLiteral("inverted.xls"));
    grid.SaveAsChosen(SpreadsheetChoice(grid, file));
    QStringList names;
    TCellMap cells = XlrdCells(file, &names);
    ASSERT_EQ(names.size(), 2);
    // Grid column c is sheet row c + 2, grid row r column r.
    EXPECT_EQ(At(cells, 0, 3, 0).value.toString(), QStringLiteral("C1"));
    EXPECT_EQ(At(cells, 0, 4, 0).value.toString(), QStringLiteral("C2"));
    EXPECT_DOUBLE_EQ(At(cells, 0, 3, 1).value.toDouble(), TWideOwner::ValueOf(1, 1));
    EXPECT_DOUBLE_EQ(At(cells, 0, 4, 255).value.toDouble(), TWideOwner::ValueOf(255, 2));
    EXPECT_DOUBLE_EQ(At(cells, 1, 3, 0).value.toDouble(), TWideOwner::ValueOf(256, 1));
    EXPECT_DOUBLE_EQ(At(cells, 1, 4, 300 - 256).value.toDouble(), TWideOwner::ValueOf(300, 2));
}

// A save that fails throws to its caller (the menu command reports
// FailedToSave), leaves the old file as it was, and the grid's text and
// clipboard output work afterwards.
TEST(Export, FailedOrStoppedExportLeavesOldFileAndOtherOutputsWorking)
{
    TBoxes boxes;
    TMultiOutputGrid grid;
    TWideOwner owner(grid, 20, 4);
    grid.SetupHeaderOriginalColumns();
    const QString file = Scratch(QStringLiteral("failing.xls"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    // The owner fails half way through the cells.
    auto base = grid.OnData;
    grid.OnData = [&](TMultiOutputGrid *g, int col, int row, drawgrid_data_rec &d) {
        if (col == 2 && row == 10)
            throw std::runtime_error("owner failed");
        base(g, col, row, d);
    };
    EXPECT_THROW(grid.SaveAsChosen(SpreadsheetChoice(grid, file)), std::runtime_error);
    grid.OnData = base;
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));

    // The text writer still writes (the spreadsheet state was let go).
    TSaveAsChoice text = SpreadsheetChoice(grid, Scratch(QStringLiteral("after.txt")));
    text.format = 0;
    text.separate_thousands = false;
    grid.SetSeparateThousands(false);
    grid.DataIsInUnicode = false;
    grid.SaveAsChosen(text);
    QFile t(text.filename);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_TRUE(t.readAll().contains("1001"));
    grid.SetSelection({1, 1, 2, 2});
    grid.SaveToClipboard();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("1001")));

    // A second export asked for while one runs (from its progress report,
    // as a message handled while it yields could) is turned away.
    const QString outer = Scratch(QStringLiteral("outer.xls")), inner = Scratch(QStringLiteral("inner.xls"));
    grid.OnProgress = [&](TMultiOutputGrid *g, int) {
        if (!QFileInfo::exists(inner))
            g->SaveAsChosen(SpreadsheetChoice(*g, inner));
    };
    grid.SaveAsChosen(SpreadsheetChoice(grid, outer));
    grid.OnProgress = nullptr;
    EXPECT_TRUE(QFileInfo::exists(outer));
    EXPECT_FALSE(QFileInfo::exists(inner));
}

// A save that cannot be done tells the user why, in the words of the grid
// or of the workbook library; a stopped text, HTML or spreadsheet save
// writes nothing and says it was stopped.
TEST(Export, FailedSaveShowsItsReasonAndAStopIsNoFailure)
{
    TBoxes boxes;
    TMultiOutputGrid grid;
    TWideOwner owner(grid, 5, 3);
    grid.SetupHeaderOriginalColumns();
    auto base = grid.OnData;
    grid.OnData = [&](TMultiOutputGrid *g, int col, int row, drawgrid_data_rec &d) {
        base(g, col, row, d);
        if (col == 1 && row == 2) {
            d.cell_kind = ck_text;
            d.text = QString(70000, u'x');
        }
    };
    const QString xls = Scratch(QStringLiteral("too_long.xls"));
    grid.SaveAsChosenReporting(SpreadsheetChoice(grid, xls));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(xls));
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("70000"))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("32767"))) << boxes.texts[0].toStdString();  // what a cell holds
    grid.OnData = base;

    // A text file that cannot be written: the grid's own error, naming it.
    TSaveAsChoice text = SpreadsheetChoice(grid, Scratch(QStringLiteral("no such folder/list.txt")));
    text.format = 0;
    EXPECT_THROW(grid.SaveAsChosen(text), EGridError);
    boxes.texts.clear();
    grid.SaveAsChosenReporting(text);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(text.filename));

    // Stopped by the user while it runs (Esc twice): no file, and a box
    // that says the save was stopped, not that it failed or succeeded.
    grid.OnProgress = [](TMultiOutputGrid *g, int) {
        QTest::keyClick(g, Qt::Key_Escape);
        QTest::keyClick(g, Qt::Key_Escape);
    };
    grid.OnData = [&](TMultiOutputGrid *g, int col, int row, drawgrid_data_rec &d) {
        base(g, col, row, d);
        if (row == 2)
            grid.OnProgress(g, 0);
    };
    for (const int format : {0, 1, 2}) {
        boxes.texts.clear();
        TSaveAsChoice c = SpreadsheetChoice(grid, Scratch(QStringLiteral("stopped%1.xml").arg(format)));
        c.format = format;
        EXPECT_NO_THROW(grid.SaveAsChosenReporting(c)) << format;
        EXPECT_FALSE(QFileInfo::exists(c.filename)) << format;
        ASSERT_EQ(boxes.texts.size(), 1) << format;
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("stopped"))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(c.filename)) << boxes.texts[0].toStdString();
    }
    grid.OnData = base;
    grid.OnProgress = nullptr;
    Mykpsmall::panic_mode = Mykpsmall::pmRun;
}

}  // namespace

// Two percentage columns side by side each get a pair of columns of their
// own for their extra values, after the last output column in column order
// (at "column + last column" the second's first extra would land on the
// first's second). With more divisions than the 17 statistics of a heading
// hold, the rows past them get their labels and no value. Judged by xlrd.
TEST(Export, AdjacentPercentagesAndStatisticsPastTheHeadingsRecord)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    TBoxes boxes;
    TMultiOutputGrid grid;
    TWideOwner owner(grid, 30, 5);  // output columns 0..4
    owner.percentColumns = {2, 3};
    grid.RulerAndPlotFeatures.divisions = 14;
    for (grid_head_type32 &h : owner.headers)
        for (int k = 0; k < int(h.statistics.size()); ++k)
            h.statistics[size_t(k)] = float(k * 10 + h.owner_column);
    grid.SetupHeaderOriginalColumns();
    grid.SetColumnTotalsComputed(true);
    grid.SetColumnTotalsShowing(true);
    const QString file = Scratch(QStringLiteral("adjacent.xls"));
    grid.SaveAsChosen(SpreadsheetChoice(grid, file));
    ASSERT_TRUE(QFileInfo::exists(file));

    QStringList names;
    const TCellMap cells = XlrdCells(file, &names);
    // Heading row at divisions + 9 = 23; grid rows 1..19 are the totals
    // rows, so grid row 20 is the first data row, at sheet row 24.
    const int r = 24;
    EXPECT_DOUBLE_EQ(At(cells, 0, r, 2).value.toDouble(), TWideOwner::ValueOf(20, 2) / 100);
    EXPECT_EQ(At(cells, 0, r, 2).format, 9);
    const double extras[] = {20, 2, 20, 3};  // column 2's pair, then column 3's
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(At(cells, 0, r, 5 + i).value.toDouble(), extras[i]) << 5 + i;
        EXPECT_EQ(At(cells, 0, r, 5 + i).times, 1) << 5 + i;
    }
    // Statistics: k = 16 (row 19) the last a heading holds, as a share;
    // k = 17 and 18 (rows 20, 21) labelled and empty.
    EXPECT_NEAR(At(cells, 0, 19, 1).value.toDouble(), 1.61, 1e-6);
    EXPECT_EQ(At(cells, 0, 19, 1).format, 9);
    for (int row : {20, 21}) {
        EXPECT_EQ(At(cells, 0, row, 0).value.toString(),
                  QStringLiteral("Division %1/14").arg(row - 7)) << row;
        EXPECT_EQ(At(cells, 0, row, 1).times, 0) << row;
    }
}
