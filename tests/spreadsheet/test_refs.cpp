// A1 references, areas, range lists, and moving rectangles with rows,
// columns and blocks of cells.

#include "XLSBase.h"
#include "XLSRects.h"

#include <gtest/gtest.h>

using namespace XLSRects;

// Columns use letters counted from 1 with no zero digit: 26 is "AA", and 255 (9*26 + 21) is "IV",
// the last column. Lower case parses the same.
TEST(XLSRefs, ColumnLetters)
{
    const struct {
        int column;
        const char *letters;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {255, "IV"}};
    for (auto c : cases) {
        EXPECT_EQ(ColumnToLetters(c.column), c.letters);
        int col = -1;
        ASSERT_TRUE(LettersToColumn(c.letters, col)) << c.letters;
        EXPECT_EQ(col, c.column);
        ASSERT_TRUE(LettersToColumn(QString::fromLatin1(c.letters).toLower(), col));
        EXPECT_EQ(col, c.column);
    }
    int col = 0;
    // Column 256 is past IV and has no letters.
    EXPECT_TRUE(ColumnToLetters(256).isEmpty());
    EXPECT_FALSE(LettersToColumn("", col));
    EXPECT_FALSE(LettersToColumn("A1", col));
    EXPECT_FALSE(LettersToColumn("ZZZZZZZZZZZZZZZ", col));

    // StrToIntExact accepts only a whole string of digits: an empty string, a trailing letter or a
    // leading space is rejected.
    qint64 v = 0;
    EXPECT_TRUE(StrToIntExact("65536", v));
    EXPECT_EQ(v, 65536);
    EXPECT_FALSE(StrToIntExact("12a", v));
    EXPECT_FALSE(StrToIntExact("", v));
    EXPECT_FALSE(StrToIntExact(" 1", v));
}

// Rows are written from 1 and stored from 0, up to 65536. Flags bit 0 marks a $ before the column
// and bit 1 a $ before the row, so "$c10" gives 1 and "C$10" gives 2.
TEST(XLSRefs, CellReferences)
{
    const struct {
        const char *text;
        bool ok;
        int row, column, flags;
    } cases[] = {
        {"$B$3", true, 2, 1, 3},
        {"b3", true, 2, 1, 0},
        {"$c10", true, 9, 2, 1},
        {"C$10", true, 9, 2, 2},
        {"A1", true, 0, 0, 0},
        {"IV65536", true, 65535, 255, 0},
        {"IW1", false, 0, 0, 0},
        {"A0", false, 0, 0, 0},
        {"A65537", false, 0, 0, 0},
        {"A", false, 0, 0, 0},
        {"12", false, 0, 0, 0},
        {"A+1", false, 0, 0, 0},
        {"A1$", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (auto c : cases) {
        int row = -1, column = -1;
        quint8 flags = 0xFF;
        EXPECT_EQ(ParseCellRef(c.text, row, column, flags), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.text;
            EXPECT_EQ(column, c.column) << c.text;
            EXPECT_EQ(flags, c.flags) << c.text;
        }
    }
}

// TRangeRect is {RowFrom, RowTo, ColumnFrom, ColumnTo, RelativeFlags}. The second corner's $ bits
// sit two bits up, so "$A$1:B$2" gives 0x3 | (0x2 << 2) = 0xB. A single cell fills both corners.
TEST(XLSRefs, Areas)
{
    const struct {
        const char *text;
        bool ok;
        TRangeRect rect;
    } cases[] = {
        {"A1:C5", true, {0, 4, 0, 2, 0}},
        {"C5:A1", true, {4, 0, 2, 0, 0}},  // kept as written
        {"d4", true, {3, 3, 3, 3, 0}},
        {"$A$1:B$2", true, {0, 1, 0, 1, 0x3 | 0x8}},
        {"A1:", false, {}},
        {"A1:B2:C3", false, {}},
        {":B2", false, {}},
    };
    for (auto c : cases) {
        TRangeRect r;
        EXPECT_EQ(ParseAreaRef(c.text, r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r, c.rect) << c.text;
        }
    }
}

TEST(XLSRefs, RangeLists)
{
    TRangeRects list;
    ASSERT_TRUE(ParseRangeList("A1:B2;$D$4", list, ';'));
    ASSERT_EQ(list.RectsCount(), 2);
    EXPECT_EQ(list.GetRect(0), (TRangeRect{0, 1, 0, 1, 0}));
    EXPECT_EQ(list.GetRect(1), (TRangeRect{3, 3, 3, 3, 0}));  // positions only, no flags

    // A list that fails to parse, including a trailing separator or the wrong separator, leaves
    // the output empty.
    for (const char *bad : {"A1:B2;", "", ";A1", "A1,B2"}) {
        TRangeRects none;
        EXPECT_FALSE(ParseRangeList(bad, none, ';')) << bad;
        EXPECT_EQ(none.RectsCount(), 0) << bad;
    }

    TRangeRects l2;
    RangeListFromText("A1,B2:C3", l2, ',');
    EXPECT_EQ(l2.RectsCount(), 2);
    // ZZ is past IV, so the second item fails with an error code and a message that ends with the
    // whole text.
    try {
        RangeListFromText("A1,ZZ9", l2, ',');
        ADD_FAILURE() << "no error";
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADROWCOL);
        EXPECT_EQ(e.Message(), "Invalid row or column number. A1,ZZ9");
    }
    // The failed call leaves the count at 2.
    EXPECT_EQ(l2.RectsCount(), 2);
}

TEST(XLSRefs, ListsOfCellsAndRects)
{
    TCellCoords cells;
    cells.Add(3, 2);
    cells.Add(65535, 255);
    TCellCoords more;
    more.Add(1, 1);
    cells.AddCellCoords(more);
    ASSERT_EQ(cells.ItemsCount(), 3);
    // A cell packs its row in the low 16 bits and its column from bit 16 up.
    EXPECT_EQ(cells.GetItem(0), 3u | (2u << 16));
    EXPECT_EQ(cells.GetItem(1), 0xFFFFu | (0xFFu << 16));
    cells.Remove(0);
    // Removing index 9, past the end, leaves the list as it was.
    cells.Remove(9);
    EXPECT_EQ(cells.ItemsCount(), 2);
    EXPECT_EQ(cells.GetItem(1), 1u | (1u << 16));

    TRangeRects rects;
    rects.AddRect(0, 9, 0, 9);
    rects.AddRectRec(TRangeRect{2, 3, 2, 3, 0x5});
    rects.AddRect(20, 30, 0, 0);
    TRangeRect found;
    ASSERT_TRUE(rects.FindRectContainingCellCoord(2, 2, found));
    // Cell (2,2) lies in both the first and the second rectangle, and the second one is the one
    // returned.
    EXPECT_EQ(found.RelativeFlags, 0x5);  // the later of two overlapping rectangles
    ASSERT_TRUE(rects.FindRectContainingCellCoord(5, 5, found));
    EXPECT_EQ(found, rects.GetRect(0));
    EXPECT_FALSE(rects.FindRectContainingCellCoord(15, 0, found));

    rects.SetRect(1, 7, 8, 7, 8);
    EXPECT_EQ(rects.GetRect(1), (TRangeRect{7, 8, 7, 8, 0x5}));  // flags kept
    // Deleting index 5, past the end, changes nothing; index 2 then removes the third rectangle.
    rects.DeleteRect(5);
    rects.DeleteRect(2);
    EXPECT_EQ(rects.RectsCount(), 2);
    TRangeRects copy;
    copy.AddRangeRects(rects);
    EXPECT_EQ(copy.GetRect(1), rects.GetRect(1));
}

// MoveRowsInRects moves rows first..last to dest. Inserting two rows at 5 turns {3,6} into {3,8}:
// only the end is at or after row 5. {65534,65535} would start at 65536 and is dropped.
TEST(XLSRefs, MovingRows)
{
    struct Case {
        const char *what;
        int first, last, dest;
        TRangeRect before;
        bool kept;
        int rowFrom, rowTo;
    };
    // On delete, rows 7.. move up to 5. {5,6} lies wholly in the deleted rows and is dropped,
    // {3,5} loses row 5 and becomes {3,4}, {3,9} shrinks by two to {3,7}, and {10,12} moves to
    // {8,10}.
    const Case cases[] = {
        // Two rows inserted at row 5: rows 5..65535 move to 7.
        {"insert, spans the insertion", 5, 65535, 7, {3, 6, 0, 0, 0}, true, 3, 8},
        {"insert, pushed off the sheet", 5, 65535, 7, {65534, 65535, 0, 0, 0}, false, 0, 0},
        {"insert, above", 5, 65535, 7, {1, 4, 0, 0, 0}, true, 1, 4},
        {"insert, last row clamped", 5, 65535, 7, {10, 65535, 0, 0, 0}, true, 12, 65535},
        // Rows 5..6 deleted: rows 7..65535 move to 5.
        {"delete, inside deleted rows", 7, 65535, 5, {5, 6, 0, 0, 0}, false, 0, 0},
        {"delete, ends in deleted rows", 7, 65535, 5, {3, 5, 0, 0, 0}, true, 3, 4},
        {"delete, spans deleted rows", 7, 65535, 5, {3, 9, 0, 0, 0}, true, 3, 7},
        {"delete, below", 7, 65535, 5, {10, 12, 0, 0, 0}, true, 8, 10},
        {"delete row 0", 1, 65535, 0, {0, 0, 0, 0, 0}, false, 0, 0},
    };
    for (const Case &c : cases) {
        TRangeRects rects;
        rects.AddRectRec(c.before);
        MoveRowsInRects(rects, c.first, c.last, c.dest);
        ASSERT_EQ(rects.RectsCount(), c.kept ? 1 : 0) << c.what;
        if (c.kept) {
            EXPECT_EQ(rects.GetRect(0).RowFrom, c.rowFrom) << c.what;
            EXPECT_EQ(rects.GetRect(0).RowTo, c.rowTo) << c.what;
        }
    }

    // Columns move the same way, with 255 as the last column.
    TRangeRects cols;
    cols.AddRect(0, 0, 3, 6);
    cols.AddRect(0, 0, 254, 255);
    // {3,6} ends at or after column 5 and grows to {3,8}; {254,255} would start at 256 and is
    // dropped.
    MoveColumnsInRects(cols, 5, 255, 7);
    ASSERT_EQ(cols.RectsCount(), 1);
    EXPECT_EQ(cols.GetRect(0).ColumnFrom, 3);
    EXPECT_EQ(cols.GetRect(0).ColumnTo, 8);
}

TEST(XLSRefs, ShiftingBlocks)
{
    TRangeRects rects;
    rects.AddRect(2, 3, 2, 3);      // inside the block
    rects.AddRect(0, 3, 2, 3);      // partly outside: stays
    rects.AddRect(65530, 65535, 0, 0);

    TRangeRects moved;
    moved.AddRangeRects(rects);
    // Moves the block of rows 2..5 and columns 2..5 so it starts at (10,0); a rectangle wholly
    // inside it, {2,3,2,3}, becomes {10,11,0,1}.
    moved.InternalShift(2, 5, 2, 5, 10, 0, true);
    ASSERT_EQ(moved.RectsCount(), 3);
    EXPECT_EQ(moved.GetRect(0), (TRangeRect{10, 11, 0, 1, 0}));
    EXPECT_EQ(moved.GetRect(1), rects.GetRect(1));

    TRangeRects copied;
    copied.AddRangeRects(rects);
    // With false the block is copied: the original rectangles stay, and the shifted copy is
    // appended as the fourth one.
    copied.InternalShift(2, 5, 2, 5, 10, 0, false);
    ASSERT_EQ(copied.RectsCount(), 4);
    EXPECT_EQ(copied.GetRect(0), rects.GetRect(0));
    EXPECT_EQ(copied.GetRect(3), (TRangeRect{10, 11, 0, 1, 0}));

    // Moved past the last row: the first row beyond it drops the rectangle,
    // the last row beyond it is clamped.
    TRangeRects edge;
    edge.AddRect(65530, 65535, 0, 0);
    edge.AddRect(65533, 65533, 0, 0);
    // A shift of +3: {65530,65535} starts at 65533 and is clamped to end at 65535, while {65533}
    // would land on 65536 and is dropped.
    edge.InternalShift(65530, 65535, 0, 0, 65533, 0, true);
    ASSERT_EQ(edge.RectsCount(), 1);
    EXPECT_EQ(edge.GetRect(0), (TRangeRect{65533, 65535, 0, 0, 0}));
}
