// Formatted items and their hashed lists.

#include "XLSWorkbook.h"

#include <algorithm>
#include <stdexcept>

namespace XLSWorkbook {

namespace {

// Maps an edge to the XF's colour field for that side, returned by reference so callers can write
// through it. Any edge other than left, right or top falls to bottom, so callers keep xlBorderAll
// and larger values away from it.
TXLColorIndex &borderColor(TXFData &xf, TCellBorderIndex edge)
{
    switch (edge) {
    case XLSFormat::xlBorderLeft: return xf.LeftBorderColor;
    case XLSFormat::xlBorderRight: return xf.RightBorderColor;
    case XLSFormat::xlBorderTop: return xf.TopBorderColor;
    default: return xf.BottomBorderColor;
    }
}

TXLBorderStyle &borderStyle(TXFData &xf, TCellBorderIndex edge)
{
    switch (edge) {
    case XLSFormat::xlBorderLeft: return xf.LeftBorderStyle;
    case XLSFormat::xlBorderRight: return xf.RightBorderStyle;
    case XLSFormat::xlBorderTop: return xf.TopBorderStyle;
    default: return xf.BottomBorderStyle;
    }
}

// The edges an edge argument stands for: one, or all four for xlBorderAll.
std::vector<TCellBorderIndex> edgesOf(TCellBorderIndex edge)
{
    if (edge == XLSFormat::xlBorderAll)
        return {XLSFormat::xlBorderLeft, XLSFormat::xlBorderRight, XLSFormat::xlBorderTop,
                XLSFormat::xlBorderBottom};
    // Values past xlBorderAll give no edges, so the border setters still store and notify an
    // unchanged XF.
    if (edge > XLSFormat::xlBorderAll)
        return {};
    return {edge};
}

// Colours through the palette of the item's workbook (the default one once
// detached).
const XLSFormat::TPalette &paletteOf(PCommonWorkbookCellData data)
{
    return data && data->Settings ? data->Settings->Palette : XLSFormat::DefaultPalette();
}

// Both conversions go through paletteOf, so a detached item converts with the default palette
// rather than its former workbook's.
qint32 toRGB(PCommonWorkbookCellData data, TXLColorIndex index)
{
    return qint32(XLSFormat::XLColorToRGB(index, paletteOf(data)));
}

TXLColorIndex toIndex(PCommonWorkbookCellData data, qint32 rgb)
{
    return XLSFormat::RGBToXLColorIndex(XLSFormat::TRGBValue(rgb), paletteOf(data));
}

}  // namespace

// ------------------------------------------------------------ TCustomXLSItem

TCustomXLSItem::TCustomXLSItem(TCustomXLSItems *AOwner, PCommonWorkbookCellData ACommonCellData)
    : FOwner(AOwner), FCommonCellData(ACommonCellData)
{
    // An item starts on the XF table's default format when it has a table.
    if (FCommonCellData && FCommonCellData->XFTable)
        FXFTableIndex = int(FCommonCellData->XFTable->DefaultIndex());
}

// Returns a copy of the shared record, so editing the result changes nothing until it is passed to
// StoreXF. A detached item reads a default-constructed XF.
TXFData TCustomXLSItem::XF() const
{
    if (!FCommonCellData)
        return TXFData();
    return FCommonCellData->XFTable->GetItem(FXFTableIndex);
}

TFontData TCustomXLSItem::Font() const
{
    if (!FCommonCellData)
        return TFontData();
    // The font is found through the XF's FontIndex, so a font change only shows once the XF points
    // at the new font record.
    return FCommonCellData->FontTable->GetItem(XF().FontIndex);
}

// Writes by copy-on-write: the item's current record is loaded into the table's buffer,
// overwritten, and saved. The saved index may be one that other items share. Returns false when
// detached, so the setters then skip Notify.
bool TCustomXLSItem::StoreXF(const TXFData &data)
{
    if (!FCommonCellData)
        return false;
    TVirtualXFTable *table = FCommonCellData->XFTable;
    // A new format past the limit is refused; one the workbook has is taken.
    if (table->Count() >= XLSBase::MaxCellFormats && table->FindRecord(data) < 0)
        throw XLSBase::EXLSError(XLSBase::EXLS_VALUETOOLONG,
                        QStringLiteral("A workbook holds at most %1 cell formats (distinct combinations of "
                                       "font, number format, alignment, borders and fill).")
                            .arg(XLSBase::MaxCellFormats));
    // The buffer is loaded from this item's own index before it is overwritten, and the index
    // SaveChangedBuffer returns replaces it.
    table->LoadXFToBuffer(FXFTableIndex) = data;
    FXFTableIndex = int(table->SaveChangedBuffer());
    return true;
}

// Same buffer scheme as StoreXF for the font table. The new font index goes through
// SetFontTableIndex, which stores a changed XF and can notify by itself.
bool TCustomXLSItem::StoreFont(const TFontData &data)
{
    if (!FCommonCellData)
        return false;
    TVirtualFontTable *table = FCommonCellData->FontTable;
    table->LoadFontToBuffer(XF().FontIndex) = data;
    SetFontTableIndex(int(table->SaveChangedBuffer()));
    return true;
}

void TCustomXLSItem::Notify()
{
    // A detached item, with no owner, is never stored.
    if (FOwner)
        FOwner->StoreItem(this);
}

void TCustomXLSItem::SetXFTableIndex(int value)
{
    // Any change of index notifies, with no check for the default format.
    if (value == FXFTableIndex)
        return;
    FXFTableIndex = value;
    Notify();
}

// One XF field: unchanged values return at once; notify tells whether the
// new value makes the item worth storing.
#define XLS_XF_SETTER(Method, Type, Field, NotifyWhen)                                           \
    void TCustomXLSItem::Method(Type value)                                                      \
    {                                                                                            \
        TXFData xf = XF();                                                                       \
        if (xf.Field == value)                                                                   \
            return;                                                                              \
        xf.Field = value;                                                                        \
        if (StoreXF(xf) && (NotifyWhen))                                                         \
            Notify();                                                                            \
    }

// The last argument says when a change is worth storing. Setting a value back to its default, such
// as SetHAlign(xlHAlignGeneral), updates the XF but does not offer the item to its owner.
// Unlocking notifies, locking does not, and SetFormatStringIndex always notifies.
XLS_XF_SETTER(SetFillPatternBGColorIndex, TXLColorIndex, BgColor, value != XLSFormat::xlColorBackground)
XLS_XF_SETTER(SetFillPatternFGColorIndex, TXLColorIndex, FgColor, value != XLSFormat::xlColorAutomatic)
XLS_XF_SETTER(SetFillPattern, TXLPattern, FillPattern, value != XLSFormat::xlPatternNone)
XLS_XF_SETTER(SetHAlign, TCellHAlignment, HAlign, value != XLSFormat::xlHAlignGeneral)
XLS_XF_SETTER(SetVAlign, TCellVAlignment, VAlign, value != TCellVAlignment(0))
XLS_XF_SETTER(SetMerged, bool, Merge, value)
XLS_XF_SETTER(SetWrap, bool, Wrap, value)
XLS_XF_SETTER(SetRotation, quint8, Rotation, value != 0)
XLS_XF_SETTER(SetLocked, bool, Locked, !value)
XLS_XF_SETTER(SetFontTableIndex, int, FontIndex, value != 0)
XLS_XF_SETTER(SetFormatStringIndex, int, FormatIndex, true)
#undef XLS_XF_SETTER

void TCustomXLSItem::SetFillPatternBGColorRGB(qint32 value)
{
    SetFillPatternBGColorIndex(toIndex(FCommonCellData, value));
}

void TCustomXLSItem::SetFillPatternFGColorRGB(qint32 value)
{
    SetFillPatternFGColorIndex(toIndex(FCommonCellData, value));
}

void TCustomXLSItem::SetIndent(quint8 value)
{
    // Indent is clamped to 0..15, so 20 is stored as 15. An indent of 0 stores without notifying.
    value = std::min<quint8>(value, 15);
    TXFData xf = XF();
    if (xf.Indent == value)
        return;
    xf.Indent = value;
    if (StoreXF(xf) && value != 0)
        Notify();
}

void TCustomXLSItem::SetBorderColorIndex(TCellBorderIndex edge, TXLColorIndex value)
{
    // There is no check for an unchanged value. A stored XF is always followed by Notify, whatever
    // edge or value was given.
    TXFData xf = XF();
    for (TCellBorderIndex e : edgesOf(edge))
        borderColor(xf, e) = value;
    if (StoreXF(xf))
        Notify();
}

void TCustomXLSItem::SetBorderColorRGB(TCellBorderIndex edge, qint32 value)
{
    SetBorderColorIndex(edge, toIndex(FCommonCellData, value));
}

void TCustomXLSItem::SetBorderStyle(TCellBorderIndex edge, TXLBorderStyle value)
{
    TXFData xf = XF();
    for (TCellBorderIndex e : edgesOf(edge))
        borderStyle(xf, e) = value;
    if (StoreXF(xf))
        Notify();
}

TXLColorIndex TCustomXLSItem::GetBorderColorIndex(TCellBorderIndex edge) const
{
    // xlBorderAll and larger values have no single side to read, so they give xlColorBackground.
    if (edge >= XLSFormat::xlBorderAll)
        return XLSFormat::xlColorBackground;
    TXFData xf = XF();
    return borderColor(xf, edge);
}

qint32 TCustomXLSItem::GetBorderColorRGB(TCellBorderIndex edge) const
{
    return toRGB(FCommonCellData, GetBorderColorIndex(edge));
}

TXLBorderStyle TCustomXLSItem::GetBorderStyle(TCellBorderIndex edge) const
{
    // As with colours, non-single edges read as no border.
    if (edge >= XLSFormat::xlBorderAll)
        return XLSFormat::bsNone;
    TXFData xf = XF();
    return borderStyle(xf, edge);
}

qint32 TCustomXLSItem::FillPatternBGColorRGB() const
{
    return toRGB(FCommonCellData, FillPatternBGColorIndex());
}

qint32 TCustomXLSItem::FillPatternFGColorRGB() const
{
    return toRGB(FCommonCellData, FillPatternFGColorIndex());
}

qint32 TCustomXLSItem::FontColorRGB() const
{
    return toRGB(FCommonCellData, FontColorIndex());
}

// One font field: the changed font is stored, its index put into the XF,
// and the owner told.
#define XLS_FONT_SETTER(Method, Type, Field)                                                     \
    void TCustomXLSItem::Method(Type value)                                                      \
    {                                                                                            \
        TFontData font = Font();                                                                 \
        if (font.Field == value)                                                                 \
            return;                                                                              \
        font.Field = value;                                                                      \
        if (StoreFont(font))                                                                     \
            Notify();                                                                            \
    }

// Unlike the XF setters, any changed font field notifies. The owner may see Notify twice, once
// through SetFontTableIndex, and StoreItem ignores the second call for an item already stored.
XLS_FONT_SETTER(SetFontBold, bool, Bold)
XLS_FONT_SETTER(SetFontItalic, bool, Italic)
XLS_FONT_SETTER(SetFontUnderline, bool, Underline)
XLS_FONT_SETTER(SetFontStrikeOut, bool, StrikeOut)
XLS_FONT_SETTER(SetFontUnderlineStyle, TXLFontUnderlineStyle, UnderlineStyle)
XLS_FONT_SETTER(SetFontSSStyle, TXLFontSSStyle, SSStyle)
XLS_FONT_SETTER(SetFontColorIndex, TXLColorIndex, ColorIndex)
XLS_FONT_SETTER(SetFontHeight, quint16, Height)
#undef XLS_FONT_SETTER

void TCustomXLSItem::SetFontName(const QString &value)
{
    TFontData font = Font();
    // Names are compared and set through the XLSFont helpers rather than as a field of the font
    // record.
    if (XLSFont::GetFontDataName(font) == value)
        return;
    XLSFont::SetFontDataName(font, value);
    if (StoreFont(font))
        Notify();
}

void TCustomXLSItem::SetFontColorRGB(qint32 value)
{
    SetFontColorIndex(toIndex(FCommonCellData, value));
    // This Notify also runs when SetFontColorIndex returned early on an equal index, so an
    // attached item is always offered to its owner here.
    if (!Detached())
        Notify();
}

// ----------------------------------------------------------- TCustomXLSItems

TCustomXLSItems::TCustomXLSItems(TSheet *AOwner, PCommonWorkbookCellData ACommonWorkbookCellData)
    : FOwner(AOwner), FCommonWorkbookCellData(ACommonWorkbookCellData)
{
}

// Detached items read default XF and font data, their setters store nothing, and Notify does
// nothing. Stored, temporary and current temporary items are all treated alike.
TCustomXLSItems::~TCustomXLSItems()
{
    // Handles may outlive the list: cut their items loose.
    auto detach = [](TCustomXLSItem *item) {
        item->FOwner = nullptr;
        item->FCommonCellData = nullptr;
        item->FStored = false;
    };
    for (auto &item : FItems)
        detach(item.get());
    for (TCustomXLSItem *item : std::as_const(FTmpItems))
        detach(item);
    if (FTmpItem)
        detach(FTmpItem);
}

void TCustomXLSItem::ForgetUnstored()
{
    // A stored item stays in the list; only an unstored item still owned by this list loses its
    // temporary hold.
    if (FOwner && !FStored)
        FOwner->ForgetTmpItem(this);
}

void TCustomXLSItems::ForgetTmpItem(TCustomXLSItem *item)
{
    // The current temporary item sits apart from the map, so it is checked first.
    if (FTmpItem == item) {
        FTmpItem = nullptr;
        return;
    }
    const quint32 key = KeyOf(item);
    // The map entry is removed only when it is this item, so another item held under the same key
    // stays.
    if (FTmpItems.value(key) == item)
        FTmpItems.remove(key);
}

TCustomXLSItem *TCustomXLSItems::ItemAt(qint64 index) const
{
    // Valid indices run from 0 to Count()-1. With 3 items, index 3 throws "item 3 of 3".
    if (index < 0 || index >= Count())
        throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_INDEXOUTOFRANGE,
                                   QStringLiteral("item %1 of %2")
                                       .arg(QString::number(index), QString::number(Count())));
    return FItems[size_t(index)].get();
}

void TCustomXLSItems::StoreItem(TCustomXLSItem *item)
{
    // Nothing is stored while storing is prevented, or when the item is already stored or belongs
    // to another list or to none.
    if (FPreventStoreItems || item->FStored || item->FOwner != this)
        return;
    const quint32 key = KeyOf(item);
    // Any other temporary item under this key loses its owner, and this item's own temporary hold
    // ends before it is stored or dropped.
    DropTmpItem(key, item);
    if (Find(key)) {
        // The position was taken meanwhile: this item stays on its own.
        item->FOwner = nullptr;
        return;
    }
    // FStored makes later calls to StoreItem for this item return early.
    FItems.push_back(TCustomXLSItemRef(item));
    IndexPut(key, item);
    item->FStored = true;
}

TCustomXLSItem *TCustomXLSItems::Find(quint32 key) const
{
    // FSlots is indexed directly by key, and keys past its end have no item.
    return key < FSlots.size() ? FSlots[key] : nullptr;
}

void TCustomXLSItems::IndexPut(quint32 key, TCustomXLSItem *item)
{
    if (key >= FSlots.size())
        FSlots.resize(size_t(key) + 1, nullptr);
    FSlots[key] = item;
}

void TCustomXLSItems::IndexErase(quint32 key, const TCustomXLSItem *item)
{
    // The slot is cleared only when it still holds this item, so a stale key cannot unindex
    // another item.
    if (key < FSlots.size() && FSlots[key] == item)
        FSlots[key] = nullptr;
}

qint64 TCustomXLSItems::IndexOfItem(const TCustomXLSItem *item) const
{
    // The lookup is by key, so any item with the same key as one stored finds the stored item's
    // position. The scan is linear in the item count.
    const TCustomXLSItem *stored = Find(KeyOf(item));
    if (!stored)
        return -1;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == stored)
            return qint64(i);
    return -1;
}

TCustomXLSItemRef TCustomXLSItems::FindHeld(quint32 key)
{
    // Lookup order is stored items, then the current temporary item, then the other temporary
    // items. With no match the ref wraps a null pointer.
    if (TCustomXLSItem *stored = Find(key))
        return TCustomXLSItemRef(stored);
    if (FTmpItem && FTmpKey == key)
        return TCustomXLSItemRef(FTmpItem);
    return TCustomXLSItemRef(FTmpItems.value(key, nullptr));
}

void TCustomXLSItems::HoldTmpItem(quint32 key, const TCustomXLSItemRef &item)
{
    // The previous unstored item, when still held, moves to the others.
    if (FTmpItem)
        FTmpItems.insert(FTmpKey, FTmpItem);
    FTmpKey = key;
    FTmpItem = item.get();
}

void TCustomXLSItems::RemoveIf(const std::function<bool(TCustomXLSItem *)> &drop)
{
    // Stable compaction keeps survivors in their order. Dropped items are unindexed and lose their
    // owner but keep their common data, so they still read their formats.
    auto keep = FItems.begin();
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        TCustomXLSItem *item = it->get();
        if (drop(item)) {
            IndexErase(KeyOf(item), item);
            item->FStored = false;
            item->FOwner = nullptr;  // a kept handle no longer stores it
        } else {
            // A moved-over position held a dropped item's ref, which is released here. Dropped
            // refs not overwritten go with the final erase.
            if (keep != it)
                *keep = std::move(*it);
            ++keep;
        }
    }
    FItems.erase(keep, FItems.end());
}

void TCustomXLSItems::Remove(TCustomXLSItem *item)
{
    // The list is walked with the same pass as any other RemoveIf.
    RemoveIf([item](TCustomXLSItem *i) { return i == item; });
}

void TCustomXLSItems::Rekey(TCustomXLSItem *item, quint32 oldKey)
{
    // Meant for an item whose key has changed. Its old slot is cleared only if it still holds this
    // item, and any other temporary item under the new key is cut loose before the slot is set.
    IndexErase(oldKey, item);
    const quint32 key = KeyOf(item);
    DropTmpItem(key, item);
    IndexPut(key, item);
}

void TCustomXLSItems::DropTmpItem(quint32 key, const TCustomXLSItem *except)
{
    // Cut items keep their format data but stop storing into this list. The excepted item keeps
    // its owner, though its temporary hold is removed too.
    auto cut = [except](TCustomXLSItem *other) {
        if (other && other != except)
            other->FOwner = nullptr;
    };
    if (FTmpItem && FTmpKey == key) {
        cut(FTmpItem);
        FTmpItem = nullptr;
    }
    auto it = FTmpItems.find(key);
    if (it == FTmpItems.end())
        return;
    cut(*it);
    FTmpItems.erase(it);
}

}  // namespace XLSWorkbook
