// Large workbooks held in the compact cell store: every value comes back
// exactly as xlrd reads the saved file, also for cells held by a handle
// while saving, moved, copied or deleted; equal texts are kept once. A file
// written as its records are made equals the workbook built in memory.

#include "XLSFile.h"
#include "XLSWorkbook.h"

#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <map>
#include <random>

using namespace XLSWorkbook;

namespace {

constexpr int Sheets = 3;
constexpr int Rows = 20000;
constexpr int Columns = 6;

// The value the test puts at a place: numbers, whole numbers, booleans and
// texts of which few are distinct.
QVariant valueAt(int sheet, int row, int col)
{
    switch (col) {
    case 0: return row;
    case 1: return row * 0.5 + sheet + 0.125;
    case 2: return row % 3 == 0;
    case 3: return QStringLiteral("w%1").arg(row * 7 % 5000);
    case 4: return QStringLiteral("s%1 \u00e9\U0001F600").arg((row + sheet) % 97);
    default: return -1e300 * (row % 2 ? 1 : -1) / (row + 1);
    }
}

// xlrd's cells of every sheet as [type, value] pairs, rows of columns.
QJsonArray xlrdSheets(const QString &path, QString *out)
{
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
print(json.dumps([[[[c.ctype, c.value] for c in s.row(r)] for r in range(s.nrows)]
                  for s in b.sheets()]))
)"),
                               {path}, out)
        .array();
}

QJsonArray expectedCell(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return {1, v.toString()};
    case QMetaType::Bool: return {4, v.toBool() ? 1 : 0};
    case QMetaType::UnknownType: return {0, QString()};
    default: return {2, v.toDouble()};
    }
}

}  // namespace

TEST(LargeModel, ManyCellsRoundTripExactlyThroughXlrd)
{
    XLSFile::TXLSFile f;
    TSheets *sheets = f.Workbook()->Sheets();
    while (sheets->Count() < Sheets)
        sheets->Add(QStringLiteral("Sheet%1").arg(sheets->Count() + 1));
    // The expected sheets, kept beside the model as plain values.
    std::vector<std::vector<std::vector<QVariant>>> expected(
        Sheets, std::vector<std::vector<QVariant>>(Rows, std::vector<QVariant>(Columns)));
    for (int s = 0; s < Sheets; ++s) {
        TCells *cells = sheets->GetSheet(s)->Cells();
        // Filled bottom-up and right to left on the last sheet: the store
        // keeps rows and columns in order whatever the order of filling.
        for (int i = 0; i < Rows; ++i) {
            const int r = s == Sheets - 1 ? Rows - 1 - i : i;
            for (int j = 0; j < Columns; ++j) {
                const int c = s == Sheets - 1 ? Columns - 1 - j : j;
                expected[s][r][c] = valueAt(s, r, c);
                cells->GetCell(r, c)->SetValue(expected[s][r][c]);
            }
        }
    }
    TCells *first = sheets->GetSheet(0)->Cells();
    // A pointer handed out stays valid while the store grows and changes.
    TCell *pointed = first->FindCell(10, 3);
    ASSERT_NE(pointed, nullptr);
    first->GetCell(Rows + 5, 0)->SetValue(1);
    first->FindCell(Rows + 5, 0)->Clear();
    pointed->SetValue(QStringLiteral("pointed"));
    expected[0][10][3] = QStringLiteral("pointed");
    // A handle held across the save gives its latest value to the file.
    TCellRef held = first->GetCell(11, 1);
    held->SetValue(QStringLiteral("held"));
    expected[0][11][1] = QStringLiteral("held");
    // Deleted, moved and copied cells.
    first->DeleteCell(first->FindCell(12, 0));
    expected[0][12][0] = QVariant();
    TCells *second = sheets->GetSheet(1)->Cells();
    second->MoveCellsRange(100, 199, 3, 4, 150, 4);
    std::vector<std::vector<QVariant>> before = expected[1];
    for (int r = 100; r <= 199; ++r)
        for (int c = 3; c <= 4; ++c)
            expected[1][r][c] = QVariant();
    for (int r = 100; r <= 199; ++r) {
        expected[1][r + 50][4] = before[r][3];
        expected[1][r + 50][5] = before[r][4];
    }
    second->CopyCellsRange(0, 9, 0, 5, 1000, 0);
    for (int r = 0; r <= 9; ++r)
        expected[1][r + 1000] = expected[1][r];

    const QString path = QDir(qvtest::scratchDir()).filePath(QStringLiteral("large.xls"));
    f.SaveAs(path);
    // The file got its records as they were made (more than the buffer
    // holds, sheet offsets patched afterwards); the one built whole in
    // memory is the same, byte for byte.
    QBuffer memory;
    ASSERT_TRUE(memory.open(QIODevice::WriteOnly));
    f.SaveToStream(&memory);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    ASSERT_GT(bytes.size(), 4 << 20);
    EXPECT_TRUE(bytes == memory.data());
    QString out;
    const QJsonArray got = xlrdSheets(path, &out);
    ASSERT_EQ(got.size(), Sheets) << out.left(2000).toStdString();
    for (int s = 0; s < Sheets; ++s) {
        const QJsonArray rows = got[s].toArray();
        ASSERT_EQ(rows.size(), Rows) << "sheet " << s;
        int wrong = 0;
        for (int r = 0; r < Rows && wrong < 5; ++r) {
            const QJsonArray row = rows[r].toArray();
            for (int c = 0; c < Columns; ++c) {
                const QJsonValue cell = c < row.size() ? row[c] : QJsonArray{0, QString()};
                if (cell != expectedCell(expected[s][r][c])) {
                    ++wrong;
                    ADD_FAILURE() << "sheet " << s << " row " << r << " column " << c;
                }
            }
        }
    }
}

TEST(LargeModel, EqualTextsAreKeptOnce)
{
    TWorkbook wb(2);
    for (int s = 0; s < 2; ++s)
        for (int r = 0; r < 5000; ++r)
            wb.Sheets()->GetSheet(s)->Cells()->GetCell(r, 0)->SetValue(
                QStringLiteral("t%1").arg(r % 50));
    EXPECT_EQ(wb.CommonCellData()->CellTexts->Count(), 50);
    EXPECT_EQ(wb.Sheets()->GetSheet(1)->Cells()->FindCell(4999, 0)->Value().toString(),
              QStringLiteral("t49"));
}

// The texts are packed one after another in blocks: entries that fill a
// block to its very end, texts of every length the format allows and the
// one it does not.
TEST(LargeModel, TextTableKeepsEveryTextAcrossItsBlocks)
{
    TCellTexts texts;
    QStringList kept;
    // 512 entries of 1,024 units (three of them the entry's own) fill a
    // block exactly; 1,600 of them end three blocks to the unit.
    for (int i = 0; i < 1600; ++i)
        kept << QString::number(i).rightJustified(1021, u'x');
    kept << QString() << QStringLiteral("\u00e9\U0001F600 mixed") << QString(65535, u'z')
         << QString(65534, u'z') << QStringLiteral("after the long ones");
    for (int i = 0; i < kept.size(); ++i)
        ASSERT_EQ(texts.Intern(kept[i]), quint32(i)) << i;
    ASSERT_EQ(texts.Count(), kept.size());
    for (int i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(texts.At(quint32(i)), kept[i]) << i;
        EXPECT_EQ(texts.Find(kept[i]), i) << i;
        EXPECT_EQ(texts.Intern(QString(kept[i])), quint32(i)) << i;
    }
    EXPECT_EQ(texts.Count(), kept.size());
    EXPECT_EQ(texts.Find(QString(65536, u'z')), -1);
    EXPECT_THROW(texts.Intern(QString(65536, u'z')), XLSBase::EXLSError);
    EXPECT_EQ(texts.Count(), kept.size());
}

// Cells set at random places, rows filled from either end until full and
// rows cleared and filled again: every row's slots move between runs of
// the store, and each value stays at its place, in order of rows and
// columns.
TEST(LargeModel, CellsSetAndClearedAtRandomKeepTheirPlaces)
{
    TWorkbook wb(1);
    TCells *cells = wb.Sheets()->GetSheet(0)->Cells();
    std::map<std::pair<int, int>, double> model;
    std::mt19937 random(7);
    for (int step = 1; step <= 100000; ++step) {
        const int row = int(random() % 200);
        if (step % 500 == 0) {
            cells->ClearCellsRange(quint16(row), quint16(row), 0, 255);
            model.erase(model.lower_bound({row, 0}), model.upper_bound({row, 255}));
            continue;
        }
        // A third from the right end down, the rest anywhere.
        const int col = step % 3 == 0 ? 255 - int(random() % 40) : int(random() % 256);
        cells->SetCellValue(row, col, double(step));
        model[{row, col}] = step;
    }
    ASSERT_EQ(cells->Count(), qint64(model.size()));
    auto expected = model.begin();
    int wrong = 0;
    cells->ForEachStoredValue([&](const TCells::TStoredValue &v) {
        if (expected == model.end() || v.Row != expected->first.first ||
            v.Col != expected->first.second || v.Number != expected->second)
            ++wrong;
        if (expected != model.end())
            ++expected;
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(expected == model.end());
}

// Setting many values at once gives the same workbook as setting them cell
// by cell: plain and formatted values, places already stored or held by a
// handle, rows and columns with formats of their own, values the slot
// cannot hold, and the errors of the cell.
TEST(LargeModel, DirectValuesMatchTheCellByCellWorkbook)
{
    enum TWay { Cells, Direct };
    std::vector<QByteArray> saved;
    std::vector<qint64> texts;
    for (TWay way : {Cells, Direct}) {
        XLSFile::TXLSFile f;
        TSheet *sheet = f.Workbook()->Sheets()->GetSheet(0);
        TCells *cells = sheet->Cells();
        sheet->Columns()->GetColumn(2)->SetFontItalic(true);
        sheet->Rows()->GetRow(5)->SetFontBold(true);
        sheet->Columns()->GetColumn(3)->SetFontBold(true);
        TCellRef bold = cells->GetCell(0, 5);
        bold->SetValue(QStringLiteral("bold"));
        bold->SetFontBold(true);
        const int boldXF = bold->XFTableIndex();
        bold = TCellRef();
        cells->GetCell(1, 1)->SetFormula(QStringLiteral("1+2"));
        TCellRef held = cells->GetCell(2, 1);
        held->SetValue(1.0);
        auto put = [&](int row, int col, const QVariant &v, int xf) {
            if (way == Direct) {
                cells->SetCellValue(row, col, v, xf);
                return;
            }
            TCellRef cell = cells->GetCell(row, col);
            cell->SetValue(v);
            if (xf >= 0)
                cell->SetXFTableIndex(xf);
        };
        for (int r = 0; r < 3000; ++r)
            for (int c = 0; c < 5; ++c) {
                const int xf = c == 4 && r % 2 ? boldXF : -1;
                if (c == 0)
                    put(r, c, QStringLiteral("t%1").arg(r * 11 % 2100), xf);
                else if (c == 1 && r == 3)
                    put(r, c, QDate(2020, 2, 29), xf);
                else if (c == 1 && r == 4)
                    put(r, c, true, xf);
                else
                    put(r, c, r * 0.25 + c, xf);
            }
        const QString tooLong(MaxCellText + 1, u'x');
        for (int c : {0, 4}) {
            try {
                put(7, c, tooLong, -1);
                ADD_FAILURE() << "a text too long was taken";
            } catch (const XLSBase::EXLSError &e) {
                EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_VALUETOOLONG);
            }
        }
        EXPECT_EQ(held->Value().toDouble(), 2 * 0.25 + 1);
        EXPECT_EQ(cells->FindCell(1, 1)->Formula(), QStringLiteral("1+2"));
        QBuffer out;
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        f.SaveToStream(&out);
        saved.push_back(out.data());
        const TCellTexts &kept = *f.Workbook()->CommonCellData()->CellTexts;
        texts.push_back(kept.Count());
        EXPECT_GE(kept.Find(QStringLiteral("t2099")), 0);
        EXPECT_EQ(kept.Find(QStringLiteral("t1211")), kept.Find(cells->FindCell(301, 0)->Value().toString()));
        EXPECT_EQ(kept.Find(QStringLiteral("t2100")), -1);
    }
    EXPECT_EQ(texts[0], 2100 + 1);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_TRUE(saved[0] == saved[1]);
}
