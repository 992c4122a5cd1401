// Rows and columns: sizes, flags, formats handed to cells, and clearing,
// deleting, inserting, moving and copying blocks.

#include "XLSFont.h"
#include "XLSWorkbook.h"

#include <gtest/gtest.h>

#include <functional>

using namespace XLSWorkbook;

namespace {

// Each test gets a fresh one-sheet workbook. Members are initialized in declaration order, so wb
// must stay above sheet and cells, which are both read from it.
class RowsTest : public ::testing::Test {
protected:
    TWorkbook wb{1};
    TSheet *sheet = wb.Sheets()->GetSheet(0);
    TCells *cells = sheet->Cells();

    // put goes through GetCell, which creates the cell when needed, so every value written here
    // leaves a stored cell that Count and FindCell can see.
    void put(int row, int col, const QVariant &v) { cells->GetCell(quint16(row), quint16(col))->SetValue(v); }
    // at reads through FindCell and never creates a cell. A missing cell gives an invalid
    // QVariant, which is how the tests tell an absent cell from one holding a value.
    QVariant at(int row, int col) const
    {
        const TCell *c = cells->FindCell(quint16(row), quint16(col));
        return c ? c->Value() : QVariant();
    }
};

}  // namespace

// A new column is 64 pixels and 59/7 characters wide; a new row is 17 pixels and 12.75 points
// high. Both point-to-pixel pairs checked keep the ratio 3 to 4: 12.75 to 17, and later 30 to 40.
// A column fetched with GetColumn is not stored until its size changes.
TEST_F(RowsTest, SizesOfNewAndResizedItems)
{
    TColumnRef col = sheet->Columns()->GetColumn(0);
    EXPECT_EQ(col->WidthPx(), 64);
    EXPECT_NEAR(col->Width(), 59.0 / 7, 1e-9);
    TRowRef row = sheet->Rows()->GetRow(0);
    EXPECT_EQ(row->HeightPx(), 17);
    EXPECT_DOUBLE_EQ(row->Height(), 12.75);
    EXPECT_FALSE(col->Stored());

    // Setting 10 pixels gives 0.834 characters and marks the column both changed and stored.
    col->SetWidthPx(10);
    EXPECT_NEAR(col->Width(), 0.834, 1e-9);
    EXPECT_TRUE(col->SizeChanged());
    EXPECT_TRUE(col->Stored());
    row->SetHeight(30);
    EXPECT_EQ(row->HeightPx(), 40);
    // AutoFit on a row with no cells clears the changed flag but keeps the 40 pixels set just
    // before.
    row->AutoFit();
    EXPECT_FALSE(row->SizeChanged());
    EXPECT_EQ(row->HeightPx(), 40);
}

// DecOutlineLevel at level 0 stays at 0 and does not store the row. Nine increments stop at 7, so
// the level is held within 0 to 7.
TEST_F(RowsTest, OutlineLevelsAndHiddenFlag)
{
    TRowRef row = sheet->Rows()->GetRow(2);
    row->DecOutlineLevel();
    EXPECT_EQ(row->OutlineLevel(), 0);
    EXPECT_FALSE(row->Stored());
    for (int i = 0; i < 9; ++i)
        row->IncOutlineLevel();
    EXPECT_EQ(row->OutlineLevel(), 7);

    // Grouping columns 1 to 3 creates one stored item for each column, three in all, each at
    // outline level 1.
    sheet->GroupColumns(1, 3);
    EXPECT_EQ(sheet->Columns()->Count(), 3);
    EXPECT_EQ(sheet->Columns()->MaxOutlineLevel(), 1);

    // A hidden row takes no height on screen. Showing it again gives back the default 17 pixels it
    // had before.
    row->SetHidden(true);
    EXPECT_TRUE(row->Hidden());
    EXPECT_EQ(row->VisibleHeightPx(), 0);
    row->SetHidden(false);
    EXPECT_FALSE(row->Hidden()) << "false shows the row again";
    EXPECT_EQ(row->VisibleHeightPx(), 17);
}

// Row and column formats are pushed into cells already stored there, and no cells are created. Row
// 1's italic reaches the cells at columns 0 and 5 but not the one in row 2. Column 5's alignment
// reaches rows 1 and 2 but not column 0.
TEST_F(RowsTest, FormatsReachTheStoredCellsOfTheirRowOrColumn)
{
    put(1, 0, 1);
    put(1, 5, 2);
    put(2, 5, 3);
    sheet->Rows()->GetRow(1)->SetFontItalic(true);
    EXPECT_TRUE(cells->FindCell(1, 0)->FontItalic());
    EXPECT_TRUE(cells->FindCell(1, 5)->FontItalic());
    EXPECT_FALSE(cells->FindCell(2, 5)->FontItalic());
    EXPECT_EQ(cells->Count(), 3) << "no cell is created for the row";

    sheet->Columns()->GetColumn(5)->SetHAlign(XLSFormat::xlHAlignRight);
    EXPECT_EQ(cells->FindCell(1, 5)->HAlign(), XLSFormat::xlHAlignRight);
    EXPECT_EQ(cells->FindCell(2, 5)->HAlign(), XLSFormat::xlHAlignRight);
    EXPECT_EQ(cells->FindCell(1, 0)->HAlign(), XLSFormat::xlHAlignGeneral);
}

TEST_F(RowsTest, DeleteInsertAndClearRowsAndColumns)
{
    put(10, 0, QStringLiteral("ten"));
    put(2, 1, QStringLiteral("two"));
    put(65535, 3, QStringLiteral("last"));
    sheet->Rows()->GetRow(10)->SetHeightPx(33);

    // DeleteRows(2, 3) removes two rows. The cell in row 2 goes. Row 10 moves up to row 8 with its
    // cell and its 33-pixel height, and no row item is left at 10. The last row's cell moves from
    // 65535 to 65533.
    sheet->Rows()->DeleteRows(2, 3);
    EXPECT_EQ(at(8, 0).toString(), QStringLiteral("ten"));
    EXPECT_FALSE(at(2, 1).isValid());
    EXPECT_EQ(sheet->Rows()->FindRow(8)->HeightPx(), 33);
    EXPECT_EQ(sheet->Rows()->FindRow(10), nullptr);
    EXPECT_EQ(at(65533, 3).toString(), QStringLiteral("last"));

    // A cell on the last row is set so that inserting one row at the top pushes it past 65535. It
    // is dropped, not wrapped back to the top, while "ten" moves from row 8 to row 9.
    put(65535, 4, QStringLiteral("edge"));
    sheet->Rows()->InsertRows(0, 1);
    EXPECT_EQ(at(9, 0).toString(), QStringLiteral("ten"));
    EXPECT_FALSE(at(65535, 4).isValid()) << "pushed off the sheet";
    EXPECT_EQ(cells->FindCell(65535, 4), nullptr);

    // Inserting 100 columns at column 100 would move the cell at column 200 to column 300, past
    // the sheet, so it is dropped. DeleteColumns(0, 0) then removes column 0 alone, and row 9 has
    // nothing left in column 0.
    put(0, 200, 1);
    sheet->Columns()->InsertColumns(100, 100);
    EXPECT_EQ(cells->FindCell(0, 200), nullptr);
    sheet->Columns()->DeleteColumns(0, 0);
    EXPECT_EQ(at(9, 0), QVariant()) << "column 0 deleted";

    // Clear removes the row's cells and resets its height to the 17-pixel default, but the row
    // item itself stays.
    put(3, 3, 1);
    sheet->Rows()->GetRow(3)->SetHeightPx(50);
    sheet->Rows()->GetRow(3)->Clear();
    EXPECT_EQ(cells->FindCell(3, 3), nullptr);
    EXPECT_TRUE(sheet->Rows()->Exists(3)) << "a cleared row stays, with defaults";
    EXPECT_EQ(sheet->Rows()->FindRow(3)->HeightPx(), 17);
}

TEST_F(RowsTest, BlocksMoveOverStoredCellsAndCopiesOverlap)
{
    // A 2x2 block moved one column right: it replaces what lies under it.
    put(0, 0, 1);
    put(0, 1, 2);
    put(1, 0, 3);
    put(1, 2, QStringLiteral("under"));
    // MoveCellsRange takes the source rows, then the source columns, then the top-left target.
    // Empty source places move too: the empty (1,1) lands on (1,2) and removes "under", which
    // leaves three cells.
    cells->MoveCellsRange(0, 1, 0, 1, 0, 1);
    EXPECT_FALSE(at(0, 0).isValid());
    EXPECT_EQ(at(0, 1), QVariant(1));
    EXPECT_EQ(at(0, 2), QVariant(2));
    EXPECT_EQ(at(1, 1), QVariant(3));
    EXPECT_FALSE(at(1, 2).isValid()) << "the landing cell was replaced";
    EXPECT_EQ(cells->Count(), 3);

    // Overlapping copy down one row takes the content as it was.
    cells->ClearCellsRange(0, 65535, 0, 255);
    for (int r = 0; r < 3; ++r)
        put(r, 0, r);
    // Rows 0 to 2 of column 0 are copied to start at row 1, over two of their own rows. The
    // expected 0, 0, 1, 2 shows that each target gets the source's old value. Copying in place
    // from the top would have given 0, 0, 0, 0.
    cells->CopyCellsRange(0, 2, 0, 0, 1, 0);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(at(r, 0), QVariant(r == 0 ? 0 : r - 1)) << r;

    // Moving rows carries merged areas along.
    TRange *merged = sheet->Ranges()->AddFromA1Ref(QStringLiteral("A10:B10"));
    merged->MergeCells();
    sheet->Rows()->MoveRows(9, 9, 20);
    EXPECT_EQ(merged->GetRect(0).RowFrom, 20);
    EXPECT_TRUE(cells->FindCell(20, 1)->Merged());
    TRangeRect rect;
    EXPECT_TRUE(sheet->FindMergedRectContainingCellCoord(20, 1, rect));
}

TEST_F(RowsTest, AutoFitMeasuresOnlyPlainCells)
{
    // The measurer gives 10 pixels per character and a height of 12. So "short" measures 50 pixels
    // and the 40-character text measures 400, and column 0 must end up wider than 400.
    sheet->Workbook()->Settings().TextMeasurer = [](const QString &text, const QFont &) {
        return QSize(int(text.size()) * 10, 12);
    };
    const QString longText(40, QLatin1Char('w'));
    put(0, 0, QStringLiteral("short"));
    put(1, 0, longText);
    put(0, 1, longText);
    // B1:C1 is merged after column 1 got the long text, so the only text in column 1 sits in a
    // merged cell.
    sheet->Ranges()->AddFromA1Ref(QStringLiteral("B1:C1"))->MergeCells();
    put(0, 4, longText);
    cells->FindCell(0, 4)->SetWrap(true);

    TColumns *columns = sheet->Columns();
    // AutoFit with no arguments creates column items only where a measured cell calls for a
    // change, so columns 1, 3 and 4 stay without one.
    columns->AutoFit();
    ASSERT_NE(columns->FindColumn(0), nullptr);
    EXPECT_GT(columns->FindColumn(0)->WidthPx(), 400);
    EXPECT_EQ(columns->FindColumn(1), nullptr) << "merged cells are not measured";
    EXPECT_EQ(columns->FindColumn(4), nullptr) << "a wrapped text wider than its column";
    EXPECT_EQ(columns->FindColumn(3), nullptr) << "no cell, no change";

    // With 100 as the last argument, column 0 ends at exactly 100 pixels, although its text
    // measures 400.
    columns->AutoFit(0, 0, 100);
    EXPECT_EQ(columns->FindColumn(0)->WidthPx(), 100);
}

// Both moves shift rows 8 to 12 up by two. A11:B11 (row 10) lands on row 8, and A13:B13 (row 12)
// lands on row 10, the upper area's old row. Rows 11 and 12 must lose their flags while row 10
// keeps them.
TEST_F(RowsTest, BlockMovesKeepEveryMergedAreaMerged)
{
    // The lower area is listed first: clearing its flags where it was after
    // the cells moved would clear those of the upper area landing there.
    const struct {
        const char *what;
        std::function<void(TSheet *)> move;
    } moves[] = {
        {"DeleteRows", [](TSheet *s) { s->Rows()->DeleteRows(2, 3); }},
        {"MoveCellsRange", [](TSheet *s) { s->Cells()->MoveCellsRange(8, 12, 0, 1, 6, 0); }},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(m.what);
        // Each move runs on its own workbook, so the first move does not change the sheet the
        // second one sees.
        TWorkbook book(1);
        TSheet *s = book.Sheets()->GetSheet(0);
        TRange *lower = s->Ranges()->AddFromA1Ref(QStringLiteral("A13:B13"));
        TRange *upper = s->Ranges()->AddFromA1Ref(QStringLiteral("A11:B11"));
        lower->MergeCells();
        upper->MergeCells();
        m.move(s);
        EXPECT_EQ(upper->GetRect(0).RowFrom, 8);
        EXPECT_EQ(lower->GetRect(0).RowFrom, 10);
        for (int row : {8, 10})
            for (int col : {0, 1}) {
                const TCell *c = s->Cells()->FindCell(quint16(row), quint16(col));
                EXPECT_TRUE(c && c->Merged()) << row << "," << col;
            }
        for (int row : {11, 12})
            EXPECT_FALSE(s->Cells()->FindCell(quint16(row), 0) &&
                         s->Cells()->FindCell(quint16(row), 0)->Merged())
                << row;
    }
}

// A1:B1, moved or copied to row 4, column 1, covers B5:C5. It overlaps C5:D6 only at C5, yet the
// whole C5:D6 area is removed, flags and all. F5:G5 beside it stays.
TEST_F(RowsTest, BlocksReplaceMergedAreasTheyLandOn)
{
    for (bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        TWorkbook book(1);
        TSheet *s = book.Sheets()->GetSheet(0);
        TRange *carried = s->Ranges()->AddFromA1Ref(QStringLiteral("A1:B1"));
        TRange *under = s->Ranges()->AddFromA1Ref(QStringLiteral("C5:D6"));
        TRange *aside = s->Ranges()->AddFromA1Ref(QStringLiteral("F5:G5"));
        for (TRange *r : {carried, under, aside})
            r->MergeCells();
        if (move)
            s->Cells()->MoveCellsRange(0, 0, 0, 1, 4, 1);  // onto B5:C5
        else
            s->Cells()->CopyCellsRange(0, 0, 0, 1, 4, 1);
        EXPECT_EQ(under->RectsCount(), 0) << "the area under the block gives way";
        EXPECT_EQ(aside->RectsCount(), 1);
        // A move carries the one rect along. A copy keeps the original rect and adds the landed
        // one last, which is why the last rect is the one read.
        ASSERT_EQ(carried->RectsCount(), move ? 1 : 2);
        const TRangeRect landed = carried->GetRect(carried->RectsCount() - 1);
        EXPECT_EQ(landed, (TRangeRect{4, 4, 1, 2, 0}));
        for (auto [row, col] : {std::pair{4, 1}, {4, 2}})
            EXPECT_TRUE(s->Cells()->FindCell(quint16(row), quint16(col))->Merged());
        // D5, C6 and D6 belonged only to the removed area and must not keep a merged flag.
        for (auto [row, col] : {std::pair{4, 3}, {5, 2}, {5, 3}}) {
            const TCell *c = s->Cells()->FindCell(quint16(row), quint16(col));
            EXPECT_FALSE(c && c->Merged()) << row << "," << col;
        }
    }
}

// Every public routine that takes a row or a column refuses one outside the
// sheet with EXLS_BADROWCOL naming it, and changes nothing: values past the
// end once wrapped onto other rows and columns (column 300 is 44, row 70000
// is 4464).
TEST_F(RowsTest, RowsAndColumnsOutsideTheSheetAreRefusedEverywhere)
{
    using XLSBase::MaxColumn;
    using XLSBase::MaxRow;
    // Each list runs from just below zero, through the first value past the end, to one far past
    // it; the columns follow the same pattern.
    const int badRows[] = {-1, MaxRow + 1, 70000};
    const int badColumns[] = {-1, MaxColumn + 1, 300};
    TColumns *columns = sheet->Columns();
    TRows *rows = sheet->Rows();
    TRangeRect rect;
    // Each routine with every place its rows or columns go: r is a row, c a
    // column, both inside the sheet unless the case puts one outside.
    const struct {
        // Each entry names a routine for the failure messages and wraps it in a call that takes a
        // row and a column, capturing the fixture by reference.
        const char *what;
        std::function<void(int r, int c)> call;
    } routines[] = {
        {"GetCell", [&](int r, int c) { cells->GetCell(r, c); }},
        {"FindCell", [&](int r, int c) { cells->FindCell(r, c); }},
        {"SetCellValue", [&](int r, int c) { cells->SetCellValue(r, c, 1.0); }},
        {"ClearCellsRange top", [&](int r, int c) { cells->ClearCellsRange(r, 3, 0, c); }},
        {"ClearCellsRange bottom", [&](int r, int c) { cells->ClearCellsRange(3, r, c, 3); }},
        {"MoveCellsRange", [&](int r, int c) { cells->MoveCellsRange(3, 3, 3, 3, r, c); }},
        {"MoveCellsRange source", [&](int r, int c) { cells->MoveCellsRange(r, 3, c, 3, 5, 5); }},
        {"CopyCellsRange", [&](int r, int c) { cells->CopyCellsRange(3, 3, 3, 3, r, c); }},
        {"CopyCellsRange source", [&](int r, int c) { cells->CopyCellsRange(3, r, 3, c, 5, 5); }},
        {"ForEachInRow/Column",
         [&](int r, int c) {
             cells->ForEachInRow(r, [](TCell *) {});
             cells->ForEachInColumn(c, [](TCell *) {});
         }},
        {"GetRow/GetColumn",
         [&](int r, int c) {
             rows->GetRow(r);
             columns->GetColumn(c);
         }},
        {"FindRow/FindColumn/Exists",
         [&](int r, int c) {
             rows->FindRow(r);
             columns->FindColumn(c);
             rows->Exists(r);
             columns->Exists(c);
         }},
        {"ClearRows/ClearColumns",
         [&](int r, int c) {
             rows->ClearRows(r, r);
             columns->ClearColumns(c, c);
         }},
        {"DeleteRows/DeleteColumns",
         [&](int r, int c) {
             // These entries put the bad value at the end of a span starting at 3, so a check on
             // the start alone would let it through.
             rows->DeleteRows(3, r);
             columns->DeleteColumns(3, c);
         }},
        {"InsertRows/InsertColumns",
         [&](int r, int c) {
             rows->InsertRows(r, 1);
             columns->InsertColumns(c, 1);
         }},
        {"CopyRows/CopyColumns",
         [&](int r, int c) {
             // CopyRows gets the bad row as its target, while CopyColumns gets the bad column as
             // its start.
             rows->CopyRows(3, 3, r);
             columns->CopyColumns(c, 3, 5);
         }},
        {"MoveRows/MoveColumns",
         [&](int r, int c) {
             rows->MoveRows(r, 3, 5);
             columns->MoveColumns(3, 3, c);
         }},
        {"AutoFit", [&](int r, int c) { columns->AutoFit(0, c, r, 3, 100); }},
        {"Group/UnGroup",
         [&](int r, int c) {
             sheet->GroupRows(r, 3);
             sheet->UnGroupRows(3, r);
             sheet->GroupColumns(c, 3);
             sheet->UnGroupColumns(3, c);
         }},
        {"Freeze", [&](int r, int c) { sheet->Freeze(r, c); }},
        {"FindMergedRect", [&](int r, int c) { sheet->FindMergedRectContainingCellCoord(r, c, rect); }},
        {"PrintTitles",
         [&](int r, int c) {
             sheet->PageSetup()->PrintTitleRows(r, 3);
             sheet->PageSetup()->PrintTitleColumns(3, c);
         }},
        {"PageBreaks", [&](int r, int c) { sheet->PageBreaks().Add(r, c); }},
        {"Range AddRect", [&](int r, int c) { sheet->Ranges()->Add()->AddRect(r, 3, 3, c); }},
        {"Range SetRect",
         [&](int r, int c) {
             TRange *range = sheet->Ranges()->Add();
             range->AddRect(0, 0, 0, 0);
             // The range first gets one rect, so SetRect has an index 0 to replace.
             range->SetRect(0, 3, r, c, 3);
         }},
        {"Range FindRect", [&](int r, int c) { sheet->Ranges()->Add()->FindRectContainingCellCoord(r, c, rect); }},
        {"GetComment", [&](int r, int c) { sheet->CellComments()->GetComment(r, c); }},
        {"Validation",
         [&](int r, int c) {
             sheet->CellValidations()->AddExplicitListValidation(
                 QStringLiteral("a,b"), QStringLiteral(","), true, true, false, false,
                 XLSCellValidation::cveStop, {}, {}, {}, {}, 3, r, c, 3);
         }},
    };
    // A stored cell at 4, 44 and 4464 shows that nothing wrapped onto them.
    put(4, 4, 1);
    // These cells sit at row 4 column 44 and at row 4464 column 4, where wrapped values would
    // land. A routine that wrapped instead of refusing would change a stored cell.
    put(4, 44, 2);
    put(4464, 4, 3);
    // The in-sheet calls below really run against the fixture's sheet. Each routine therefore sees
    // whatever earlier routines left, such as rows deleted, inserted or moved, and ranges and
    // validations added.
    for (const auto &routine : routines) {
        for (int r : badRows) {
            try {
                // Bad rows go with column 4 and bad columns with row 4, so only one coordinate is
                // outside the sheet at a time.
                routine.call(r, 4);
                ADD_FAILURE() << routine.what << " took row " << r;
            } catch (const XLSBase::EXLSError &e) {
                EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADROWCOL) << routine.what;
                // The message must hold the value as passed, such as 70000, not a wrapped form of
                // it.
                EXPECT_TRUE(e.Message().contains(QString::number(r))) << e.Message().toStdString();
            }
        }
        for (int c : badColumns) {
            try {
                routine.call(4, c);
                ADD_FAILURE() << routine.what << " took column " << c;
            } catch (const XLSBase::EXLSError &e) {
                EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADROWCOL) << routine.what;
                EXPECT_TRUE(e.Message().contains(QString::number(c))) << e.Message().toStdString();
            }
        }
        // Inside the sheet every routine runs.
        EXPECT_NO_THROW(routine.call(MaxRow, MaxColumn)) << routine.what;
        EXPECT_NO_THROW(routine.call(0, 0)) << routine.what;
    }
}

// The same over the cells a wrapped value once reached: clearing column 300
// or row 70000 leaves columns 44 and rows 4464 as they are.
TEST_F(RowsTest, ClearingPastTheEndTouchesNoOtherRowOrColumn)
{
    put(0, 44, 1);
    put(4464, 0, 2);
    // Both calls must throw before clearing anything, so the cells at column 44 and row 4464 keep
    // their values.
    EXPECT_THROW(sheet->Columns()->ClearColumns(300, 300), XLSBase::EXLSError);
    EXPECT_THROW(sheet->Rows()->ClearRows(70000, 70000), XLSBase::EXLSError);
    EXPECT_EQ(at(0, 44), QVariant(1));
    EXPECT_EQ(at(4464, 0), QVariant(2));
}
