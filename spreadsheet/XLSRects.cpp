/*
 * Keeps lists of cells and of rectangles, reads and writes A1 notation, and carries rectangles
 * along when rows or columns move. Each entry point that takes row or column numbers checks them
 * through XLSBase before it changes a list, so a bad value raises and leaves the list as it was.
 * CellOfText is the one cell reader: ParseCellRef and ParseAreaRef call it, and ParseRangeList
 * reaches it through ParseAreaRef, building into a scratch list so the target grows only when
 * every piece parses. MoveRowsInRects and MoveColumnsInRects share moveAxisInRects, which hands
 * each rectangle's span on one axis to moveSpan and removes the rectangles it drops.
 */
#include "XLSRects.h"

#include "XLSBase.h"

#include <algorithm>

namespace XLSRects {

// ------------------------------------------------------------ TCellCoords

void TCellCoords::Add(int Row, int Column)
{
    XLSBase::RequireRow(Row);
    XLSBase::RequireColumn(Column);
    // The narrowing casts rely on the checks above; RelativeFlags starts at 0.
    FItems.append(TCellCoord{quint16(Row), quint8(Column), 0});
}

void TCellCoords::Remove(qint64 index)
{
    if (index >= 0 && index < FItems.size())
        FItems.removeAt(index);
}

void TCellCoords::AddCellCoords(const TCellCoords &other)
{
    FItems.append(other.FItems);
}

quint32 TCellCoords::GetItem(qint64 index) const
{
    if (index < 0 || index >= FItems.size())
        return 0;
    const TCellCoord &c = FItems.at(index);
    // Row 5, column 3 packs as 5 | 3 << 16 = 0x30005.
    return quint32(c.Row) | (quint32(c.Column) << 16);
}

// ------------------------------------------------------------ TRangeRects

namespace {

// All four edges are checked, each named in the error, before a rectangle is built; edges are not
// reordered and the flags are 0.
TRangeRect CheckedRect(int ARowFrom, int ARowTo, int AColumnFrom, int AColumnTo)
{
    XLSBase::RequireRow(ARowFrom, "first row");
    XLSBase::RequireRow(ARowTo, "last row");
    XLSBase::RequireColumn(AColumnFrom, "first column");
    XLSBase::RequireColumn(AColumnTo, "last column");
    return TRangeRect{quint16(ARowFrom), quint16(ARowTo), quint8(AColumnFrom), quint8(AColumnTo), 0};
}

}  // namespace

void TRangeRects::AddRect(int ARowFrom, int ARowTo, int AColumnFrom, int AColumnTo)
{
    FRects.append(CheckedRect(ARowFrom, ARowTo, AColumnFrom, AColumnTo));
}

void TRangeRects::AddRectRec(const TRangeRect &ARect)
{
    FRects.append(ARect);
}

void TRangeRects::AddRangeRects(const TRangeRects &ARangeRects)
{
    FRects.append(ARangeRects.FRects);
}

void TRangeRects::SetRect(qint64 Ind, int ARowFrom, int ARowTo, int AColumnFrom, int AColumnTo)
{
    // The values are checked before the index, so a bad edge raises even when Ind is out of range,
    // and nothing is changed.
    const TRangeRect checked = CheckedRect(ARowFrom, ARowTo, AColumnFrom, AColumnTo);
    if (Ind < 0 || Ind >= FRects.size())
        return;
    TRangeRect &r = FRects[Ind];
    r.RowFrom = checked.RowFrom;
    r.RowTo = checked.RowTo;
    r.ColumnFrom = checked.ColumnFrom;
    r.ColumnTo = checked.ColumnTo;
}

void TRangeRects::DeleteRect(qint64 Ind)
{
    if (Ind >= 0 && Ind < FRects.size())
        FRects.removeAt(Ind);
}

bool TRangeRects::FindRectContainingCellCoord(int ARow, int AColumn, TRangeRect &ARect) const
{
    XLSBase::RequireRow(ARow);
    XLSBase::RequireColumn(AColumn);
    bool found = false;
    // There is no early exit: each later match overwrites ARect, which is why the last containing
    // rectangle is the one returned.
    for (const TRangeRect &r : FRects) {
        if (ARow >= r.RowFrom && ARow <= r.RowTo && AColumn >= r.ColumnFrom && AColumn <= r.ColumnTo) {
            ARect = r;
            found = true;
        }
    }
    return found;
}

namespace {

// Offsets one edge pair of a block move; false when the rectangle drops.
bool offsetSpan(int from, int to, int delta, int maxValue, int &newFrom, int &newTo)
{
    // Rows 2..5 shifted by -4 give -2..1, kept and clamped to 0..1; shifted by -6 they give
    // -4..-1, whose end lies above the sheet, so the rectangle drops.
    newFrom = from + delta;
    newTo = to + delta;
    if (newFrom > maxValue || newTo < 0)
        return false;
    newFrom = std::max(newFrom, 0);
    newTo = std::min(newTo, maxValue);
    return true;
}

}  // namespace

void TRangeRects::InternalShift(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                                int ADestTopRow, int ADestLeftColumn, bool MoveCells)
{
    // A block at rows 10..20 sent to row 4 gives dRow = -6, the same delta for every rectangle.
    const int dRow = ADestTopRow - ATopRow;
    const int dCol = ADestLeftColumn - ALeftColumn;
    // Walking backwards keeps removeAt from skipping an unvisited entry, and copies appended
    // without MoveCells land past every index still to be visited, so they are not moved again.
    for (qint64 i = FRects.size() - 1; i >= 0; --i) {
        const TRangeRect r = FRects.at(i);
        const auto inRows = [&](int v) { return v >= ATopRow && v <= ABottomRow; };
        const auto inCols = [&](int v) { return v >= ALeftColumn && v <= ARightColumn; };
        // Only rectangles with all four edges inside the block take part; one that overlaps it
        // partly stays where it is.
        if (!inRows(r.RowFrom) || !inRows(r.RowTo) || !inCols(r.ColumnFrom) || !inCols(r.ColumnTo))
            continue;
        int rf, rt, cf, ct;
        // The && stops at a dropped row span, so cf and ct are read only when both spans were
        // kept.
        const bool kept = offsetSpan(r.RowFrom, r.RowTo, dRow, XLSBase::MaxRow, rf, rt)
                          && offsetSpan(r.ColumnFrom, r.ColumnTo, dCol, XLSBase::MaxColumn, cf, ct);
        TRangeRect moved = r;
        if (kept) {
            moved.RowFrom = quint16(rf);
            moved.RowTo = quint16(rt);
            moved.ColumnFrom = quint8(cf);
            moved.ColumnTo = quint8(ct);
        }
        // With MoveCells a dropped rectangle is removed; without it the original stays and nothing
        // is appended for it.
        if (MoveCells) {
            if (kept)
                FRects[i] = moved;
            else
                FRects.removeAt(i);
        } else if (kept) {
            FRects.append(moved);
        }
    }
}

// ------------------------------------------------------------ text

namespace {

// A character in upper case; ASCII without a call, as every operand of a
// formula is asked whether it is a cell.
char16_t UpperOf(QChar c)
{
    // Non-ASCII characters go through QChar::toUpper; callers still accept only A..Z afterwards.
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'a' && u <= u'z' ? char16_t(u - u'a' + u'A') : u;
    return c.toUpper().unicode();
}

bool ColumnOfLetters(QStringView text, int &column)
{
    if (text.isEmpty())
        return false;
    // Bijective base 26: for AB, v becomes 1, then 1 * 26 + 2 = 28, and the column is 27.
    qint64 v = 0;
    for (QChar ch : text) {
        const char16_t u = UpperOf(ch);
        if (u < 'A' || u > 'Z')
            return false;
        v = v * 26 + (u - 'A' + 1);
        if (v > 1000000)  // far beyond any column; stops overflow
            return false;
    }
    column = int(v - 1);
    return true;
}

// A cell of the A1 notation seen in place ("$A$1", "b7"), as ParseCellRef.
bool CellOfText(QStringView text, int &row, int &column, quint8 &flags)
{
    // Reads, in order, an optional $, column letters, an optional $ and row digits; the first $
    // sets rfFirstColumnAbsolute and the second rfFirstRowAbsolute, so "$A$1" gives flags 0x03 and
    // "b7" gives row 6, column 1, flags 0.
    qsizetype i = 0;
    quint8 f = 0;
    if (i < text.size() && text[i] == u'$') {
        f |= rfFirstColumnAbsolute;
        ++i;
    }
    const qsizetype lettersFrom = i;
    while (i < text.size() && UpperOf(text[i]) >= u'A' && UpperOf(text[i]) <= u'Z')
        ++i;
    int col = 0;
    // No letters give an empty slice, which ColumnOfLetters refuses, so "7" alone is no cell.
    if (!ColumnOfLetters(text.sliced(lettersFrom, i - lettersFrom), col) || col > XLSBase::MaxColumn)
        return false;
    if (i < text.size() && text[i] == u'$') {
        f |= rfFirstRowAbsolute;
        ++i;
    }
    // Only digits: "A+1" or "A 1" is not a cell. A number past the sheet
    // stops being read as soon as it is too large.
    const QStringView digits = text.sliced(i);
    if (digits.isEmpty())
        return false;
    qint64 number = 0;
    for (QChar c : digits) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
        if (number <= XLSBase::MaxRow + 1)
            number = number * 10 + (c.unicode() - u'0');
    }
    // Leading zeros pass, so "A01" is row 0, while "A0" fails here.
    if (number < 1 || number > XLSBase::MaxRow + 1)
        return false;
    // Text rows are one-based: "7" is row 6.
    row = int(number - 1);
    column = col;
    flags = f;
    return true;
}

}  // namespace

bool LettersToColumn(const QString &text, int &column)
{
    // No MaxColumn check here; callers that need one compare the result themselves.
    return ColumnOfLetters(text, column);
}

QString ColumnToLetters(int column)
{
    if (column < 0 || column > XLSBase::MaxColumn)
        return {};
    QString s;
    // Column 27: n = 28 gives r = 1, a B, and n = 1; then r = 0, an A, and n = 0, so the text is
    // AB.
    int n = column + 1;
    while (n > 0) {
        const int r = (n - 1) % 26;
        s.prepend(QChar(char16_t('A' + r)));
        n = (n - 1) / 26;
    }
    return s;
}

bool StrToIntExact(const QString &text, qint64 &value)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    // The explicit whitespace checks reject leading or trailing blanks whatever toLongLong lets
    // through; empty text fails on ok before at(0) or back() is read.
    if (!ok || text.isEmpty() || text.at(0).isSpace() || text.back().isSpace())
        return false;
    value = v;
    return true;
}

bool ParseCellRef(const QString &text, int &row, int &column, quint8 &flags)
{
    return CellOfText(text, row, column, flags);
}

bool ParseAreaRef(const QString &text, TRangeRect &rect)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    int r1, c1, r2, c2;
    quint8 f1, f2;
    // Without a colon the area is one cell, both rows and both columns taken from the same parse.
    if (colon < 0) {
        if (!CellOfText(text, r1, c1, f1))
            return false;
        rect = TRangeRect{quint16(r1), quint16(r1), quint8(c1), quint8(c1), f1};
        return true;
    }
    const QStringView t(text);
    // Splitting at the first colon leaves any further colon in the second half, where CellOfText
    // rejects it.
    if (!CellOfText(t.first(colon), r1, c1, f1) || !CellOfText(t.sliced(colon + 1), r2, c2, f2))
        return false;
    // f2 * 4 moves the second cell's column and row bits onto rfLastColumnAbsolute and
    // rfLastRowAbsolute: "$A1:B$2" gives 0x01 | 0x08 = 0x09. "C3:A1" keeps RowFrom 2 and RowTo 0.
    rect = TRangeRect{quint16(r1), quint16(r2), quint8(c1), quint8(c2), quint8(f2 * 4 + f1)};
    return true;
}

namespace {

// [$]letters (a column) or [$]digits (a row); kind 'C' or 'R'.
bool ParseLineEnd(const QString &text, char &kind, int &index, bool &absolute)
{
    absolute = text.startsWith(QLatin1Char('$'));
    const QString body = absolute ? text.mid(1) : text;
    if (body.isEmpty())
        return false;
    // A leading digit means a row; all_of rules out signs and trailing characters before
    // StrToIntExact converts, so "$3" gives kind R, index 2, absolute.
    if (body.at(0).isDigit()) {
        qint64 number = 0;
        if (!std::all_of(body.begin(), body.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) ||
            !StrToIntExact(body, number) || number < 1 || number > XLSBase::MaxRow + 1)
            return false;
        kind = 'R';
        index = int(number - 1);
        return true;
    }
    // Anything else must be letters only: "A1" fails here, so a cell is no line end.
    if (!LettersToColumn(body, index) || index > XLSBase::MaxColumn)
        return false;
    kind = 'C';
    return true;
}

}  // namespace

bool ParseLineRef(const QString &text, TRangeRect &rect)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    char k1 = 0, k2 = 0;
    int first = 0, last = 0;
    bool abs1 = false, abs2 = false;
    // Both ends must be of one kind: "A:C" passes, "1:A" fails.
    if (!ParseLineEnd(text.left(colon), k1, first, abs1) ||
        !ParseLineEnd(text.mid(colon + 1), k2, last, abs2) || k1 != k2)
        return false;
    // Columns A..C become rows 0..MaxRow with both row edges absolute; the column edges are
    // absolute only where a $ was written.
    if (k1 == 'C') {
        rect = TRangeRect{0, quint16(XLSBase::MaxRow), quint8(first), quint8(last),
                          quint8(rfFirstRowAbsolute | rfLastRowAbsolute |
                                 (abs1 ? rfFirstColumnAbsolute : 0) |
                                 (abs2 ? rfLastColumnAbsolute : 0))};
    } else {
        rect = TRangeRect{quint16(first), quint16(last), 0, quint8(XLSBase::MaxColumn),
                          quint8(rfFirstColumnAbsolute | rfLastColumnAbsolute |
                                 (abs1 ? rfFirstRowAbsolute : 0) | (abs2 ? rfLastRowAbsolute : 0))};
    }
    return true;
}

bool ParseRangeList(const QString &text, TRangeRects &list, QChar separator)
{
    TRangeRects parsed;
    // An empty piece, from empty text or a separator at either end, is no cell, so the whole list
    // fails.
    for (const QString &piece : text.split(separator)) {
        TRangeRect r;
        if (!ParseAreaRef(piece, r))
            return false;
        // AddRect keeps positions only, with flags 0; the values come from CellOfText within the
        // sheet, so its checks never raise here.
        parsed.AddRect(r.RowFrom, r.RowTo, r.ColumnFrom, r.ColumnTo);
    }
    // Appending once at the end leaves list untouched when any piece fails.
    list.AddRangeRects(parsed);
    return true;
}

void RangeListFromText(const QString &text, TRangeRects &list, QChar separator)
{
    if (!ParseRangeList(text, list, separator))
        throw XLSBase::EXLSError::CreateWithText(XLSBase::EXLS_BADROWCOL, text);
}

// ------------------------------------------------------------ moves

namespace {

// One rectangle's span under a move of first..last to dest; false when the
// rectangle is dropped.
bool moveSpan(int &from, int &to, int first, int last, int dest, int maxValue)
{
    // shift is how far the block travels: deleting rows 5..6 is a move of rows 7..MaxRow to dest
    // 5, shift -2.
    const int shift = dest - first;
    const auto inMoved = [&](int v) { return v >= first && v <= last; };
    bool touched = false;
    // An edge inside the moved block travels with it; a start pushed above the sheet is clamped to
    // 0, one pushed past its end drops the rectangle.
    if (inMoved(from)) {
        from += shift;
        if (from < 0)
            from = 0;
        if (from > maxValue)
            return false;
        touched = true;
    }
    // An end pushed above the sheet drops the rectangle, one past its end is clamped to maxValue;
    // in the deletion above, rows 3..10 become 3..8.
    if (inMoved(to)) {
        if (to + shift < 0)
            return false;
        to = std::min(to + shift, maxValue);
        touched = true;
    }
    // A rectangle with neither edge in the block is cut back where the block lands on it.
    if (!touched) {
        // If dest falls inside it, it now ends just above dest: rows 5..6 in the deletion above
        // become 5..4.
        if (dest >= from && dest <= to) {
            if (dest == 0)
                return false;
            to = dest - 1;
        }
        const int destEnd = last + shift;
        // If the block's new last row falls inside it, it now starts just below that row.
        if (destEnd >= from && destEnd <= to) {
            if (destEnd == maxValue)
                return false;
            from = destEnd + 1;
        }
        // A rectangle lying wholly between the block's old and new start is dropped; the 5..4 left
        // above lies within 5..7 and goes.
        const int lo = std::min(dest, first), hi = std::max(dest, first);
        if (from >= lo && to <= hi)
            return false;
    }
    // Any span left reversed is dropped as well.
    return to >= from;
}

// Moves one axis of every rectangle (the fields from and to of each), drops
// the rectangles that no longer cover anything.
template <typename T>
void moveAxisInRects(QList<TRangeRect> &rects, T TRangeRect::*fromField, T TRangeRect::*toField,
                     int first, int last, int dest, int maxValue)
{
    // Backwards, so removeAt does not skip the next rectangle.
    for (qint64 i = rects.size() - 1; i >= 0; --i) {
        TRangeRect &r = rects[i];
        // The member pointers let one body serve the quint16 rows and the quint8 columns; moveSpan
        // keeps the edges of a kept rectangle within 0..maxValue, so the casts back do not wrap.
        int from = r.*fromField, to = r.*toField;
        if (!moveSpan(from, to, first, last, dest, maxValue)) {
            rects.removeAt(i);
            continue;
        }
        r.*fromField = T(from);
        r.*toField = T(to);
    }
}

}  // namespace

void MoveRowsInRects(TRangeRects &rects, int first, int last, int dest)
{
    // Friend access lets the move work on FRects directly.
    moveAxisInRects(rects.FRects, &TRangeRect::RowFrom, &TRangeRect::RowTo, first, last, dest,
                    XLSBase::MaxRow);
}

void MoveColumnsInRects(TRangeRects &rects, int first, int last, int dest)
{
    moveAxisInRects(rects.FRects, &TRangeRect::ColumnFrom, &TRangeRect::ColumnTo, first, last, dest,
                    XLSBase::MaxColumn);
}

}  // namespace XLSRects
