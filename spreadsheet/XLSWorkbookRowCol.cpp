// Rows and columns: sizes, outline levels, hidden flags, formats handed on
// to their cells, and clearing, deleting, inserting, moving and copying.

#include "XLSWorkbook.h"

#include "XLSRichString.h"

#include <algorithm>
#include <cmath>

namespace XLSWorkbook {

// ------------------------------------------------------------ TCustomRowCol

TCustomRowCol::TCustomRowCol(TCustomRowCols *AOwner, quint16 AIndex,
                             PCommonWorkbookCellData ACommonCellData)
    : TCustomXLSItem(AOwner, ACommonCellData), FIndex(AIndex)
{
}

// Reaches the sheet's cell store through the owning list and that list's sheet. It yields null
// when the item has no list or the list has no sheet, and the ForEachCell overrides then visit
// nothing.
TCells *TCustomRowCol::SheetCells() const
{
    auto list = static_cast<TCustomRowCols *>(FOwner);
    return list && list->Owner() ? list->Owner()->Cells() : nullptr;
}

// Takes the size in both units at once and does not check them against each other: the width and
// height setters derive the second unit and skip this call when the value is unchanged. It also
// marks the size as set by hand, a mark that TRow::AutoFit clears again.
void TCustomRowCol::SetSize(double size, int sizePx)
{
    FSize = size;
    FSizePx = sizePx;
    FChanged = true;
    FSizeChanged = true;
    Notify();
}

// Returns early when the flag already has this value, except when hiding an item that is not yet
// marked changed. That call goes on, so a hidden item always ends up marked changed. Showing an
// item that is already shown returns at once and does not notify.
void TCustomRowCol::SetHidden(bool value)
{
    if (value == FHidden && (!value || FChanged))
        return;
    FHidden = value;
    FChanged = true;
    Notify();
}

void TCustomRowCol::IncOutlineLevel()
{
    // Levels stop at 7: a call at level 7 returns without a change or a notification, so 0..7 is
    // the range kept.
    if (FOutlineLevel > 6)
        return;
    ++FOutlineLevel;
    FChanged = true;
    Notify();
}

void TCustomRowCol::DecOutlineLevel()
{
    // Zero is the floor; a call at zero changes nothing and does not notify.
    if (FOutlineLevel == 0)
        return;
    --FOutlineLevel;
    FChanged = true;
    Notify();
}

// Resets the size, the hidden flag and the format, but leaves the outline level, the index and
// FChanged as they are. ClearIndexes uses it so that a cleared item stays in its list. Without
// shared cell data, the format index is kept.
void TCustomRowCol::SetDefaults()
{
    InitSize();
    FHidden = false;
    if (FCommonCellData)
        FXFTableIndex = int(FCommonCellData->XFTable->DefaultIndex());
}

// Copies every setting except the index and the owner, so an item placed at another index keeps
// its own index. ShiftItems relies on this when it carries settings from one position to another.
void TCustomRowCol::Assign(const TCustomRowCol &source)
{
    FSize = source.FSize;
    FSizePx = source.FSizePx;
    FHidden = source.FHidden;
    FOutlineLevel = source.FOutlineLevel;
    FChanged = source.FChanged;
    FSizeChanged = source.FSizeChanged;
    FXFTableIndex = source.FXFTableIndex;
    Notify();
}

// Each format setter changes the row or column itself, then every stored
// cell in it.
#define XLS_ROWCOL_SETTER(Method, Type)                                                          \
    void TCustomRowCol::Method(Type value)                                                       \
    {                                                                                            \
        TCustomXLSItem::Method(value);                                                           \
        ForEachCell([&](TCell *c) { c->Method(value); });                                        \
    }
// Same as the setter above, but the border edge is passed along with the value to the item and to
// each cell.
#define XLS_ROWCOL_EDGE_SETTER(Method, Type)                                                     \
    void TCustomRowCol::Method(TCellBorderIndex edge, Type value)                                \
    {                                                                                            \
        TCustomXLSItem::Method(edge, value);                                                     \
        ForEachCell([&](TCell *c) { c->Method(edge, value); });                                  \
    }

// Each expansion defines one setter: the value goes first to the row or column, then to every cell
// that ForEachCell reaches.
XLS_ROWCOL_SETTER(SetFillPatternBGColorIndex, TXLColorIndex)
XLS_ROWCOL_SETTER(SetFillPatternFGColorIndex, TXLColorIndex)
XLS_ROWCOL_SETTER(SetFillPatternBGColorRGB, qint32)
XLS_ROWCOL_SETTER(SetFillPatternFGColorRGB, qint32)
XLS_ROWCOL_SETTER(SetFillPattern, TXLPattern)
XLS_ROWCOL_SETTER(SetHAlign, TCellHAlignment)
XLS_ROWCOL_SETTER(SetVAlign, TCellVAlignment)
XLS_ROWCOL_SETTER(SetWrap, bool)
XLS_ROWCOL_SETTER(SetRotation, quint8)
XLS_ROWCOL_SETTER(SetIndent, quint8)
XLS_ROWCOL_EDGE_SETTER(SetBorderColorIndex, TXLColorIndex)
XLS_ROWCOL_EDGE_SETTER(SetBorderColorRGB, qint32)
XLS_ROWCOL_EDGE_SETTER(SetBorderStyle, TXLBorderStyle)
XLS_ROWCOL_SETTER(SetFormatStringIndex, int)
XLS_ROWCOL_SETTER(SetFontBold, bool)
XLS_ROWCOL_SETTER(SetFontItalic, bool)
XLS_ROWCOL_SETTER(SetFontUnderline, bool)
XLS_ROWCOL_SETTER(SetFontStrikeOut, bool)
XLS_ROWCOL_SETTER(SetFontUnderlineStyle, TXLFontUnderlineStyle)
XLS_ROWCOL_SETTER(SetFontSSStyle, TXLFontSSStyle)
XLS_ROWCOL_SETTER(SetFontName, const QString &)
XLS_ROWCOL_SETTER(SetFontColorIndex, TXLColorIndex)
XLS_ROWCOL_SETTER(SetFontColorRGB, qint32)
XLS_ROWCOL_SETTER(SetFontHeight, quint16)
#undef XLS_ROWCOL_SETTER
#undef XLS_ROWCOL_EDGE_SETTER

// ------------------------------------------------------------ TColumn, TRow

TColumn::TColumn(TCustomRowCols *AOwner, quint16 AIndex, PCommonWorkbookCellData ACommonCellData)
    : TCustomRowCol(AOwner, AIndex, ACommonCellData)
{
    // A new column starts at the default pixel width, with its width unit derived from that.
    InitSize();
}

void TColumn::InitSize()
{
    // Pixels are the source and the width is derived from them, so the two units agree from the
    // start.
    FSizePx = XLSFormat::DefaultColumnWidthPx;
    FSize = XLSFormat::PixelsToColumnWidth(FSizePx);
}

void TColumn::SetWidthPx(int value)
{
    // The comparison is in pixels; an unchanged pixel width writes nothing and does not notify.
    if (value != FSizePx)
        SetSize(XLSFormat::PixelsToColumnWidth(value), value);
}

void TColumn::SetWidth(double value)
{
    // The pixel count is rounded to the nearest whole pixel; a conversion giving 63.6 stores 64.
    if (value != FSize)
        SetSize(value, int(std::lround(XLSFormat::ColumnWidthToPixels(value))));
}

void TColumn::ForEachCell(const std::function<void(TCell *)> &fn) const
{
    // A column whose list has no sheet has no cells to visit.
    if (TCells *cells = SheetCells())
        cells->ForEachInColumn(FIndex, fn);
}

void TColumn::Clear()
{
    // Goes through the list so that the column's cells are cleared as well as its settings.
    if (auto list = static_cast<TColumns *>(FOwner))
        list->ClearColumns(FIndex, FIndex);
}

TRow::TRow(TCustomRowCols *AOwner, quint16 AIndex, PCommonWorkbookCellData ACommonCellData)
    : TCustomRowCol(AOwner, AIndex, ACommonCellData)
{
    // A new row starts at the default pixel height, with its height unit derived from that.
    InitSize();
}

void TRow::InitSize()
{
    FSizePx = XLSFormat::DefaultRowHeightPx;
    FSize = XLSFormat::PixelsToRowHeight(FSizePx);
}

void TRow::SetHeightPx(int value)
{
    // The comparison is in pixels; an unchanged pixel height writes nothing and does not notify.
    if (value != FSizePx)
        SetSize(XLSFormat::PixelsToRowHeight(value), value);
}

void TRow::SetHeight(double value)
{
    // As for columns, the pixel height is rounded to the nearest whole pixel.
    if (value != FSize)
        SetSize(value, int(std::lround(XLSFormat::RowHeightToPixels(value))));
}

// Only drops the set-by-hand mark; the height itself stays. TXLSWriter::WriteColumnsAndRows writes
// a different flag word for the row once the mark is gone.
void TRow::AutoFit()
{
    FSizeChanged = false;
}

void TRow::ForEachCell(const std::function<void(TCell *)> &fn) const
{
    if (TCells *cells = SheetCells())
        cells->ForEachInRow(FIndex, fn);
}

// Goes through the list so that the row's cells are cleared as well as its settings.
void TRow::Clear()
{
    if (auto list = static_cast<TRows *>(FOwner))
        list->ClearRows(FIndex, FIndex);
}

// ----------------------------------------------------------- TCustomRowCols

QByteArray TCustomRowCols::ItemKey(quint16 AIndex)
{
    // Two bytes, low byte first: index 0x0102 gives the bytes 0x02, 0x01.
    QByteArray key(2, '\0');
    key[0] = char(AIndex & 0xFF);
    key[1] = char(AIndex >> 8);
    return key;
}

void TCustomRowCols::GetItemKey(const TCustomXLSItem *item, QByteArray &key) const
{
    // The byte key and the numeric key of KeyOf are both taken from the item's index alone.
    key = ItemKey(static_cast<const TCustomRowCol *>(item)->Index());
}

quint32 TCustomRowCols::KeyOf(const TCustomXLSItem *item) const
{
    return static_cast<const TCustomRowCol *>(item)->Index();
}

TCustomXLSItemRef TCustomRowCols::GetItem(quint16 AIndex)
{
    // The factory handed to Fetch makes the item for this index with NewItem, so the concrete type
    // comes from the list.
    return Fetch(AIndex, [&] { return NewItem(AIndex); });
}

quint8 TCustomRowCols::MaxOutlineLevel() const
{
    // Scans the stored items only; a list with no stored items gives 0.
    quint8 level = 0;
    for (qint64 i = 0; i < Count(); ++i)
        level = std::max(level, Item(i)->OutlineLevel());
    return level;
}

bool TCustomRowCols::IsRows() const
{
    // Rows are told from columns by the last index alone: the list whose last index is the sheet's
    // last row counts as the rows.
    return LastIndex() == XLSBase::MaxRow;
}

void TCustomRowCols::RequireIndex(qint64 index, const char *what) const
{
    // Checks the index against the row range or the column range, chosen by IsRows.
    if (IsRows())
        XLSBase::RequireRow(index, what);
    else
        XLSBase::RequireColumn(index, what);
}

TCustomRowCol *TCustomRowCols::FindItem(int AIndex) const
{
    // The index is checked before the lookup, so a bad index raises RequireIndex's error. A valid
    // index with no stored item gives null.
    RequireIndex(AIndex, IsRows() ? "row" : "column");
    return static_cast<TCustomRowCol *>(Find(quint32(AIndex)));
}

void TCustomRowCols::ClearIndexes(int AFirst, int ALast)
{
    // A reversed span changes nothing, neither items nor cells.
    if (ALast < AFirst)
        return;
    for (qint64 i = 0; i < Count(); ++i) {
        TCustomRowCol *item = Item(i);
        // Items in the span are reset in place, not removed from the list.
        if (item->Index() >= AFirst && item->Index() <= ALast)
            item->SetDefaults();
    }
    TSheet *sheet = Owner();
    if (!sheet)
        return;
    // Rows are cleared across every column, and columns down every row.
    if (IsRows())
        sheet->Cells()->ClearCellsRange(AFirst, ALast, 0, XLSBase::MaxColumn);
    else
        sheet->Cells()->ClearCellsRange(0, XLSBase::MaxRow, AFirst, ALast);
}

void TCustomRowCols::DeleteIndexes(int AFirst, int ALast)
{
    // A reversed span is ignored before anything is cleared.
    if (ALast < AFirst)
        return;
    // The deleted span is cleared first, then the items after it move down over it. For example,
    // deleting 3..5 with a last index of 255 moves 6..255 to 3..252 and leaves no items at
    // 253..255.
    ClearIndexes(AFirst, ALast);
    // When the span reaches the last index there is nothing after it to move.
    if (ALast < LastIndex())
        ShiftItems(ALast + 1, LastIndex(), AFirst, true);
}

void TCustomRowCols::InsertIndexes(int AAfter, int ACount)
{
    // A count of zero or less, or an insert after the last index, does nothing.
    if (ACount <= 0 || AAfter >= LastIndex())
        return;
    // For example, inserting 2 after 4 moves 5..last to 7..last. ShiftItems drops the two items
    // whose targets would pass the last index, and leaves 5..6 empty.
    ShiftItems(AAfter + 1, LastIndex(), AAfter + ACount + 1, true);
}

void TCustomRowCols::ShiftCellsAndRanges(int AFirst, int ALast, int ADest, bool AMove)
{
    TSheet *sheet = Owner();
    if (!sheet)
        return;
    // Decided once, outside the callback, so that every shift inside it goes the same way.
    const bool rows = IsRows();
    TRanges *ranges = sheet->Ranges();
    // The cell and range work runs inside ShiftWithMergedFlagsLifted, which hands the callback the
    // merged ranges.
    ranges->ShiftWithMergedFlagsLifted([&](const std::vector<TRange *> &merged) {
        if (rows)
            sheet->Cells()->ShiftCells(AFirst, ALast, 0, XLSBase::MaxColumn, ADest, 0, AMove);
        else
            sheet->Cells()->ShiftCells(0, XLSBase::MaxRow, AFirst, ALast, 0, ADest, AMove);
        if (AMove) {
            // A move takes every range along, merged or not.
            for (int i = 0; i < ranges->RangesCount(); ++i) {
                if (rows)
                    XLSRects::MoveRowsInRects(*ranges->GetItem(i), AFirst, ALast, ADest);
                else
                    XLSRects::MoveColumnsInRects(*ranges->GetItem(i), AFirst, ALast, ADest);
            }
            return;
        }
        // A copy repeats the merged areas inside the block at the destination.
        for (TRange *range : merged) {
            if (rows)
                range->InternalShift(AFirst, ALast, 0, XLSBase::MaxColumn, ADest, 0, false);
            else
                range->InternalShift(0, XLSBase::MaxRow, AFirst, ALast, 0, ADest, false);
        }
    });
}

void TCustomRowCols::ShiftItems(int AFirst, int ALast, int ADest, bool AMove)
{
    // A reversed span, or a block moved onto itself, is left alone.
    if (ALast < AFirst || ADest == AFirst)
        return;
    // The offset from source to destination: moving 3..5 to 10 gives a delta of 7 and a
    // destination span of 10..12.
    const int delta = ADest - AFirst;
    const int destLast = ALast + delta;

    // Snapshot the sources first, so that overlapping blocks take the
    // content as it was.
    std::vector<std::pair<int, TCustomXLSItemRef>> moved;
    for (qint64 i = 0; i < Count(); ++i) {
        TCustomRowCol *item = Item(i);
        if (item->Index() < AFirst || item->Index() > ALast)
            continue;
        const int target = item->Index() + delta;
        // A source whose target would pass the last index is not copied. In a move it is still
        // removed below, so its settings are lost.
        if (target > LastIndex())
            continue;
        TCustomXLSItemRef copy = NewItem(quint16(target));
        auto c = static_cast<TCustomRowCol *>(copy.get());
        c->FOwner = nullptr;  // a plain holder until placed
        c->Assign(*item);
        moved.emplace_back(target, copy);
    }
    // A move empties both the source span and the destination span before placing anything. A copy
    // keeps the sources and overwrites the targets through GetItem; a stored destination item with
    // no stored source keeps its settings.
    if (AMove) {
        RemoveIf([&](TCustomXLSItem *it) {
            const int idx = static_cast<TCustomRowCol *>(it)->Index();
            return (idx >= AFirst && idx <= ALast) || (idx >= ADest && idx <= destLast);
        });
    }
    // Placing happens after the removal, so an overlapping move such as 3..5 to 4..6 puts its
    // snapshots into empty slots rather than onto sources not yet moved.
    for (auto &[target, holder] : moved) {
        auto item = ItemCast<TCustomRowCol>(GetItem(quint16(target)));
        item->Assign(*static_cast<TCustomRowCol *>(holder.get()));
    }
    // The cells and ranges follow with the same span, destination and mode as the items.
    ShiftCellsAndRanges(AFirst, ALast, ADest, AMove);
}

// ---------------------------------------------------------------- TColumns

TCustomXLSItemRef TColumns::NewItem(quint16 AIndex)
{
    return TCustomXLSItemRef(new TColumn(this, AIndex, FCommonWorkbookCellData));
}

TColumnRef TColumns::GetColumn(int Index)
{
    // Checks the index, then fetches or makes the column; FindColumn, by contrast, never makes
    // one.
    XLSBase::RequireColumn(Index);
    return ItemCast<TColumn>(GetItem(quint16(Index)));
}

TColumn *TColumns::FindColumn(int Index) const
{
    return static_cast<TColumn *>(FindItem(Index));
}

int TColumns::VisibleWidthPx(int Index) const
{
    // An out-of-range index gives the default width instead of the range check's error, as does a
    // column with no stored item.
    const TColumn *c = XLSBase::IsValidColumn(Index) ? FindColumn(Index) : nullptr;
    return c ? c->VisibleWidthPx() : XLSFormat::DefaultColumnWidthPx;
}

void TColumns::ClearColumns(int ALeftColumn, int ARightColumn)
{
    // Both ends are checked on their own; a reversed pair passes the checks and then does nothing
    // in ClearIndexes.
    RequireIndex(ALeftColumn, "left column");
    RequireIndex(ARightColumn, "right column");
    ClearIndexes(ALeftColumn, ARightColumn);
}

void TColumns::DeleteColumns(int ALeftColumn, int ARightColumn)
{
    RequireIndex(ALeftColumn, "left column");
    RequireIndex(ARightColumn, "right column");
    DeleteIndexes(ALeftColumn, ARightColumn);
}

void TColumns::InsertColumns(int AColumnAfter, int ColumnCountToInsert)
{
    RequireIndex(AColumnAfter, "column after");
    // A count of zero or less passes the check and is ignored by InsertIndexes.
    InsertIndexes(AColumnAfter, ColumnCountToInsert);
}

void TColumns::CopyColumns(int ALeftColumn, int ARightColumn, int ADestLeftColumn)
{
    RequireIndex(ALeftColumn, "left column");
    RequireIndex(ARightColumn, "right column");
    RequireIndex(ADestLeftColumn, "destination column");
    // A copy keeps the source columns; MoveColumns below removes them.
    ShiftItems(ALeftColumn, ARightColumn, ADestLeftColumn, false);
}

void TColumns::MoveColumns(int ALeftColumn, int ARightColumn, int ADestLeftColumn)
{
    RequireIndex(ALeftColumn, "left column");
    RequireIndex(ARightColumn, "right column");
    RequireIndex(ADestLeftColumn, "destination column");
    ShiftItems(ALeftColumn, ARightColumn, ADestLeftColumn, true);
}

void TColumns::AutoFit(int ALeftColumn, int ARightColumn, int ATopRow, int ABottomRow,
                       quint16 AMaxWidthPx)
{
    RequireIndex(ALeftColumn, "left column");
    RequireIndex(ARightColumn, "right column");
    XLSBase::RequireRow(ATopRow, "top row");
    XLSBase::RequireRow(ABottomRow, "bottom row");
    TSheet *sheet = Owner();
    if (!sheet || !FCommonWorkbookCellData)
        return;
    // Both arrays cover every column of the sheet, whatever the range. current holds the widths
    // before fitting, and best holds the widest text found, 0 where none was found.
    int current[XLSBase::MaxColumn + 1];
    int best[XLSBase::MaxColumn + 1] = {};
    for (int c = 0; c <= XLSBase::MaxColumn; ++c) {
        const TColumn *col = FindColumn(quint16(c));
        current[c] = col ? col->WidthPx() : XLSFormat::DefaultColumnWidthPx;
    }
    TCells *cells = sheet->Cells();
    // Cells outside the rectangle and merged cells do not count towards a width.
    cells->ForEachStoredCell([&](const TCell &stored) {
        const TCell *cell = &stored;
        if (cell->Col() < ALeftColumn || cell->Col() > ARightColumn || cell->Row() < ATopRow ||
            cell->Row() > ABottomRow || cell->Merged())
            return;
        int width = XLSRichString::MeasureRichText(cell->ValueAsString(), cell->Rotation(),
                                                   cell->RichFormat(),
                                                   *FCommonWorkbookCellData->FontTable,
                                                   cell->FontTableIndex(),
                                                   *FCommonWorkbookCellData->Settings);
        // A wrapping cell whose text is wider than its column does not widen it, since the text
        // can break into lines. A narrower wrapping text still counts.
        if (cell->Wrap() && width > current[cell->Col()])
            width = 0;
        if (width > 0)
            best[cell->Col()] = std::max(best[cell->Col()], std::min<int>(width, AMaxWidthPx));
    });
    // Only columns with measured text change. Columns in the range without text keep their width,
    // and each column that does change is made as an item if it was not stored.
    for (int c = 0; c <= XLSBase::MaxColumn; ++c)
        if (best[c] > 0)
            GetColumn(quint16(c))->SetWidthPx(best[c]);
}

void TColumns::AutoFit(int ALeftColumn, int ARightColumn, quint16 AMaxWidthPx)
{
    AutoFit(ALeftColumn, ARightColumn, 0, XLSBase::MaxRow, AMaxWidthPx);
}

void TColumns::AutoFit(int ALeftColumn, int ARightColumn)
{
    // Without a cap argument, 10000 pixels serves as the cap.
    AutoFit(ALeftColumn, ARightColumn, 0, XLSBase::MaxRow, 10000);
}

void TColumns::AutoFit()
{
    AutoFit(0, XLSBase::MaxColumn, 0, XLSBase::MaxRow, 10000);
}

// ------------------------------------------------------------------- TRows

TCustomXLSItemRef TRows::NewItem(quint16 AIndex)
{
    return TCustomXLSItemRef(new TRow(this, AIndex, FCommonWorkbookCellData));
}

TRowRef TRows::GetRow(int Index)
{
    // Checks the index, then fetches or makes the row; FindRow, by contrast, never makes one.
    XLSBase::RequireRow(Index);
    return ItemCast<TRow>(GetItem(quint16(Index)));
}

TRow *TRows::FindRow(int Index) const
{
    return static_cast<TRow *>(FindItem(Index));
}

int TRows::VisibleHeightPx(int Index) const
{
    // An out-of-range index gives the default height instead of the range check's error, as does a
    // row with no stored item.
    const TRow *r = XLSBase::IsValidRow(Index) ? FindRow(Index) : nullptr;
    return r ? r->VisibleHeightPx() : XLSFormat::DefaultRowHeightPx;
}

void TRows::ClearRows(int ATopRow, int ABottomRow)
{
    RequireIndex(ATopRow, "top row");
    RequireIndex(ABottomRow, "bottom row");
    ClearIndexes(ATopRow, ABottomRow);
}

void TRows::DeleteRows(int ATopRow, int ABottomRow)
{
    RequireIndex(ATopRow, "top row");
    RequireIndex(ABottomRow, "bottom row");
    DeleteIndexes(ATopRow, ABottomRow);
}

void TRows::InsertRows(int ARowAfter, int RowCountToInsert)
{
    RequireIndex(ARowAfter, "row after");
    // A count of zero or less passes the check and is ignored by InsertIndexes.
    InsertIndexes(ARowAfter, RowCountToInsert);
}

void TRows::CopyRows(int ATopRow, int ABottomRow, int ADestTopRow)
{
    RequireIndex(ATopRow, "top row");
    RequireIndex(ABottomRow, "bottom row");
    RequireIndex(ADestTopRow, "destination row");
    // A copy keeps the source rows; MoveRows below removes them.
    ShiftItems(ATopRow, ABottomRow, ADestTopRow, false);
}

void TRows::MoveRows(int ATopRow, int ABottomRow, int ADestTopRow)
{
    RequireIndex(ATopRow, "top row");
    RequireIndex(ABottomRow, "bottom row");
    RequireIndex(ADestTopRow, "destination row");
    ShiftItems(ATopRow, ABottomRow, ADestTopRow, true);
}

}  // namespace XLSWorkbook
