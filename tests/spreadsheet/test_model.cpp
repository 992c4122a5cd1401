// The workbook model: storing rules of cells, values and formats, ranges,
// page setup, pictures, sheets and the workbook.

#include "XLSWorkbook.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <map>

using namespace XLSWorkbook;
using XLSBase::EXLSError;

namespace {

// Each test gets a fresh one-sheet workbook. The members are set up in the order they are
// declared, and sheet and cells point into wb, so wb must stay declared first.
class ModelTest : public ::testing::Test {
protected:
    TWorkbook wb{1};
    TSheet *sheet = wb.Sheets()->GetSheet(0);
    TCells *cells = sheet->Cells();
};

// Runs the callable and returns the code of the EXLSError it throws, or EXLS_NOERROR if it returns
// normally. Exceptions of any other type pass on to the test.
template <typename F>
XLSBase::TXLSErrorCode errorOf(F &&f)
{
    try {
        f();
    } catch (const EXLSError &e) {
        return e.ErrorCode();
    }
    return XLSBase::EXLS_NOERROR;
}

}  // namespace

TEST_F(ModelTest, OnlyChangedCellsAreStoredAndHandlesStayValid)
{
    TCellRef a = cells->GetCell(0, 0);
    TCellRef b = cells->GetCell(0, 1);
    EXPECT_EQ(cells->Count(), 0);
    // Looking up the same unstored place again gives back the same item, so both handles compare
    // equal, and the count stays 0 because lookups alone store nothing.
    EXPECT_EQ(cells->GetCell(0, 1), b) << "one unstored item per position";
    a->SetValue(1);  // the earlier handle still works after another lookup
    b->SetValue(2);
    EXPECT_EQ(cells->Count(), 2);
    EXPECT_EQ(cells->FindCell(0, 0), a.get());

    // Changes that leave defaults store nothing; the first real one does.
    TCellRef c = cells->GetCell(5, 5);
    c->SetFillPattern(XLSFormat::xlPatternNone);
    c->SetHAlign(XLSFormat::xlHAlignGeneral);
    c->SetLocked(true);
    EXPECT_FALSE(c->Stored());
    // Bold is the first change here that differs from the default, so the cell is stored and the
    // count goes from 2 to 3.
    c->SetFontBold(true);
    EXPECT_TRUE(c->Stored());
    EXPECT_EQ(cells->Count(), 3);

    // Clear takes the cell out of the list: FindCell returns null and the count drops back to 2.
    // The handle c still exists, but what it sets afterwards is not stored.
    c->Clear();
    EXPECT_EQ(cells->FindCell(5, 5), nullptr);
    EXPECT_EQ(cells->Count(), 2);
    c->SetValue(9);  // a cleared cell no longer belongs to the list
    EXPECT_EQ(cells->FindCell(5, 5), nullptr);
}

// The places are given unsorted. The walk and the indexes must follow (row, col) order, which is
// how QPair compares and so what std::sort gives.
TEST_F(ModelTest, CellsFarApartKeepTheirOrderAndPlaces)
{
    // Rows far apart, with long runs of empty rows between them: lookups by
    // place and by list index, the walks, a move and a clear across the gaps.
    const QList<QPair<int, int>> places = {{65535, 7}, {0, 3}, {300, 1}, {255, 9}, {256, 0}, {40000, 7}};
    // Each value is row * 1000 + col, so every stored cell can be checked against its own place;
    // for example, (300, 1) holds 300001.
    for (const auto &[row, col] : places)
        cells->SetCellNumber(row, col, row * 1000.0 + col);
    QList<QPair<int, int>> sorted = places;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(cells->Count(), sorted.size());
    QList<QPair<int, int>> walked;
    cells->ForEachStoredCell([&](const TCell &c) {
        walked.append({c.Row(), c.Col()});
        EXPECT_EQ(c.Value().toDouble(), c.Row() * 1000.0 + c.Col());
    });
    EXPECT_EQ(walked, sorted);
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        TCell *c = cells->Item(i);
        EXPECT_EQ(c->Row(), sorted[i].first);
        EXPECT_EQ(c->Col(), sorted[i].second);
        EXPECT_EQ(cells->IndexOfItem(c), i);
    }
    // Row 1000 lies in the empty run between rows 300 and 40000.
    EXPECT_EQ(cells->FindCell(1000, 7), nullptr);
    QList<int> column7;
    // The column walk goes in row order: 40000 comes before 65535 even though 65535 was set first.
    cells->ForEachInColumn(7, [&](TCell *c) { column7.append(c->Row()); });
    EXPECT_EQ(column7, QList<int>({40000, 65535}));

    // Rows 200..40000, columns 0..9 move so that row 200 lands on row 30000, which shifts rows by
    // 29800: (300,1) goes to (30100,1) and (256,0) to (30056,0). (40000,7) would land on row
    // 69800, past the sheet. (65535,7) sits inside the destination block. Of the six cells, four
    // remain.
    cells->MoveCellsRange(200, 40000, 0, 9, 30000, 0);
    EXPECT_EQ(cells->FindCell(300, 1), nullptr);
    ASSERT_NE(cells->FindCell(30100, 1), nullptr);
    EXPECT_EQ(cells->FindCell(30100, 1)->Value().toDouble(), 300001.0);
    EXPECT_NE(cells->FindCell(30056, 0), nullptr);
    EXPECT_EQ(cells->FindCell(40000, 7), nullptr) << "carried past the sheet";
    EXPECT_EQ(cells->FindCell(65535, 7), nullptr) << "under the block's destination";
    EXPECT_EQ(cells->Count(), 4);
    // Clears every row from 1 down, so only (0,3) is left and it becomes item 0.
    cells->ClearCellsRange(1, 65535, 0, 255);
    EXPECT_EQ(cells->Count(), 1);
    EXPECT_EQ(cells->Item(0)->Col(), 3);
}

TEST_F(ModelTest, ListErrorsAndDetachedHandles)
{
    // Column 256 is one past the last column; the call at 411 shows that row 65535 and column 255
    // are still accepted.
    EXPECT_EQ(errorOf([&] { cells->GetCell(0, 256); }), XLSBase::EXLS_BADROWCOL);
    EXPECT_NO_THROW(cells->GetCell(65535, 255));
    try {
        // The list is empty at this point, so index 5 is out of range. The message names the index
        // asked for.
        cells->Item(5);
        FAIL();
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_INDEXOUTOFRANGE);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("item 5 of"))) << e.what();
    }
    // The handle outlives its workbook. After that it reports Detached, setters do nothing, and
    // the last value stays readable.
    TCellRef kept;
    {
        TWorkbook other(1);
        kept = other.Sheets()->GetSheet(0)->Cells()->GetCell(1, 1);
        kept->SetValue(QStringLiteral("x"));
    }
    EXPECT_TRUE(kept->Detached());
    kept->SetFontBold(true);  // ignored, no crash
    EXPECT_EQ(kept->Value().toString(), QStringLiteral("x"));
}

TEST_F(ModelTest, FormatsAreSharedAndSettersFollowTheirRules)
{
    TCellRef a = cells->GetCell(0, 0);
    TCellRef b = cells->GetCell(1, 0);
    // Giving two cells the same fill makes them share one format entry, and that entry is not the
    // default one.
    for (const TCellRef &c : {a, b}) {
        c->SetFillPattern(XLSFormat::xlPatternSolid);
        c->SetFillPatternBGColorIndex(10);
    }
    EXPECT_EQ(a->XFTableIndex(), b->XFTableIndex());
    EXPECT_NE(a->XFTableIndex(), wb.XFTable()->DefaultIndex());

    // An indent of 20 is cut to 15.
    a->SetIndent(20);
    EXPECT_EQ(a->Indent(), 15);
    // xlBorderAll sets all four edges. Reading the colour back through xlBorderAll gives 58, not
    // the 12 set on the top edge.
    a->SetBorderStyle(XLSFormat::xlBorderAll, XLSFormat::bsThin);
    a->SetBorderColorIndex(XLSFormat::xlBorderTop, 12);
    EXPECT_EQ(a->GetBorderStyle(XLSFormat::xlBorderLeft), XLSFormat::bsThin);
    EXPECT_EQ(a->GetBorderColorIndex(XLSFormat::xlBorderTop), 12);
    EXPECT_EQ(a->GetBorderColorIndex(XLSFormat::xlBorderAll), 58);

    // Bold and back gives the default font again, not a new one.
    b->SetFontBold(true);
    // Bold gets a font index other than 0. Turning bold off finds the default font at index 0
    // again rather than adding a new font.
    const int bold = b->FontTableIndex();
    EXPECT_NE(bold, 0);
    b->SetFontBold(false);
    EXPECT_EQ(b->FontTableIndex(), 0);
    b->SetFontColorRGB(XLSFormat::MakeRGBValue(255, 0, 0));
    EXPECT_EQ(b->FontColorRGB(), qint32(XLSFormat::MakeRGBValue(255, 0, 0)));
}

TEST_F(ModelTest, ValuesAcceptedAndRefused)
{
    TCellRef c = cells->GetCell(2, 2);
    // Each accepted type reads back as a QVariant equal to the one given, so no type is narrowed
    // or widened on the way through.
    const QList<QVariant> good = {QVariant(short(1)),   QVariant(7),        QVariant(1.5f),
                                  QVariant(2.5),        QVariant(true),     QVariant(uint(3)),
                                  QVariant(qint64(-4)), QVariant(QStringLiteral("ä")),
                                  QVariant(QByteArray("b")), QVariant(QDate(2020, 1, 2))};
    for (const QVariant &v : good) {
        c->SetValue(v);
        EXPECT_EQ(c->Value(), v) << v.typeName();
    }
    // An invalid QVariant, a quint64 and a string list are all refused with EXLS_BADCELLVALUE.
    const QList<QVariant> bad = {QVariant(), QVariant::fromValue(quint64(1)),
                                 QVariant(QStringList{QStringLiteral("a")})};
    for (const QVariant &v : bad)
        EXPECT_EQ(errorOf([&] { c->SetValue(v); }), XLSBase::EXLS_BADCELLVALUE) << v.typeName();
    // A text past what a cell holds in spreadsheet programs (32,767
    // characters) is refused with the value named.
    for (const QVariant &v : {QVariant(QString(32768, QLatin1Char('x'))), QVariant(QByteArray(32768, 'x')),
                              QVariant(QString(MaxStoredText + 1, QLatin1Char('x')))}) {
        // Both the QString and the QByteArray of 32768 characters are refused, as is a text one
        // longer than MaxStoredText. Each error message quotes the start of the text.
        try {
            c->SetValue(v);
            ADD_FAILURE() << v.typeName();
        } catch (const XLSBase::EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_VALUETOOLONG) << v.typeName();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("cell text \"xxxx"))) << e.Message().toStdString();
        }
    }
    // The last value accepted was the QDate from the good list, and none of the refusals replaced
    // it.
    EXPECT_EQ(c->Value(), QVariant(QDate(2020, 1, 2))) << "a refused value keeps the old one";
    // A text of exactly MaxCellText characters is the longest one accepted.
    EXPECT_NO_THROW(c->SetValue(QString(MaxCellText, QLatin1Char('x'))));
}

TEST_F(ModelTest, DatesGetADateFormatOnce)
{
    TCellRef c = cells->GetCell(0, 0);
    c->SetValue(QDate(2021, 3, 4));
    // The first date given to a cell sets format string 13. Once format 9 has been chosen, a later
    // date does not change it.
    EXPECT_EQ(c->FormatStringIndex(), 13);
    c->SetFormatStringIndex(9);
    c->SetValue(QDate(2021, 3, 5));
    EXPECT_EQ(c->FormatStringIndex(), 9) << "a second date leaves the format alone";
}

TEST_F(ModelTest, NewCellsInheritRowAndColumnFormats)
{
    // A cell created in row 3 starts with the row's format index.
    sheet->Rows()->GetRow(3)->SetFontBold(true);
    const int rowXF = sheet->Rows()->FindRow(3)->XFTableIndex();
    EXPECT_EQ(cells->GetCell(3, 7)->XFTableIndex(), rowXF);

    // A cell where a formatted row crosses a formatted column takes both the row's bold and the
    // column's fill, and it is still not stored.
    sheet->Columns()->GetColumn(7)->SetFillPattern(XLSFormat::xlPatternSolid);
    TCellRef both = cells->GetCell(3, 7);
    EXPECT_TRUE(both->FontBold());
    EXPECT_EQ(both->FillPattern(), XLSFormat::xlPatternSolid);
    EXPECT_FALSE(both->Stored()) << "inheriting stores nothing";
}

TEST_F(ModelTest, HyperlinksAndExtraData)
{
    TCellRef c = cells->GetCell(0, 0);
    // Setting a hyperlink stores the cell, sets font colour index 5 and underline, and makes the
    // link text the cell's value.
    c->SetHyperlink(QStringLiteral("https://example.org/é"));
    EXPECT_TRUE(c->Stored());
    EXPECT_EQ(c->FontColorIndex(), 5);
    EXPECT_TRUE(c->FontUnderline());
    EXPECT_EQ(c->Value().toString(), QStringLiteral("https://example.org/é"));
    // The link type, formula and rich format are kept side by side, and none of them changes the
    // hyperlink that was set.
    c->SetHyperlinkType(XLSHyperlink::hltURL);
    c->SetFormula("A2+1");
    c->SetRichFormat("1-2(style:b;);");
    EXPECT_EQ(c->Hyperlink(), QStringLiteral("https://example.org/é"));
    EXPECT_EQ(c->HyperlinkType(), XLSHyperlink::hltURL);
    EXPECT_EQ(c->Formula(), QStringLiteral("A2+1"));
    EXPECT_EQ(c->RichFormat(), QByteArray("1-2(style:b;);"));
}

TEST_F(ModelTest, RangesApplyToTheirCells)
{
    // B2:C3 is rows 1..2 and columns 1..2, counting from zero. The value goes only to the top-left
    // cell. The other three are stored bold and merged, with no value.
    TRange *r = sheet->Ranges()->AddFromA1Ref(QStringLiteral("B2:C3"));
    r->MergeCells();
    r->SetValue(QStringLiteral("v"));
    r->SetFontBold(true);
    EXPECT_EQ(cells->FindCell(1, 1)->Value().toString(), QStringLiteral("v"));
    for (auto [row, col] : {std::pair{1, 2}, {2, 1}, {2, 2}}) {
        const TCell *c = cells->FindCell(quint16(row), quint16(col));
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->Value().isValid());
        EXPECT_TRUE(c->FontBold());
        EXPECT_TRUE(c->Merged());
    }
    // C3:D4 shares C3, that is (2,2), with the merged block, so merging it is refused and the
    // range stays unmerged.
    TRange *overlap = sheet->Ranges()->AddFromA1Ref(QStringLiteral("C3:D4"));
    EXPECT_EQ(errorOf([&] { overlap->MergeCells(); }), XLSBase::EXLS_BADROWCOL);
    EXPECT_FALSE(overlap->Merged());

    // F6 is (5,5). Outlining a single cell gives all four of its edges the thick style.
    TRange *single = sheet->Ranges()->AddFromA1Ref(QStringLiteral("F6"));
    single->BordersOutline(10, XLSFormat::bsThick);
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(cells->FindCell(5, 5)->GetBorderStyle(TCellBorderIndex(e)), XLSFormat::bsThick);

    // H1:I3 is rows 0..2 and columns 7..8. A top edge goes only on the top row's two cells, so
    // exactly two cells get a thin top border.
    TRange *block = sheet->Ranges()->AddFromA1Ref(QStringLiteral("H1:I3"));
    block->BordersEdge(12, XLSFormat::bsThin, XLSFormat::xlBorderTop);
    int topEdges = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 7; col <= 8; ++col)
            if (const TCell *c = cells->FindCell(quint16(row), quint16(col)))
                topEdges += c->GetBorderStyle(XLSFormat::xlBorderTop) == XLSFormat::bsThin;
    EXPECT_EQ(topEdges, 2);
}

TEST_F(ModelTest, RangeNamesAndBadReferences)
{
    TRange *r = sheet->Ranges()->Add();
    r->SetName(QStringLiteral("Good"));
    // The name with a space is refused and the earlier name is kept.
    EXPECT_EQ(errorOf([&] { r->SetName(QStringLiteral("Bad name")); }), XLSBase::EXLS_INVALIDNAME);
    EXPECT_EQ(r->Name(), QStringLiteral("Good"));
    const int before = sheet->Ranges()->RangesCount();
    // A bad reference adds no range, so the count stays the same.
    EXPECT_EQ(errorOf([&] { sheet->Ranges()->AddFromA1Ref(QStringLiteral("A1:??")); }),
              XLSBase::EXLS_BADROWCOL);
    EXPECT_EQ(sheet->Ranges()->RangesCount(), before);
}

TEST_F(ModelTest, PageSetupDefaults)
{
    // These are the values a fresh sheet reports: portrait at 100 %, the margins below, -1 for the
    // repeated rows and an empty print area.
    const TPageSetup &ps = *sheet->PageSetup();
    EXPECT_EQ(ps.Orientation, XLSFormat::xlPortrait);
    EXPECT_EQ(ps.Scale(), 100);
    EXPECT_DOUBLE_EQ(ps.LeftMargin, 0.8);
    EXPECT_DOUBLE_EQ(ps.RightMargin, 0.8);
    EXPECT_DOUBLE_EQ(ps.TopMargin, 1.0);
    EXPECT_DOUBLE_EQ(ps.BottomMargin, 1.0);
    EXPECT_DOUBLE_EQ(ps.HeaderMargin, 0.5);
    EXPECT_DOUBLE_EQ(ps.FooterMargin, 0.5);
    EXPECT_EQ(ps.PrintRowsOnEachPageFrom(), -1);
    EXPECT_TRUE(ps.PrintArea().Empty());
}

TEST_F(ModelTest, Pictures)
{
    // A picture added by file name with nothing loaded has -1 for its right column and bottom row,
    // no stretch, and no image type.
    TXLSImage *file = sheet->Images()->Add(QStringLiteral("/nowhere.png"), 2, 3);
    EXPECT_EQ(file->RightColumn(), -1);
    EXPECT_EQ(file->BottomRow(), -1);
    EXPECT_EQ(file->StretchToWidthPx(), 0);
    EXPECT_EQ(file->ImageType(), xlimgNone);

    // The buffer is 21 bytes and starts with the PNG signature. The stream position is moved to 5
    // before the adds.
    TEasyStream source(QByteArray("\x89PNG\r\n\x1A\n-rest-of-data", 21));
    source.SetPosition(5);
    // With a count of 0 the whole buffer is copied, whatever the position and offset. The type is
    // recognised from the data.
    TXLSImage *all = sheet->Images()->AddFromStream(source, 4, 0, 0, 0);
    EXPECT_EQ(all->ImageData()->Data(), source.Data()) << "a count of 0 copies everything";
    EXPECT_EQ(all->ImageType(), xlimgPNG);
    // Offset 1 with count 3 takes the three bytes after the first one.
    TXLSImage *part = sheet->Images()->AddFromStream(source, 1, 3, 0, 0);
    EXPECT_EQ(part->ImageData()->Data(), QByteArray("PNG"));
    // Deleting item 0 leaves the two pictures added from the stream.
    sheet->Images()->Delete(0);
    EXPECT_EQ(sheet->Images()->Count(), 2);
}

TEST(WorkbookTest, SheetsNamesAndIndexes)
{
    TWorkbook wb(3);
    TSheets *sheets = wb.Sheets();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sheets->GetSheet(i)->Name(), QStringLiteral("Sheet%1").arg(i + 1));
        EXPECT_EQ(sheets->GetSheet(i)->Index(), i);
    }
    // Lookup by name tells case apart: "sheet1" does not find "Sheet1".
    EXPECT_EQ(sheets->FindByName(QStringLiteral("sheet1")), nullptr);

    // Names that are refused: a duplicate, a blank name, an empty name and one of 32 characters.
    // Only the 31-character name is added, which brings the count to 4.
    const struct {
        QString name;
        XLSBase::TXLSErrorCode code;
    } names[] = {
        {QStringLiteral("Sheet1"), XLSBase::EXLS_BADSHEETNAME},
        {QStringLiteral("  "), XLSBase::EXLS_BADSHEETNAME},
        {QString(), XLSBase::EXLS_BADSHEETNAMELENGTH},
        // Spreadsheet programs take at most 31 characters.
        {QString(32, QLatin1Char('n')), XLSBase::EXLS_BADSHEETNAMELENGTH},
        {QString(31, QLatin1Char('n')), XLSBase::EXLS_NOERROR},
    };
    for (const auto &n : names)
        EXPECT_EQ(errorOf([&] { sheets->Add(n.name); }), n.code) << n.name.size();
    EXPECT_EQ(sheets->Count(), 4);
    // A name that is already in use is refused even when the sheet being renamed is the one that
    // holds it.
    EXPECT_EQ(errorOf([&] { sheets->GetSheet(1)->SetName(QStringLiteral("Sheet2")); }),
              XLSBase::EXLS_BADSHEETNAME)
        << "renaming to the own name is refused";

    // Deleting sheet 0 numbers the others again from 0, so Sheet2 becomes sheet 0.
    sheets->Delete(0);
    EXPECT_EQ(sheets->GetSheet(0)->Index(), 0);
    EXPECT_EQ(sheets->GetSheet(1)->Index(), 1);
    EXPECT_EQ(sheets->GetSheet(0)->Name(), QStringLiteral("Sheet2"));
    // After the delete three sheets remain, and the message gives both the index asked for and the
    // count.
    try {
        sheets->GetSheet(9);
        FAIL();
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_INDEXOUTOFRANGE);
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds: sheet 9 of 3."));
    }
}

// A sheet is shown, hidden or very hidden; hiding keeps a very hidden
// sheet very hidden, and a value that is none of the three is refused.
TEST(WorkbookTest, SheetVisibility)
{
    TWorkbook wb(1);
    TSheet *sheet = wb.Sheets()->GetSheet(0);
    // SetVisible(false) leaves a very hidden sheet very hidden. SetVisible(true) makes it visible,
    // and only after that does SetVisible(false) give hidden.
    sheet->SetVisibility(svVeryHidden);
    sheet->SetVisible(false);
    EXPECT_EQ(sheet->Visibility(), svVeryHidden);
    EXPECT_FALSE(sheet->Visible());
    sheet->SetVisible(true);
    EXPECT_EQ(sheet->Visibility(), svVisible);
    sheet->SetVisible(false);
    EXPECT_EQ(sheet->Visibility(), svHidden);
    // A value outside the three kinds is refused, and the sheet stays hidden.
    EXPECT_EQ(errorOf([&] { sheet->SetVisibility(TSheetVisibility(3)); }), XLSBase::EXLS_BADARGUMENT);
    EXPECT_EQ(sheet->Visibility(), svHidden);
}

TEST(WorkbookTest, UsedRectFreezeAndProtection)
{
    TWorkbook wb(1);
    TSheet *s = wb.Sheets()->GetSheet(0);
    TRangeRect r;
    // An empty sheet has no used rectangle. After one cell is set, the rectangle is just that
    // cell, row 5 and column 3.
    EXPECT_FALSE(s->GetUsedRect(r));
    s->Cells()->GetCell(5, 3)->SetValue(1);
    ASSERT_TRUE(s->GetUsedRect(r));
    EXPECT_EQ(r, (TRangeRect{5, 5, 3, 3, 0}));

    // Freezing at (0,0) after (4,2) takes the freeze point back to row 0, column 0.
    s->Freeze(4, 2);
    s->Freeze(0, 0);
    EXPECT_EQ(s->WindowOptions.FreezePoint.Row, 0);
    EXPECT_EQ(s->WindowOptions.FreezePoint.Column, 0);

    // A wrong password leaves the sheet protected; the right one removes protection. The mode then
    // reads 0x4400, not the 0x1234 that was passed in.
    s->ProtectWithMode("pw", 0x1234);
    EXPECT_TRUE(s->IsProtected());
    EXPECT_FALSE(s->UnProtect("wrong"));
    EXPECT_TRUE(s->UnProtect("pw"));
    EXPECT_EQ(s->ProtectMode(), 0x4400);
    wb.Protect("book");
    EXPECT_TRUE(wb.IsProtected());
    EXPECT_FALSE(wb.UnProtect("x"));
    EXPECT_TRUE(wb.UnProtect("book"));
    EXPECT_FALSE(wb.IsProtected());
}

TEST(WorkbookTest, CopyTakesContentButNotPictureData)
{
    TWorkbook wb(1);
    TSheet *s = wb.Sheets()->GetSheet(0);
    s->Cells()->GetCell(1, 1)->SetValue(QStringLiteral("kept"));
    s->Rows()->GetRow(1)->SetHeightPx(30);
    s->Ranges()->AddFromA1Ref(QStringLiteral("A1:B1"))->MergeCells();
    s->Images()->AddFromStream(TEasyStream(QByteArray("BMxx")), 0, 0, 3, 4);
    s->WindowOptions.ZoomPercent = 150;

    // The copy is put at index 0, which moves the original sheet to index 1.
    TSheet *copy = wb.Sheets()->Copy(0, 0, QStringLiteral("Copy"));
    EXPECT_EQ(wb.Sheets()->GetSheet(0), copy);
    EXPECT_EQ(s->Index(), 1);
    EXPECT_EQ(copy->Cells()->FindCell(1, 1)->Value().toString(), QStringLiteral("kept"));
    EXPECT_EQ(copy->Rows()->FindRow(1)->HeightPx(), 30);
    EXPECT_TRUE(copy->Ranges()->GetItem(0)->Merged());
    // The picture entry is copied without its file name or its data.
    ASSERT_EQ(copy->Images()->Count(), 1);
    EXPECT_TRUE(copy->Images()->GetItem(0)->FileName().isEmpty());
    EXPECT_EQ(copy->Images()->GetItem(0)->ImageData(), nullptr);
    EXPECT_EQ(copy->WindowOptions.ZoomPercent, 150);

    // Clear removes every sheet, so none are left.
    wb.Clear();
    EXPECT_EQ(wb.Sheets()->Count(), 0);
}

// A format index larger than a cell's slot holds beside its column and kind
// is kept apart from the slot, and stays with its cell when the cell is let
// go, moved or copied; a cleared place keeps none of it.
TEST_F(ModelTest, LargeFormatIndexesStayWithTheirCells)
{
    // The format of each stored cell as the writer reads it, by place.
    auto formats = [this] {
        // Reads the format of a value that has a cell object from the object, and otherwise from
        // the slot's own XF field.
        std::map<std::pair<int, int>, int> xf;
        cells->ForEachStoredValue([&](const TCells::TStoredValue &v) {
            xf[{v.Row, v.Col}] = v.Cell ? v.Cell->XFTableIndex() : int(v.XF);
        });
        return xf;
    };
    // 2^21 + 5, which is 2097157.
    const int large = (1 << 21) + 5;
    for (int c = 0; c < 3; ++c) {
        TCellRef cell = cells->GetCell(0, c);
        cell->SetValue(c);
        cell->SetXFTableIndex(large + c);
    }
    cells->GetCell(0, 2)->SetXFTableIndex(7);  // back under the limit
    EXPECT_EQ(formats(), (std::map<std::pair<int, int>, int>{{{0, 0}, large}, {{0, 1}, large + 1}, {{0, 2}, 7}}));

    // Row 0, columns 0..2 move so that they start at (3,2), landing on (3,2), (3,3) and (3,4).
    cells->MoveCellsRange(0, 0, 0, 2, 3, 2);
    // (3,2) and (3,3) are copied to (5,0) and (5,1), and the large indexes go with them.
    cells->CopyCellsRange(3, 3, 2, 3, 5, 0);
    // (9,9) has no row or column format, so this is the index a new cell gets.
    const int plain = cells->GetCell(9, 9)->XFTableIndex();
    // After the clear, (3,3) is set again and gets the plain index, not the large + 1 that the
    // cell held before.
    cells->ClearCellsRange(3, 3, 3, 3);
    cells->GetCell(3, 3)->SetValue(1);
    EXPECT_EQ(formats(), (std::map<std::pair<int, int>, int>{
                             {{3, 2}, large}, {{3, 3}, plain}, {{3, 4}, 7}, {{5, 0}, large}, {{5, 1}, large + 1}}));
    // A held cell reads the same.
    EXPECT_EQ(cells->FindCell(5, 1)->XFTableIndex(), large + 1);
}
