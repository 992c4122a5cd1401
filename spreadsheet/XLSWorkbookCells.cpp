// Cells: values, extra data, inherited formats, and block moves.

#include "XLSWorkbook.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace XLSWorkbook {

using XLSBase::EXLSError;

namespace {

const QByteArray PartFormula("F");
const QByteArray PartHyperlink("H");
const QByteArray PartHyperlinkType("L");
const QByteArray PartRich("R");

bool isString(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QString || t == QMetaType::QByteArray;
}

}  // namespace

TValueKind ValueKind(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return TValueKind::Empty;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return TValueKind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return TValueKind::Date;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return TValueKind::String;
    case QMetaType::Bool:
        return TValueKind::Boolean;
    default:
        return TValueKind::Unsupported;
    }
}

// -------------------------------------------------------------------- TCell

TCell::TCell(TCells *AOwner, quint16 ARow, quint16 ACol, PCommonWorkbookCellData ACommonCellData)
    : TCustomXLSItem(AOwner, ACommonCellData)
{
    FData.Row = ARow;
    FData.Col = ACol;
    if (ACommonCellData && ACommonCellData->ProcessingState != XLSBase::psReading)
        InheritRowColumnFormat();
}

void TCell::InheritRowColumnFormat()
{
    auto cells = static_cast<TCells *>(FOwner);
    if (!cells || !cells->Owner())
        return;
    TSheet *sheet = cells->Owner();
    const int defaultXF = int(FCommonCellData->XFTable->DefaultIndex());
    const TRow *row = sheet->Rows()->FindRow(FData.Row);
    const TColumn *col = sheet->Columns()->FindColumn(FData.Col);
    const int rowXF = row ? row->XFTableIndex() : defaultXF;
    const int colXF = col ? col->XFTableIndex() : defaultXF;
    if (rowXF == defaultXF) {
        FXFTableIndex = colXF;
        return;
    }
    if (colXF == defaultXF) {
        FXFTableIndex = rowXF;
        return;
    }
    // Both formatted: the row's values win where it differs from the
    // default, the column's fill the rest.
    const bool prevent = cells->PreventStoreItems();
    cells->SetPreventStoreItems(true);
    auto pick = [](auto r, auto c, auto def) { return r != def ? r : c; };
    for (TCellBorderIndex e : {XLSFormat::xlBorderLeft, XLSFormat::xlBorderRight,
                               XLSFormat::xlBorderTop, XLSFormat::xlBorderBottom}) {
        SetBorderColorIndex(e, pick(row->GetBorderColorIndex(e), col->GetBorderColorIndex(e),
                                    XLSFormat::xlColorBackground));
        SetBorderStyle(e, pick(row->GetBorderStyle(e), col->GetBorderStyle(e), XLSFormat::bsNone));
    }
    SetFillPatternBGColorIndex(pick(row->FillPatternBGColorIndex(), col->FillPatternBGColorIndex(),
                                    XLSFormat::xlColorBackground));
    SetFillPatternFGColorIndex(pick(row->FillPatternFGColorIndex(), col->FillPatternFGColorIndex(),
                                    XLSFormat::xlColorAutomatic));
    SetFillPattern(pick(row->FillPattern(), col->FillPattern(), XLSFormat::xlPatternNone));
    SetFormatStringIndex(pick(row->FormatStringIndex(), col->FormatStringIndex(), 0));
    SetHAlign(pick(row->HAlign(), col->HAlign(), XLSFormat::xlHAlignGeneral));
    SetVAlign(pick(row->VAlign(), col->VAlign(), TCellVAlignment(0)));
    SetRotation(pick(row->Rotation(), col->Rotation(), quint8(0)));
    SetIndent(pick(row->Indent(), col->Indent(), quint8(0)));
    SetFontUnderlineStyle(pick(row->FontUnderlineStyle(), col->FontUnderlineStyle(),
                               XLSFormat::xlFontUnderlineNone));
    SetFontSSStyle(pick(row->FontSSStyle(), col->FontSSStyle(), XLSFormat::xlFontSSNone));
    SetWrap(row->Wrap() || col->Wrap());
    SetFontBold(row->FontBold() || col->FontBold());
    SetFontItalic(row->FontItalic() || col->FontItalic());
    SetFontUnderline(row->FontUnderline() || col->FontUnderline());
    SetFontStrikeOut(row->FontStrikeOut() || col->FontStrikeOut());
    SetFontName(pick(row->FontName(), col->FontName(), QStringLiteral("Arial")));
    SetFontColorIndex(pick(row->FontColorIndex(), col->FontColorIndex(), XLSFormat::xlColorAutomatic));
    SetFontHeight(pick(row->FontHeight(), col->FontHeight(), quint16(10)));
    cells->SetPreventStoreItems(prevent);
}

void TCell::SetValue(const QVariant &V)
{
    const TValueKind kind = ValueKind(V);
    if (kind == TValueKind::Unsupported || kind == TValueKind::Empty)
        throw EXLSError(XLSBase::EXLS_BADCELLVALUE);
    if (isString(V)) {
        const qint64 length = V.typeId() == QMetaType::QString ? V.toString().size()
                                                                : V.toByteArray().size();
        if (length > 65535)
            throw EXLSError(XLSBase::EXLS_BADCELLVALUE);
    }
    if (kind == TValueKind::Date) {
        // The format counts days from 1900-01-01 up to 9999-12-31.
        const QDate date = V.typeId() == QMetaType::QDate ? V.toDate() : V.toDateTime().date();
        if (!date.isValid() || (V.typeId() == QMetaType::QDateTime && !V.toDateTime().isValid()) ||
            date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
            throw EXLSError::CreateFmt(XLSBase::EXLS_BADDATE,
                                       date.isValid() ? date.toString(Qt::ISODate)
                                                      : QStringLiteral("invalid date"));
    }
    if (kind == TValueKind::Date && ValueKind(FData.Value) != TValueKind::Date &&
        FormatStringIndex() == 0)
        SetFormatStringIndex(13);
    if (FData.Value.typeId() != V.typeId() || FData.Value != V)
        FData.Value = V;
    Notify();
}

void TCell::SetPart(const QByteArray &key, const QByteArray &value)
{
    XLSBase::SetCellDataPart(FData.StringData, key, value);
}

QString TCell::Formula() const
{
    if (FData.StringData.isEmpty())
        return QString();
    return XLSBase::BytesToWide(XLSBase::GetCellDataPart(FData.StringData, PartFormula));
}

void TCell::SetFormula(const QString &value)
{
    if (value == Formula())
        return;
    SetPart(PartFormula, XLSBase::WideToBytes(value));
    Notify();
}

QByteArray TCell::RichFormat() const
{
    if (FData.StringData.isEmpty())
        return QByteArray();
    return XLSBase::GetCellDataPart(FData.StringData, PartRich);
}

void TCell::SetRichFormat(const QByteArray &value)
{
    if (value == RichFormat())
        return;
    SetPart(PartRich, value);
    Notify();
}

QString TCell::Hyperlink() const
{
    if (FData.StringData.isEmpty())
        return QString();
    return XLSBase::BytesToWide(XLSBase::GetCellDataPart(FData.StringData, PartHyperlink));
}

void TCell::SetHyperlink(const QString &value)
{
    if (value.size() > XLSHyperlink::MaxHyperlinkLength())
        throw EXLSError::CreateFmt(XLSBase::EXLS_VALUETOOLONG,
                                   QStringLiteral("hyperlink of %1 characters (at most %2)")
                                       .arg(value.size())
                                       .arg(XLSHyperlink::MaxHyperlinkLength()));
    const QByteArray bytes = XLSBase::WideToBytes(value);
    if (bytes == XLSBase::GetCellDataPart(FData.StringData, PartHyperlink))
        return;
    SetPart(PartHyperlink, bytes);
    SetFontColorIndex(5);
    SetFontUnderline(true);
    if (!FData.Value.isValid() && !value.isEmpty())
        FData.Value = value;
    Notify();
}

TCellHyperlinkType TCell::HyperlinkType() const
{
    const QByteArray part = XLSBase::GetCellDataPart(FData.StringData, PartHyperlinkType);
    const int v = part.isEmpty() ? 0 : quint8(part[0]);
    return v <= XLSHyperlink::hltCurrentWorkbook ? TCellHyperlinkType(v) : XLSHyperlink::hltAuto;
}

void TCell::SetHyperlinkType(TCellHyperlinkType value)
{
    SetPart(PartHyperlinkType, QByteArray(1, char(value)));
}

QString TCell::ValueAsString() const
{
    if (!FCommonCellData)
        return QString();
    const XLSFormatStr::TNumberFormat fmt =
        FCommonCellData->FormatStringsTable->GetFormat(FormatStringIndex());
    const bool useText = FCommonCellData->ProcessingState == XLSBase::psDataFromFile ||
                         XLSFormatStr::IsCustomFormatNumber(fmt.ifmt);
    const XLSSettings::TWorkbookSettings &settings = *FCommonCellData->Settings;
    return XLSFormatStr::FormatValueAsText(FData.Value, fmt.ifmt,
                                           useText ? fmt.FormatString : QString(),
                                           settings.Format, settings.CodePage);
}

void TCell::Assign(const TCell &source)
{
    FData.Value = source.FData.Value;
    FData.StringData = source.FData.StringData;
    FXFTableIndex = source.FXFTableIndex;
    if (source.Stored())
        Notify();
}

void TCell::Clear()
{
    if (FStored && FOwner)
        static_cast<TCells *>(FOwner)->DeleteCell(this);
}

// ------------------------------------------------------------------- TCells

QByteArray TCells::CellKey(quint16 ARow, quint16 ACol)
{
    QByteArray key(4, '\0');
    key[0] = char(ARow & 0xFF);
    key[1] = char(ARow >> 8);
    key[2] = char(ACol & 0xFF);
    key[3] = char(ACol >> 8);
    return key;
}

void TCells::GetItemKey(const TCustomXLSItem *item, QByteArray &key) const
{
    auto cell = static_cast<const TCell *>(item);
    key = CellKey(cell->Row(), cell->Col());
}

quint32 TCells::KeyOf(const TCustomXLSItem *item) const
{
    auto cell = static_cast<const TCell *>(item);
    return Key(cell->Row(), cell->Col());
}

void TCells::DeleteCell(TCell *ACell)
{
    if (ACell && ACell->FStored && ACell->FOwner == this)
        Remove(ACell);
}

TCellRef TCells::GetCell(int ARow, int ACol)
{
    XLSBase::RequireRow(ARow);
    XLSBase::RequireColumn(ACol);
    return ItemCast<TCell>(Fetch(Key(quint16(ARow), quint16(ACol)), [&] {
        return TCustomXLSItemRef(new TCell(this, quint16(ARow), quint16(ACol), FCommonWorkbookCellData));
    }));
}

TCell *TCells::FindCell(int ARow, int ACol) const
{
    XLSBase::RequireRow(ARow);
    XLSBase::RequireColumn(ACol);
    return static_cast<TCell *>(Find(Key(quint16(ARow), quint16(ACol))));
}

TCustomXLSItem *TCells::Find(quint32 key) const
{
    const quint32 row = key >> 8;
    if (row >= FRowIndex.size())
        return nullptr;
    const TRowCells &cells = FRowIndex[row];
    const quint8 col = quint8(key & 0xFF);
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const auto &e, quint8 c) { return e.first < c; });
    return it != cells.end() && it->first == col ? it->second : nullptr;
}

void TCells::IndexPut(quint32 key, TCustomXLSItem *item)
{
    const quint32 row = key >> 8;
    if (row >= FRowIndex.size())
        FRowIndex.resize(size_t(row) + 1);
    TRowCells &cells = FRowIndex[row];
    if (cells.capacity() == 0)
        cells.reserve(16);
    const quint8 col = quint8(key & 0xFF);
    auto cell = static_cast<TCell *>(item);
    if (cells.empty() || cells.back().first < col) {  // filling left to right
        cells.emplace_back(col, cell);
        return;
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const auto &e, quint8 c) { return e.first < c; });
    if (it != cells.end() && it->first == col)
        it->second = cell;
    else
        cells.insert(it, {col, cell});
}

void TCells::IndexErase(quint32 key, const TCustomXLSItem *item)
{
    const quint32 row = key >> 8;
    if (row >= FRowIndex.size())
        return;
    TRowCells &cells = FRowIndex[row];
    const quint8 col = quint8(key & 0xFF);
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const auto &e, quint8 c) { return e.first < c; });
    if (it != cells.end() && it->first == col && it->second == item)
        cells.erase(it);
}

void TCells::ForEachInRow(quint16 ARow, const std::function<void(TCell *)> &fn) const
{
    if (ARow >= FRowIndex.size())
        return;
    const TRowCells cells = FRowIndex[ARow];  // a copy: fn may change the row
    for (const auto &e : cells)
        fn(e.second);
}

void TCells::ForEachInColumn(quint16 ACol, const std::function<void(TCell *)> &fn) const
{
    std::vector<TCell *> hits;
    for (size_t r = 0; r < FRowIndex.size(); ++r)
        if (TCell *cell = FindCell(quint16(r), ACol))
            hits.push_back(cell);
    for (TCell *cell : hits)
        fn(cell);
}

void TCells::ClearCellsRange(quint16 ATopRow, quint16 ABottomRow, quint16 ALeftColumn,
                             quint16 ARightColumn)
{
    RemoveIf([=](TCustomXLSItem *item) {
        auto c = static_cast<TCell *>(item);
        return c->Row() >= ATopRow && c->Row() <= ABottomRow && c->Col() >= ALeftColumn &&
               c->Col() <= ARightColumn;
    });
}

void TCells::ChangeCellPosition(TCell *cell, int row, int col)
{
    const quint32 oldKey = KeyOf(cell);
    cell->FData.Row = quint16(row);
    cell->FData.Col = quint16(col);
    Rekey(cell, oldKey);
}

void TCells::ShiftCells(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                        int ADestTopRow, int ADestLeftColumn, bool AMove)
{
    if (ABottomRow < ATopRow || ARightColumn < ALeftColumn ||
        (ADestTopRow == ATopRow && ADestLeftColumn == ALeftColumn))
        return;
    const int dr = ADestTopRow - ATopRow;
    const int dc = ADestLeftColumn - ALeftColumn;
    auto inSource = [=](const TCell *c) {
        return c->Row() >= ATopRow && c->Row() <= ABottomRow && c->Col() >= ALeftColumn &&
               c->Col() <= ARightColumn;
    };
    auto onSheet = [](int r, int c) { return XLSBase::IsValidRow(r) && XLSBase::IsValidColumn(c); };

    auto sourceCells = [&] {
        std::vector<TCell *> cells;
        for (qint64 i = 0; i < Count(); ++i)
            if (inSource(Item(i)))
                cells.push_back(Item(i));
        return cells;
    };

    if (AMove) {
        // The block replaces what lies under its destination; cells leaving
        // the sheet are dropped.
        RemoveIf([&](TCustomXLSItem *item) {
            auto c = static_cast<TCell *>(item);
            if (inSource(c))
                return !onSheet(c->Row() + dr, c->Col() + dc);
            return c->Row() >= ATopRow + dr && c->Row() <= ABottomRow + dr &&
                   c->Col() >= ALeftColumn + dc && c->Col() <= ARightColumn + dc;
        });
        // Detach every moved cell from its old key first, so that chains of
        // cells moving onto each other's places re-key cleanly.
        const std::vector<TCell *> moving = sourceCells();
        for (TCell *c : moving)
            IndexErase(KeyOf(c), c);
        for (TCell *c : moving) {
            c->FData.Row = quint16(c->Row() + dr);
            c->FData.Col = quint16(c->Col() + dc);
            const quint32 key = KeyOf(c);
            DropTmpItem(key, c);
            IndexPut(key, c);
        }
        return;
    }

    // Copy: snapshot the sources first, so that overlapping targets take
    // the source content as it was.
    struct Snapshot {
        int row, col;
        QVariant value;
        QByteArray data;
        int xf;
    };
    const std::vector<TCell *> source = sourceCells();
    std::vector<Snapshot> snaps;
    snaps.reserve(source.size());
    for (TCell *c : source)
        snaps.push_back({c->Row() + dr, c->Col() + dc, c->FData.Value, c->FData.StringData,
                         c->FXFTableIndex});
    for (const Snapshot &s : snaps) {
        if (!onSheet(s.row, s.col))
            continue;
        TCellRef target = GetCell(quint16(s.row), quint16(s.col));
        target->FData.Value = s.value;
        target->FData.StringData = s.data;
        target->FXFTableIndex = s.xf;
        StoreItem(target.get());
    }
}

void TCells::ShiftBlock(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                        int ADestTopRow, int ADestLeftColumn, bool AMove)
{
    TRanges *ranges = FOwner ? FOwner->Ranges() : nullptr;
    if (!ranges) {
        ShiftCells(ATopRow, ABottomRow, ALeftColumn, ARightColumn, ADestTopRow, ADestLeftColumn,
                   AMove);
        return;
    }
    const bool shifts = ABottomRow >= ATopRow && ARightColumn >= ALeftColumn &&
                        (ADestTopRow != ATopRow || ADestLeftColumn != ALeftColumn);
    ranges->ShiftWithMergedFlagsLifted([&](const std::vector<TRange *> &merged) {
        ShiftCells(ATopRow, ABottomRow, ALeftColumn, ARightColumn, ADestTopRow, ADestLeftColumn,
                   AMove);
        if (!shifts)
            return;
        // Merged areas the block lands on give way, as the cells there do;
        // kept, they would overlap the areas the block brings along.
        const int destBottom = ADestTopRow + ABottomRow - ATopRow;
        const int destRight = ADestLeftColumn + ARightColumn - ALeftColumn;
        for (TRange *range : merged) {
            for (qint64 k = range->RectsCount() - 1; k >= 0; --k) {
                const TRangeRect r = range->GetRect(k);
                const bool inSource = r.RowFrom >= ATopRow && r.RowTo <= ABottomRow &&
                                      r.ColumnFrom >= ALeftColumn && r.ColumnTo <= ARightColumn;
                const bool underDest = r.RowFrom <= destBottom && r.RowTo >= ADestTopRow &&
                                       r.ColumnFrom <= destRight && r.ColumnTo >= ADestLeftColumn;
                if (!inSource && underDest)
                    range->DeleteRect(k);
            }
            range->InternalShift(ATopRow, ABottomRow, ALeftColumn, ARightColumn, ADestTopRow,
                                 ADestLeftColumn, AMove);
        }
    });
}

void TCells::MoveCellsRange(quint16 ATopRow, quint16 ABottomRow, quint16 ALeftColumn,
                            quint16 ARightColumn, quint16 ADestTopRow, quint16 ADestLeftColumn)
{
    ShiftBlock(ATopRow, ABottomRow, ALeftColumn, ARightColumn, ADestTopRow, ADestLeftColumn, true);
}

void TCells::CopyCellsRange(quint16 ATopRow, quint16 ABottomRow, quint16 ALeftColumn,
                            quint16 ARightColumn, quint16 ADestTopRow, quint16 ADestLeftColumn)
{
    ShiftBlock(ATopRow, ABottomRow, ALeftColumn, ARightColumn, ADestTopRow, ADestLeftColumn, false);
}

}  // namespace XLSWorkbook
