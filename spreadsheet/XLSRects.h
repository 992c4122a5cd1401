#pragma once
// A1 notation (column letters, "$" marks, areas joined by ":", lists of
// areas) and the lists of cells and rectangles on which ranges, merged
// areas, validations and names rest. Rows and columns are zero-based in
// memory; rows are one-based and columns lettered in text.

#include "XLSBase.h"

#include <QChar>
#include <QList>
#include <QString>

namespace XLSRects {

struct TCellCoord {
    quint16 Row = 0;
    quint8 Column = 0;
    quint8 RelativeFlags = 0;
};

// RelativeFlags of a parsed area mark its "$" signs (a set bit is absolute).
enum : quint8 {
    rfFirstColumnAbsolute = 0x01,
    rfFirstRowAbsolute = 0x02,
    rfLastColumnAbsolute = 0x04,
    rfLastRowAbsolute = 0x08,
};

// A rectangle as written: RowFrom may exceed RowTo, nothing is normalised.
struct TRangeRect {
    quint16 RowFrom = 0;
    quint16 RowTo = 0;
    quint8 ColumnFrom = 0;
    quint8 ColumnTo = 0;
    quint8 RelativeFlags = 0;

    bool operator==(const TRangeRect &) const = default;
};

class TCellCoords {
public:
    // A row or column outside the sheet raises EXLSError EXLS_BADROWCOL
    // naming it (here and in AddRect, SetRect and
    // FindRectContainingCellCoord), and nothing changes.
    void Add(int Row, int Column);
    // Removes entry i; ignored when out of range.
    void Remove(qint64 index);
    void AddCellCoords(const TCellCoords &other);
    qint64 ItemsCount() const { return FItems.size(); }
    // Row in the low 16 bits, column in the next 8; 0 when out of range.
    quint32 GetItem(qint64 index) const;
    TCellCoord Coord(qint64 index) const { return FItems.value(index); }

private:
    QList<TCellCoord> FItems;
};

class TRangeRects {
public:
    virtual ~TRangeRects() = default;

    void AddRect(int ARowFrom, int ARowTo, int AColumnFrom, int AColumnTo);
    void AddRectRec(const TRangeRect &ARect);
    void AddRangeRects(const TRangeRects &ARangeRects);
    // Replaces the positions of rectangle Ind, keeping its flags; ignored
    // when out of range.
    void SetRect(qint64 Ind, int ARowFrom, int ARowTo, int AColumnFrom, int AColumnTo);
    // Deletes rectangle Ind; ignored when out of range.
    void DeleteRect(qint64 Ind);
    // A copy of rectangle i (all zero when out of range).
    TRangeRect GetRect(qint64 index) const { return FRects.value(index); }
    qint64 RectsCount() const { return FRects.size(); }
    void ClearRects() { FRects.clear(); }
    // True when a rectangle contains the cell; ARect gets the last such one.
    bool FindRectContainingCellCoord(int ARow, int AColumn, TRangeRect &ARect) const;
    // Offsets every rectangle lying wholly inside the block by the block's
    // move; with MoveCells they move, else moved copies are appended.
    void InternalShift(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                       int ADestTopRow, int ADestLeftColumn, bool MoveCells);

protected:
    QList<TRangeRect> FRects;
    friend void MoveRowsInRects(TRangeRects &, int, int, int);
    friend void MoveColumnsInRects(TRangeRects &, int, int, int);
};

// Letters A..Z as a bijective base-26 number minus 1 (A = 0, AA = 26).
bool LettersToColumn(const QString &text, int &column);
// 0 -> A, 25 -> Z, 26 -> AA, 255 -> IV; empty outside 0..255.
QString ColumnToLetters(int column);
// A decimal integer filling the whole text (an optional sign, digits).
bool StrToIntExact(const QString &text, qint64 &value);
// [$]letters[$]digits; row and column zero-based, flags bit 0 and bit 1.
bool ParseCellRef(const QString &text, int &row, int &column, quint8 &flags);
// A cell, or two cells joined by the first ":".
bool ParseAreaRef(const QString &text, TRangeRect &rect);
// Whole columns ([$]A:[$]C) or whole rows ([$]1:[$]3) as an area over the
// whole sheet the other way, whose unbounded edges are absolute.
bool ParseLineRef(const QString &text, TRangeRect &rect);
// Areas separated by separator (a workbook passes its own); on success their
// positions are appended to list, on failure list is left as it was.
bool ParseRangeList(const QString &text, TRangeRects &list,
                    QChar separator = XLSBase::DefaultListSeparator());
// ParseRangeList, raising EXLSError EXLS_BADROWCOL naming the text on
// failure.
void RangeListFromText(const QString &text, TRangeRects &list,
                       QChar separator = XLSBase::DefaultListSeparator());

// Rows first..last move to start at row dest (insertions and deletions are
// moves of the rows below); rectangles follow, shrink or are dropped.
void MoveRowsInRects(TRangeRects &rects, int first, int last, int dest);
// The same for columns.
void MoveColumnsInRects(TRangeRects &rects, int first, int last, int dest);

}  // namespace XLSRects
