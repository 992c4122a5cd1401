#pragma once
// The in-memory workbook: formatted items (cells, rows, columns) kept in
// lists indexed by position, ranges, page setup and pictures, sheets and the
// workbook with its shared font, cell-format and number-format tables.
//
// An item's format lives in the workbook's cell-format (XF) table; the item
// holds only the index of its record. Changing a property stores a changed
// copy of the record, which yields the index of an equal record.
//
// Items that hold only defaults are not kept in their list. A lookup of a
// missing cell, row or column gives a handle to a new unstored item; the
// item enters its list with its first change that leaves a default. Handles
// are counted: an item stays valid as long as a handle holds it, also
// after the next lookup. At most one unstored item exists per position. An
// item that was cleared or deleted, or whose position was taken by another,
// no longer belongs to its list: changes to it stay with it. Once its
// workbook is gone an item is detached and changes to it are ignored.

#include "XLSBase.h"
#include "XLSFont.h"
#include "XLSFormat.h"
#include "XLSFormatStr.h"
#include "XLSFormatXF.h"
#include "XLSHyperlink.h"
#include "XLSHyperlinkAreas.h"
#include "XLSItemRef.h"
#include "XLSCellComment.h"
#include "XLSCellValidation.h"
#include "XLSLargeMemory.h"
#include "XLSLinkTable.h"
#include "XLSRects.h"
#include "XLSSettings.h"
#include "XLSStream.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class QIODevice;

namespace XLSReader {
class TXLSReader;
}
namespace XLSFormula {
class TXLSFormulaParser;
}

namespace XLSWorkbook {

using XLSBase::TXLSProcessingState;
using XLSFormat::TCellBorderIndex;
using XLSFormat::TCellHAlignment;
using XLSFormat::TCellVAlignment;
using XLSFormat::TXLBorderStyle;
using XLSFormat::TXLColorIndex;
using XLSFormat::TXLFontSSStyle;
using XLSFormat::TXLFontUnderlineStyle;
using XLSFormat::TXLPattern;
using XLSFont::TFontData;
using XLSFont::TVirtualFontTable;
using XLSFormatStr::TFormatStrings;
using XLSFormatXF::TVirtualXFTable;
using XLSFormatXF::TXFData;
using XLSRects::TRangeRect;
using XLSRects::TRangeRects;
using XLSStream::TEasyStream;

using XLSHyperlink::TCellHyperlinkType;

// The most characters a cell's text holds: spreadsheet programs take no
// more (the setters refuse a longer one).
constexpr int MaxCellText = 32767;
// The most characters of a text the cell texts keep: a file read may hold
// texts up to its 16-bit count, which are kept and saved as they were.
constexpr int MaxStoredText = 65535;

// The cell texts of one workbook, each kept once however many cells hold
// it; an index stays valid as long as the workbook's tables.
class TCellTexts {
public:
    // The index of text, kept now when it is new. A text longer than
    // MaxStoredText raises EXLSError EXLS_VALUETOOLONG naming it.
    quint32 Intern(QStringView text);
    // The index of a text already kept, or -1.
    qint64 Find(QStringView text) const;
    // Starts bringing the place of text in the table towards the
    // processor: a caller with several texts at hand, each announced
    // before any is kept, waits for memory once instead of once per text.
    void Prefetch(QStringView text) const
    {
        if (!FIndex.empty())
            __builtin_prefetch(&FIndex[HashOf(text) & (FIndex.size() - 1)]);
    }
    // The text of an index; valid as long as the table.
    QStringView At(quint32 index) const
    {
        const char16_t *entry = EntryAt(FPlaces[index]);
        return QStringView(entry + EntryHeader, qsizetype(entry[2]));
    }
    qint64 Count() const { return qint64(FPlaces.size()); }

private:
    // Open addressing over a power-of-two table: each bucket holds a
    // text's hash and the place of its entry + 1 (0: free), so that a
    // probe compares texts only when their hashes agree, and a text found
    // is read from its entry alone.
    struct TBucket {
        quint32 Hash = 0;
        quint32 Place = 0;
    };
    static quint32 HashOf(QStringView text);
    // The bucket of text, or the free bucket where it goes.
    const TBucket &BucketOf(QStringView text, quint32 hash) const;
    void Grow();
    // A new entry for text; its place.
    quint32 Append(QStringView text, quint32 index);

    // Every text is an entry in blocks of fixed size, packed one after the
    // other: its index (two units), its length (one unit), its characters.
    // A place counts units from the first block's start; an entry never
    // spans two blocks, and a growing table never moves what it holds.
    static constexpr quint32 EntryHeader = 3;
    static constexpr quint32 BlockBits = 19;
    static constexpr quint32 BlockUnits = 1u << BlockBits;
    const char16_t *EntryAt(quint32 place) const
    {
        return FBlocks[place >> BlockBits].get() + (place & (BlockUnits - 1));
    }
    static constexpr quint32 FirstBlockUnits = 1u << 8;
    std::vector<std::unique_ptr<char16_t[]>> FBlocks;
    quint32 FLastBlockUnits = 0;  // the units the last block holds
    quint32 FEnd = 0;  // the place after the last entry
    std::vector<quint32> FPlaces;  // the place of each index
    std::vector<TBucket, XLSLargeMemory::TLargeTableAllocator<TBucket>> FIndex;
};

// The shared tables of one workbook; every item and list points at it.
struct TCommonWorkbookCellData {
    TCellTexts *CellTexts = nullptr;
    TVirtualFontTable *FontTable = nullptr;
    TVirtualXFTable *XFTable = nullptr;
    TFormatStrings *FormatStringsTable = nullptr;
    TXLSProcessingState ProcessingState = XLSBase::psNothing;
    // The owning workbook's settings.
    XLSSettings::TWorkbookSettings *Settings = nullptr;
};
using PCommonWorkbookCellData = TCommonWorkbookCellData *;

class TCustomXLSItems;
class TCells;
class TSheet;
class TWorkbook;

using XLSItemRef::ItemCast;
using XLSItemRef::TItemRef;

// One formatted item.
class TCustomXLSItem : public XLSItemRef::TCounted {
public:
    TCustomXLSItem(TCustomXLSItems *AOwner, PCommonWorkbookCellData ACommonCellData);
    ~TCustomXLSItem() override = default;

    bool Stored() const { return FStored; }
    int XFTableIndex() const { return FXFTableIndex; }
    void SetXFTableIndex(int value);
    int FormatIndex() const { return FXFTableIndex; }
    void SetFormatIndex(int value) { SetXFTableIndex(value); }

    // The format setters. Each returns at once when the value is unchanged;
    // otherwise the changed record is stored and the owner told.
    virtual void SetFillPatternBGColorIndex(TXLColorIndex value);
    virtual void SetFillPatternFGColorIndex(TXLColorIndex value);
    virtual void SetFillPatternBGColorRGB(qint32 value);
    virtual void SetFillPatternFGColorRGB(qint32 value);
    virtual void SetFillPattern(TXLPattern value);
    virtual void SetHAlign(TCellHAlignment value);
    virtual void SetVAlign(TCellVAlignment value);
    virtual void SetMerged(bool value);
    virtual void SetWrap(bool value);
    virtual void SetRotation(quint8 value);
    virtual void SetIndent(quint8 value);
    virtual void SetLocked(bool value);
    virtual void SetBorderColorIndex(TCellBorderIndex edge, TXLColorIndex value);
    virtual void SetBorderColorRGB(TCellBorderIndex edge, qint32 value);
    virtual void SetBorderStyle(TCellBorderIndex edge, TXLBorderStyle value);
    virtual void SetFormatStringIndex(int value);
    virtual void SetFontBold(bool value);
    virtual void SetFontItalic(bool value);
    virtual void SetFontUnderline(bool value);
    virtual void SetFontStrikeOut(bool value);
    virtual void SetFontUnderlineStyle(TXLFontUnderlineStyle value);
    virtual void SetFontSSStyle(TXLFontSSStyle value);
    virtual void SetFontName(const QString &value);
    virtual void SetFontColorIndex(TXLColorIndex value);
    virtual void SetFontColorRGB(qint32 value);
    virtual void SetFontHeight(quint16 value);

    TXLColorIndex FillPatternBGColorIndex() const { return XF().BgColor; }
    TXLColorIndex FillPatternFGColorIndex() const { return XF().FgColor; }
    qint32 FillPatternBGColorRGB() const;
    qint32 FillPatternFGColorRGB() const;
    TXLPattern FillPattern() const { return XF().FillPattern; }
    TCellHAlignment HAlign() const { return XF().HAlign; }
    TCellVAlignment VAlign() const { return XF().VAlign; }
    bool Merged() const { return XF().Merge; }
    bool Wrap() const { return XF().Wrap; }
    quint8 Rotation() const { return XF().Rotation; }
    quint8 Indent() const { return XF().Indent; }
    bool Locked() const { return XF().Locked; }
    // Edges 0..3; any other edge gives 58 (colour) or none (style).
    TXLColorIndex GetBorderColorIndex(TCellBorderIndex edge) const;
    qint32 GetBorderColorRGB(TCellBorderIndex edge) const;
    TXLBorderStyle GetBorderStyle(TCellBorderIndex edge) const;
    int FormatStringIndex() const { return XF().FormatIndex; }
    int FontTableIndex() const { return XF().FontIndex; }
    bool FontBold() const { return Font().Bold; }
    bool FontItalic() const { return Font().Italic; }
    bool FontUnderline() const { return Font().Underline; }
    bool FontStrikeOut() const { return Font().StrikeOut; }
    TXLFontUnderlineStyle FontUnderlineStyle() const { return Font().UnderlineStyle; }
    TXLFontSSStyle FontSSStyle() const { return Font().SSStyle; }
    QString FontName() const { return XLSFont::GetFontDataName(Font()); }
    TXLColorIndex FontColorIndex() const { return Font().ColorIndex; }
    qint32 FontColorRGB() const;
    quint16 FontHeight() const { return Font().Height; }

    // Cut from the workbook (its list was destroyed); changes are ignored.
    bool Detached() const { return FCommonCellData == nullptr; }

protected:
    TXFData XF() const;
    TFontData Font() const;
    // Stores a changed record and takes its index; false when detached.
    bool StoreXF(const TXFData &data);
    bool StoreFont(const TFontData &data);
    void SetFontTableIndex(int value);
    void Notify();

    // Derived destructors call this: an unstored item leaves the list's
    // record of handed-out items.
    void ForgetUnstored();

    TCustomXLSItems *FOwner;
    PCommonWorkbookCellData FCommonCellData;
    int FXFTableIndex = 0;
    bool FStored = false;

    friend class TCustomXLSItems;
};

using TCustomXLSItemRef = TItemRef<TCustomXLSItem>;

// A list of items in the order they were stored, with an index by position
// so that a lookup costs the same in a full sheet as in an empty one.
class TCustomXLSItems {
public:
    TCustomXLSItems(TSheet *AOwner, PCommonWorkbookCellData ACommonWorkbookCellData);
    virtual ~TCustomXLSItems();
    TCustomXLSItems(const TCustomXLSItems &) = delete;
    TCustomXLSItems &operator=(const TCustomXLSItems &) = delete;

    virtual qint64 Count() const { return qint64(FItems.size()); }
    // Stored item i; outside 0..Count-1 raises EXLSError EXLS_INDEXOUTOFRANGE
    // ("item i of n").
    virtual TCustomXLSItem *ItemAt(qint64 index) const;

    // Adds an unstored item to the list (nothing while storing is held off).
    virtual void StoreItem(TCustomXLSItem *item);
    // The byte-string key of an item.
    virtual void GetItemKey(const TCustomXLSItem *item, QByteArray &key) const = 0;
    // The list index of the stored item with the same key, or -1.
    virtual qint64 IndexOfItem(const TCustomXLSItem *item) const;

    TSheet *Owner() const { return FOwner; }
    PCommonWorkbookCellData CommonCellData() const { return FCommonWorkbookCellData; }
    bool PreventStoreItems() const { return FPreventStoreItems; }
    void SetPreventStoreItems(bool value) { FPreventStoreItems = value; }

protected:
    // The numeric key of an item (its position).
    virtual quint32 KeyOf(const TCustomXLSItem *item) const = 0;
    // The position index: the stored item of a key.
    virtual TCustomXLSItem *Find(quint32 key) const;
    virtual void IndexPut(quint32 key, TCustomXLSItem *item);
    virtual void IndexErase(quint32 key, const TCustomXLSItem *item);
    // The stored item of key, else the unstored one of key (made by create
    // when there is none).
    template <typename Create>
    TCustomXLSItemRef Fetch(quint32 key, Create create)
    {
        if (TCustomXLSItemRef item = FindHeld(key))
            return item;
        TCustomXLSItemRef item = create();
        HoldTmpItem(key, item);
        return item;
    }
    // The stored or handed-out item of key, or none.
    TCustomXLSItemRef FindHeld(quint32 key);
    // Remembers a new unstored item handed out for key.
    void HoldTmpItem(quint32 key, const TCustomXLSItemRef &item);
    // Removes stored items for which drop is true (they are detached from
    // storage, not destroyed while a handle holds them).
    void RemoveIf(const std::function<bool(TCustomXLSItem *)> &drop);
    void Remove(TCustomXLSItem *item);
    // Re-keys a stored item whose position changed from oldKey.
    void Rekey(TCustomXLSItem *item, quint32 oldKey);
    // Forgets the unstored item of key; any other than except is cut loose.
    void DropTmpItem(quint32 key, const TCustomXLSItem *except);

    TSheet *FOwner;
    PCommonWorkbookCellData FCommonWorkbookCellData;
    bool FPreventStoreItems = false;
    std::vector<TCustomXLSItemRef> FItems;
    // Stored items by key (rows and columns: the key is the index).
    std::vector<TCustomXLSItem *> FSlots;
    // Unstored items handed out and still held: the latest, and older ones
    // by position. A dying one removes itself (ForgetTmpItem).
    quint32 FTmpKey = 0;
    TCustomXLSItem *FTmpItem = nullptr;
    QHash<quint32, TCustomXLSItem *> FTmpItems;
    void ForgetTmpItem(TCustomXLSItem *item);

    friend class TCustomXLSItem;

    friend class TCell;
};

// --------------------------------------------------------------- cells

struct TCellData {
    QVariant Value;
    QByteArray StringData;
    quint16 Row = 0;
    quint16 Col = 0;
};

class TCell : public TCustomXLSItem {
public:
    TCell(TCells *AOwner, quint16 ARow, quint16 ACol, PCommonWorkbookCellData ACommonCellData);
    ~TCell() override;
    // A cell object lives from a lookup to the release of its handle: the
    // memory of a few is kept for the next ones (one thread).
    static void *operator new(size_t size);
    static void operator delete(void *memory, size_t size);

    quint16 Row() const { return FData.Row; }
    quint16 Col() const { return FData.Col; }
    const QVariant &Value() const { return FData.Value; }
    // Raises EXLSError EXLS_BADCELLVALUE for an unsupported type, and
    // EXLS_VALUETOOLONG naming the text for one over MaxCellText
    // characters; the cell then keeps its old value.
    void SetValue(const QVariant &V);
    // Formula text as the user types it, without "=". Held as UTF-16LE bytes
    // in its packed part, so no character is lost to the code page.
    QString Formula() const;
    // A formula text forgets the file's tokens kept for the cell. Outside a
    // read, a formula of a workbook's cell is compiled first: one the
    // compiler refuses (FOO(1), a sheet the workbook lacks) raises its
    // EXLS_BADFORMULA, and one too long for its record EXLS_VALUETOOLONG
    // naming the cell and the formula; the cell keeps its old formula.
    void SetFormula(const QString &value);
    // A formula of a file that the library reads as no text, kept as the
    // file stores it (the token size, the tokens and the values after
    // them) and written back so while the cell has no formula text.
    QByteArray FormulaTokens() const;
    void SetFormulaTokens(const QByteArray &value);
    // Whether the cell is written as a formula: by its text or its tokens.
    bool HasFormula() const;
    // The cells an array formula ("{=...}") spans, its top-left cell first;
    // a cell whose area was never set spans itself alone.
    XLSRects::TRangeRect ArrayFormulaArea() const;
    void SetArrayFormulaArea(const XLSRects::TRangeRect &area);
    // The error code a formula last computed (0x07 for #DIV/0!), kept as
    // its result while the cell holds no value; -1 for none.
    int FormulaErrorResult() const;
    void SetFormulaErrorResult(int code);
    // The serial number a date was read with, which a save writes again as
    // it stands while the date is still the one it gave (a date holds whole
    // milliseconds, the number more); NaN for none. A new value forgets it.
    double ReadSerial() const;
    void SetReadSerial(double serial);
    // The cell's link: its own, else that of the sheet's link over an
    // area holding the cell (TSheet::HyperlinkAreas). A setter gives the
    // cell the area's link as its own first, and takes the cell out of the
    // area, so that the change stays with this cell.
    QString Hyperlink() const;
    void SetHyperlink(const QString &value);
    TCellHyperlinkType HyperlinkType() const;
    void SetHyperlinkType(TCellHyperlinkType value);
    // The text other programs show for the link (its description in the
    // file); empty for none. Link and description together must fit one
    // record: either setter raises EXLS_VALUETOOLONG naming the text
    // otherwise.
    QString HyperlinkDescription() const;
    void SetHyperlinkDescription(const QString &value);
    // The link's tooltip, which other programs show over the cell; empty
    // for none. The setter refuses what the tooltip's record cannot hold
    // (XLSHyperlink::RequireTooltip).
    QString HyperlinkTooltip() const;
    void SetHyperlinkTooltip(const QString &value);
    // Whether the link comes from a link over an area, not the cell's own.
    bool HyperlinkFromArea() const { return LinkArea() != nullptr; }
    // A link as a file's record gives it: the link, its type, its
    // description and tooltip (empty for none) alone, the cell's value and
    // format staying as they are (a cell made for the link stays empty).
    void SetReadHyperlink(const QString &text, TCellHyperlinkType type, const QString &description,
                          const QString &tooltip = QString());
    QByteArray RichFormat() const;
    void SetRichFormat(const QByteArray &value);
    const QByteArray &StringData() const { return FData.StringData; }
    // The value as its number format shows it.
    QString ValueAsString() const;

    // Takes value, extra data and format of source, keeping its own
    // position; stores itself when source was stored.
    void Assign(const TCell &source);
    // Removes a stored cell from its list.
    void Clear();

private:
    // A cell of the list's compact store, without inherited formats.
    struct TNoInherit {};
    TCell(TCells *AOwner, quint16 ARow, quint16 ACol, PCommonWorkbookCellData ACommonCellData,
          TNoInherit);
    void InheritRowColumnFormat();
    void SetPart(const QByteArray &key, QByteArrayView value);
    // Whether the formula text is value, told from its bytes in place.
    bool FormulaIs(const QString &value) const;
    // The sheet's link over an area that gives the cell its link, when the
    // cell has none of its own.
    const XLSHyperlink::THyperlinkArea *LinkArea() const;
    // Makes the link of LinkArea the cell's own.
    void TakeLinkFromArea();
    // A text of the cell's link: the area's field, else the cell's part.
    QString LinkText(QString XLSHyperlink::THyperlinkArea::*field, const QByteArray &part) const;
    // SetFormula without the check (formulas carried by a sheet rename).
    void SetFormulaText(const QString &value);
    // Stores a formula text other than the one held.
    void StoreFormulaText(const QString &value);
    friend class TWorkbook;

    TCellData FData;
    friend class TCells;
};

using TCellRef = TItemRef<TCell>;

// Whether a value's type can be held by a cell, and its kind.
enum class TValueKind { Unsupported, Empty, Number, Date, String, Boolean };
TValueKind ValueKind(const QVariant &value);

// The cells of a sheet. Stored cells live in a compact store: per row a
// sorted run of slots (column, value kind, format index, number or text
// index) cut from the list's pooled blocks, texts kept once per workbook,
// formulas and other extra data beside it by position. A cell object
// exists only while someone holds it: a handle, or a pointer handed out by
// FindCell, Item or the walks, which stays valid until the cell is removed.
// A held stored cell is the master of its data and writes it back to its
// slot when let go.
class TCells : public TCustomXLSItems {
public:
    TCells(TSheet *AOwner, PCommonWorkbookCellData ACommonWorkbookCellData);
    ~TCells() override;

    qint64 Count() const override { return FCount; }
    // Stored cells in order of rows, then columns.
    TCustomXLSItem *ItemAt(qint64 index) const override;
    void StoreItem(TCustomXLSItem *item) override;
    qint64 IndexOfItem(const TCustomXLSItem *item) const override;

    // The stored cell, else a handle to an unstored one. A column above 255
    // raises EXLSError EXLS_BADROWCOL.
    TCellRef GetCell(int ARow, int ACol);
    // The same as GetCell(ARow, ACol)->SetValue(AValue) followed, when
    // AXFIndex >= 0, by SetXFTableIndex(AXFIndex), for code that fills
    // many cells: a number or text goes straight to the cell's slot without
    // a cell object, unless one is held for that place.
    void SetCellValue(int ARow, int ACol, const QVariant &AValue, int AXFIndex = -1);
    // The same for a number, without a QVariant on the way.
    void SetCellNumber(int ARow, int ACol, double AValue, int AXFIndex = -1);
    // The same for a text already kept in the workbook's cell texts, given
    // by its index there (a reader keeps each shared text once).
    void SetCellText(int ARow, int ACol, quint32 ATextIndex, int AXFIndex = -1);
    // The stored cell or nullptr.
    TCell *FindCell(int ARow, int ACol) const;
    TCell *Item(qint64 index) const { return static_cast<TCell *>(ItemAt(index)); }
    // Removes a stored cell of this list (a handle may keep it alive).
    void DeleteCell(TCell *ACell);

    static QByteArray CellKey(quint16 ARow, quint16 ACol);
    void GetItemKey(const TCustomXLSItem *item, QByteArray &key) const override;

    // Every row and column these routines take (the destination's top-left
    // cell included) must lie on the sheet, else EXLSError EXLS_BADROWCOL
    // names it and nothing changes; cells a move or copy carries past the
    // sheet's end are dropped.
    void ClearCellsRange(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn);
    void MoveCellsRange(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                        int ADestTopRow, int ADestLeftColumn);
    void CopyCellsRange(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                        int ADestTopRow, int ADestLeftColumn);

    // Stored cells of one row or one column, without walking all cells.
    void ForEachInRow(int ARow, const std::function<void(TCell *)> &fn) const;
    void ForEachInColumn(int ACol, const std::function<void(TCell *)> &fn) const;
    // Every stored cell in order of rows, then columns, read in place: the
    // cell given lives only for the call, and no cell object is kept.
    void ForEachStoredCell(const std::function<void(const TCell &)> &fn) const;

    // A stored cell as its slot holds it, for code that reads every cell
    // of a large sheet (the writer). Where the slot alone does not tell all
    // (a held cell, extra data such as a formula, hyperlink or rich text,
    // or a value other than a number, Boolean or text), Cell is the cell,
    // valid for the call only, and the other fields but Row and Col are
    // not filled in.
    struct TStoredValue {
        enum TKind : quint8 { vkEmpty, vkNumber, vkBoolean, vkText };
        quint16 Row = 0;
        quint16 Col = 0;
        quint32 XF = 0;
        TKind Kind = vkEmpty;
        bool Boolean = false;
        // The number, or the index of the text in the workbook's cell texts.
        double Number = 0;
        quint32 Text = 0;
        const TCell *Cell = nullptr;
    };
    // Every stored cell in order of rows, then columns.
    template <typename Fn>
    void ForEachStoredValue(Fn &&fn) const;

protected:
    quint32 KeyOf(const TCustomXLSItem *item) const override;
    TCustomXLSItem *Find(quint32 key) const override;

private:
    friend class TCell;
    friend class TCustomRowCols;
    // Moves or copies the cells of a block, without touching merged ranges;
    // the destination may lie past the sheet (row and column moves).
    void ShiftCells(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn, int ADestTopRow,
                    int ADestLeftColumn, bool AMove);
    static quint32 Key(int row, int col) { return (quint32(row) << 8) | quint32(col); }
    static void RequireBlock(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn);

    enum TSlotKind : quint8 { skEmpty, skDouble, skInt, skBool, skText, skOther };
    // Column, kind and format index share one word, so that a slot takes
    // 12 bytes (a million rows of six cells hold 72 MB, not 96). A format
    // index from LargeXF on stands in FLargeXF; read and write it through
    // XFOf and SetXF.
#pragma pack(push, 4)
    struct TSlot {
        quint32 Col : 8 = 0;
        quint32 Kind : 3 = skEmpty;
        quint32 XF : 21 = 0;
        union {
            double Number;
            qint32 Int;
            quint32 Text;
        };
        TSlot() : Number(0) {}
    };
#pragma pack(pop)
    static_assert(sizeof(TSlot) == 12);
    static constexpr quint32 LargeXF = (1u << 21) - 1;
    quint32 XFOf(quint32 key, const TSlot &slot) const
    {
        return slot.XF == LargeXF ? FLargeXF.value(key) : quint32(slot.XF);
    }
    void SetXF(quint32 key, TSlot &slot, quint32 xf);
    // The slots of one row, sorted by column, in a run of the list's pool;
    // 12 bytes a row.
#pragma pack(push, 4)
    struct TRowSlots {
        TSlot *Data = nullptr;
        quint16 Size = 0;
        quint16 Capacity = 0;
        TSlot *begin() const { return Data; }
        TSlot *end() const { return Data + Size; }
        size_t size() const { return Size; }
        bool empty() const { return Size == 0; }
        TSlot &back() const { return Data[Size - 1]; }
        TSlot &operator[](size_t i) const { return Data[i]; }
        // Drops the slots from end on.
        void Truncate(TSlot *end) { Size = quint16(end - Data); }
    };
#pragma pack(pop)
    static_assert(sizeof(TRowSlots) == 12);
    // The rows' runs by row number, in blocks of rows each made when a row
    // of it is first written: a cell far down a sheet costs one block, not
    // a run for every row above it.
    class TRowTable {
    public:
        // One past the last row written.
        size_t size() const { return FSize; }
        // Row r below size(); an empty run where its block was never made.
        const TRowSlots &operator[](size_t r) const
        {
            const TRowSlots *block = FBlocks[r >> BlockBits].get();
            return block ? block[r & (BlockRows - 1)] : Empty;
        }
        // Row r to write, made with its block when missing.
        TRowSlots &Write(size_t r)
        {
            const size_t b = r >> BlockBits;
            if (b >= FBlocks.size() || !FBlocks[b])
                return Make(r);
            FSize = std::max(FSize, r + 1);
            return FBlocks[b][r & (BlockRows - 1)];
        }
        // fn(row, run) for the rows of the blocks made, from row from on,
        // in order; fn returns false to stop.
        template <typename Fn>
        void ForEach(Fn &&fn, size_t from = 0) const
        {
            Walk<const TRowSlots>(fn, from);
        }
        template <typename Fn>
        void ForEach(Fn &&fn, size_t from = 0)
        {
            Walk<TRowSlots>(fn, from);
        }

    private:
        TRowSlots &Make(size_t r);
        template <typename Row, typename Fn>
        void Walk(Fn &fn, size_t from) const
        {
            for (size_t b = from >> BlockBits; b < FBlocks.size(); ++b) {
                Row *block = FBlocks[b].get();
                if (!block)
                    continue;
                const size_t first = b << BlockBits;
                for (size_t r = std::max(first, from); r < std::min(first + BlockRows, FSize); ++r)
                    if (!fn(r, block[r - first]))
                        return;
            }
        }

        static constexpr size_t BlockBits = 6;
        static constexpr size_t BlockRows = size_t(1) << BlockBits;
        static const TRowSlots Empty;
        std::vector<std::unique_ptr<TRowSlots[]>> FBlocks;
        size_t FSize = 0;
    };

    TSlot *SlotAt(quint32 key) const;
    // The slot a value of SetCellValue goes straight to, made when missing
    // and given the format (AXFIndex, or the one inherited, which it then
    // holds), or nullptr when the value must take the cell.
    TSlot *DirectSlot(int ARow, int ACol, int &AXFIndex);
    TSlot &InsertSlot(quint32 key);
    // Slot and cell object, one from the other.
    void Load(quint32 key, const TSlot &slot, TCell &cell) const;
    void Save(const TCell &cell, TSlot &slot);
    void SaveValue(quint32 key, const QVariant &v, TSlot &slot);
    // Gives the slot a kind of value, forgetting a value kept beside it.
    void SetSlotKind(quint32 key, TSlot &slot, TSlotKind kind);
    // The format index a new cell takes from its row and column, or -1
    // when both are formatted and the cell mixes their formats.
    int InheritedXF(int row, int col) const;
    // The held cell of a stored position, made from its slot when none is.
    TCellRef Hold(quint32 key, bool pin) const;
    // A held stored cell was let go: its data go back to its slot.
    void LetGo(TCell *cell);
    void SaveHeldCells();
    // Removes the stored cells of rows fromRow..toRow at the positions drop
    // accepts; held ones are cut loose with their data.
    void RemoveWhere(int fromRow, int toRow, const std::function<bool(int row, int col)> &drop);
    void MoveStored(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn, int dr, int dc);
    // ShiftCells, then the merged rectangles inside the block follow.
    void ShiftBlock(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                    int ADestTopRow, int ADestLeftColumn, bool AMove);

    XLSLargeMemory::TRunPool<TSlot, 256> FSlotPool;
    TRowTable FRowSlots;
    quint32 FLastRow = 0;
    qint64 FCount = 0;
    // The rows that hold cells with the list index of the first, rebuilt
    // after a change.
    struct TRowStart {
        qint64 Index;
        size_t Row;
    };
    mutable std::vector<TRowStart> FRowStart;
    mutable bool FRowStartValid = false;
    // Extra data and values the slot cannot hold, by position.
    QHash<quint32, QByteArray> FParts;
    QHash<quint32, QVariant> FOtherValues;
    // Format indexes too large for their slot, by position.
    QHash<quint32, quint32> FLargeXF;
    // The held stored cells by position: the one held last apart from the
    // others, as a loop filling a sheet holds one cell at a time.
    class THeldCells {
    public:
        TCell *value(quint32 key, TCell *none) const
        {
            if (FOne && FOneKey == key)
                return FOne;
            return FOthers.isEmpty() ? none : FOthers.value(key, none);
        }
        void insert(quint32 key, TCell *cell)
        {
            if (FOne && FOneKey != key) {
                FOthers.insert(key, cell);
                return;
            }
            if (!FOthers.isEmpty())
                FOthers.remove(key);
            FOne = cell;
            FOneKey = key;
        }
        TCell *take(quint32 key)
        {
            if (FOne && FOneKey == key)
                return std::exchange(FOne, nullptr);
            return FOthers.isEmpty() ? nullptr : FOthers.take(key);
        }
        void remove(quint32 key) { take(key); }
        bool isEmpty() const { return !FOne && FOthers.isEmpty(); }
        void clear()
        {
            FOne = nullptr;
            FOthers.clear();
        }
        template <typename Fn>
        void ForEach(Fn &&fn) const
        {
            if (FOne)
                fn(FOne);
            for (TCell *cell : FOthers)
                fn(cell);
        }

    private:
        TCell *FOne = nullptr;
        quint32 FOneKey = 0;
        QHash<quint32, TCell *> FOthers;
    };
    // Held stored cells, and those whose pointer was handed out.
    mutable THeldCells FHeld;
    mutable QHash<quint32, TCellRef> FPinned;
};

template <typename Fn>
void TCells::ForEachStoredValue(Fn &&fn) const
{
    TCell view(nullptr, 0, 0, FCommonWorkbookCellData, TCell::TNoInherit());
    view.FStored = true;
    TStoredValue v;
    FRowSlots.ForEach([&](size_t r, const TRowSlots &slots) {
        v.Row = quint16(r);
        for (const TSlot &slot : slots) {
            const quint32 key = Key(int(r), slot.Col);
            v.Col = slot.Col;
            v.Cell = nullptr;
            if (!FHeld.isEmpty())
                v.Cell = FHeld.value(key, nullptr);
            if (!v.Cell && (slot.Kind == skOther || (!FParts.isEmpty() && FParts.contains(key)))) {
                Load(key, slot, view);
                v.Cell = &view;
            }
            if (!v.Cell) {
                v.XF = XFOf(key, slot);
                switch (slot.Kind) {
                case skDouble: v.Kind = TStoredValue::vkNumber; v.Number = slot.Number; break;
                case skInt: v.Kind = TStoredValue::vkNumber; v.Number = slot.Int; break;
                case skBool: v.Kind = TStoredValue::vkBoolean; v.Boolean = slot.Int != 0; break;
                case skText: v.Kind = TStoredValue::vkText; v.Text = slot.Text; break;
                default: v.Kind = TStoredValue::vkEmpty; break;
                }
            }
            fn(static_cast<const TStoredValue &>(v));
        }
        return true;
    });
    view.FStored = false;
}

// ---------------------------------------------------- rows and columns

class TCustomRowCols;

class TCustomRowCol : public TCustomXLSItem {
public:
    TCustomRowCol(TCustomRowCols *AOwner, quint16 AIndex, PCommonWorkbookCellData ACommonCellData);
    ~TCustomRowCol() override { ForgetUnstored(); }

    quint16 Index() const { return FIndex; }
    quint8 OutlineLevel() const { return FOutlineLevel; }
    bool Changed() const { return FChanged; }
    bool SizeChanged() const { return FSizeChanged; }
    bool Hidden() const { return FHidden; }
    // True hides; false shows again.
    void SetHidden(bool value);
    void IncOutlineLevel();
    void DecOutlineLevel();
    // Size, hidden flag and format back to those of a new item; the
    // outline level and the flags stay.
    void SetDefaults();
    // Takes size, hidden flag and format of source and stores itself.
    void Assign(const TCustomRowCol &source);

    void SetFillPatternBGColorIndex(TXLColorIndex value) override;
    void SetFillPatternFGColorIndex(TXLColorIndex value) override;
    void SetFillPatternBGColorRGB(qint32 value) override;
    void SetFillPatternFGColorRGB(qint32 value) override;
    void SetFillPattern(TXLPattern value) override;
    void SetHAlign(TCellHAlignment value) override;
    void SetVAlign(TCellVAlignment value) override;
    void SetWrap(bool value) override;
    void SetRotation(quint8 value) override;
    void SetIndent(quint8 value) override;
    void SetBorderColorIndex(TCellBorderIndex edge, TXLColorIndex value) override;
    void SetBorderColorRGB(TCellBorderIndex edge, qint32 value) override;
    void SetBorderStyle(TCellBorderIndex edge, TXLBorderStyle value) override;
    void SetFormatStringIndex(int value) override;
    void SetFontBold(bool value) override;
    void SetFontItalic(bool value) override;
    void SetFontUnderline(bool value) override;
    void SetFontStrikeOut(bool value) override;
    void SetFontUnderlineStyle(TXLFontUnderlineStyle value) override;
    void SetFontSSStyle(TXLFontSSStyle value) override;
    void SetFontName(const QString &value) override;
    void SetFontColorIndex(TXLColorIndex value) override;
    void SetFontColorRGB(qint32 value) override;
    void SetFontHeight(quint16 value) override;

protected:
    // Runs fn on every stored cell of this row or column.
    virtual void ForEachCell(const std::function<void(TCell *)> &fn) const = 0;
    virtual void InitSize() = 0;
    void SetSize(double size, int sizePx);
    TCells *SheetCells() const;

    quint8 FOutlineLevel = 0;
    double FSize = 0;
    int FSizePx = 0;
    bool FHidden = false;
    quint16 FIndex;
    bool FChanged = false;
    bool FSizeChanged = false;

    friend class TCustomRowCols;
};

class TColumn : public TCustomRowCol {
public:
    TColumn(TCustomRowCols *AOwner, quint16 AIndex, PCommonWorkbookCellData ACommonCellData);

    double Width() const { return FSize; }
    void SetWidth(double value);
    int WidthPx() const { return FSizePx; }
    void SetWidthPx(int value);
    double VisibleWidth() const { return FHidden ? 0 : FSize; }
    int VisibleWidthPx() const { return FHidden ? 0 : FSizePx; }
    void Clear();

protected:
    void ForEachCell(const std::function<void(TCell *)> &fn) const override;
    void InitSize() override;
};

class TRow : public TCustomRowCol {
public:
    TRow(TCustomRowCols *AOwner, quint16 AIndex, PCommonWorkbookCellData ACommonCellData);

    double Height() const { return FSize; }
    void SetHeight(double value);
    int HeightPx() const { return FSizePx; }
    void SetHeightPx(int value);
    double VisibleHeight() const { return FHidden ? 0 : FSize; }
    int VisibleHeightPx() const { return FHidden ? 0 : FSizePx; }
    // The row counts as sized by its content again.
    void AutoFit();
    void Clear();

protected:
    void ForEachCell(const std::function<void(TCell *)> &fn) const override;
    void InitSize() override;
};

using TColumnRef = TItemRef<TColumn>;
using TRowRef = TItemRef<TRow>;

class TCustomRowCols : public TCustomXLSItems {
public:
    using TCustomXLSItems::TCustomXLSItems;

    static QByteArray ItemKey(quint16 AIndex);
    void GetItemKey(const TCustomXLSItem *item, QByteArray &key) const override;
    // An index outside the sheet raises EXLSError EXLS_BADROWCOL naming it.
    TCustomRowCol *FindItem(int AIndex) const;
    bool Exists(int AIndex) const { return FindItem(AIndex) != nullptr; }
    TCustomRowCol *Item(qint64 index) const { return static_cast<TCustomRowCol *>(ItemAt(index)); }
    // The largest outline level of the stored items.
    quint8 MaxOutlineLevel() const;

protected:
    quint32 KeyOf(const TCustomXLSItem *item) const override;
    virtual TCustomXLSItemRef NewItem(quint16 AIndex) = 0;
    virtual int LastIndex() const = 0;
    TCustomXLSItemRef GetItem(quint16 AIndex);
    bool IsRows() const;
    // Raises EXLSError EXLS_BADROWCOL naming what when index is no row
    // (no column) of the sheet.
    void RequireIndex(qint64 index, const char *what) const;
    // Items of the range back to defaults (they stay stored), their cells
    // removed.
    void ClearIndexes(int AFirst, int ALast);
    // Clears the range, then moves everything behind it up.
    void DeleteIndexes(int AFirst, int ALast);
    // Moves everything behind AAfter by ACount; what passes the end drops.
    void InsertIndexes(int AAfter, int ACount);
    // Moves or copies the items first..last to start at ADest, then their
    // cells and ranges.
    void ShiftItems(int AFirst, int ALast, int ADest, bool AMove);
    void ShiftCellsAndRanges(int AFirst, int ALast, int ADest, bool AMove);
};

class TColumns : public TCustomRowCols {
public:
    using TCustomRowCols::TCustomRowCols;

    TColumnRef GetColumn(int Index);
    TColumn *FindColumn(int Index) const;
    // The pixel width of a column as shown, without making it: a column not
    // stored, or past the sheet, at the default width.
    int VisibleWidthPx(int Index) const;

    // A column outside 0..255 raises EXLSError EXLS_BADROWCOL naming it,
    // before anything changes (as do the rows of AutoFit).
    void ClearColumns(int ALeftColumn, int ARightColumn);
    void DeleteColumns(int ALeftColumn, int ARightColumn);
    void InsertColumns(int AColumnAfter, int ColumnCountToInsert);
    void CopyColumns(int ALeftColumn, int ARightColumn, int ADestLeftColumn);
    void MoveColumns(int ALeftColumn, int ARightColumn, int ADestLeftColumn);
    void AutoFit(int ALeftColumn, int ARightColumn, int ATopRow, int ABottomRow, quint16 AMaxWidthPx);
    void AutoFit(int ALeftColumn, int ARightColumn, quint16 AMaxWidthPx);
    void AutoFit(int ALeftColumn, int ARightColumn);
    void AutoFit();

protected:
    TCustomXLSItemRef NewItem(quint16 AIndex) override;
    int LastIndex() const override { return XLSBase::MaxColumn; }
};

class TRows : public TCustomRowCols {
public:
    using TCustomRowCols::TCustomRowCols;

    TRowRef GetRow(int Index);
    TRow *FindRow(int Index) const;
    // The pixel height of a row as shown, without making it: a row not
    // stored, or past the sheet, at the default height.
    int VisibleHeightPx(int Index) const;

    // A row outside 0..65535 raises EXLSError EXLS_BADROWCOL naming it,
    // before anything changes.
    void ClearRows(int ATopRow, int ABottomRow);
    void DeleteRows(int ATopRow, int ABottomRow);
    void InsertRows(int ARowAfter, int RowCountToInsert);
    void CopyRows(int ATopRow, int ABottomRow, int ADestTopRow);
    void MoveRows(int ATopRow, int ABottomRow, int ADestTopRow);

protected:
    TCustomXLSItemRef NewItem(quint16 AIndex) override;
    int LastIndex() const override { return XLSBase::MaxRow; }
};

// ------------------------------------------------------------- ranges

// A set of rectangles of a sheet that hands values and formats to its
// cells; a named range becomes a defined name when written.
class TRange : public TRangeRects {
public:
    explicit TRange(TSheet *ASheet);
    // Raises EXLSError EXLS_BADROWCOL for a text that is no list of areas.
    TRange(TSheet *ASheet, const QString &ARangeA1Ref);

    bool Empty() const { return RectsCount() == 0; }
    bool Merged() const { return FMerged; }
    QString Name() const { return FName; }
    // A name with a blank raises EXLSError EXLS_INVALIDNAME.
    void SetName(const QString &value);
    // Whether the name belongs to the range's sheet alone (a sheet-local
    // name: the sheet's formulas mean it before a workbook name of that
    // text, and other sheets may hold one alike) rather than to the whole
    // workbook. A name already held in the new scope raises
    // EXLS_INVALIDNAME naming it; nothing changes.
    bool Local() const { return FLocal; }
    void SetLocal(bool value);
    TSheet *Sheet() const { return FSheet; }
    // The palette of the range's workbook (the default one without a sheet).
    const XLSFormat::TPalette &Palette() const;

    void SetFillPatternBGColorIndex(TXLColorIndex v);
    void SetFillPatternFGColorIndex(TXLColorIndex v);
    void SetFillPatternBGColorRGB(qint32 v);
    void SetFillPatternFGColorRGB(qint32 v);
    void SetFillPattern(TXLPattern v);
    void SetFontBold(bool v);
    void SetFontItalic(bool v);
    void SetFontUnderline(bool v);
    void SetFontStrikeOut(bool v);
    void SetFontUnderlineStyle(TXLFontUnderlineStyle v);
    void SetFontSSStyle(TXLFontSSStyle v);
    void SetFontName(const QString &v);
    void SetFontColorIndex(TXLColorIndex v);
    void SetFontColorRGB(qint32 v);
    void SetFontHeight(quint16 v);
    void SetFormatStringIndex(int v);
    void SetHAlign(TCellHAlignment v);
    void SetVAlign(TCellVAlignment v);
    void SetWrap(bool v);
    void SetRotation(quint8 v);
    void SetIndent(quint8 v);
    void SetLocked(bool v);
    // A merged range gives these to its top-left cell only.
    void SetValue(const QVariant &v);
    void SetFormula(const QString &v);
    void SetHyperlink(const QString &v);
    void SetHyperlinkType(TCellHyperlinkType v);

    // Clear on every cell of every rectangle.
    void Clear();
    // Merging a range whose rectangles overlap a merged rectangle (its own
    // or another range's) raises EXLSError EXLS_BADROWCOL; nothing changes.
    void MergeCells();
    void UnMergeCells();
    void BordersOutline(TXLColorIndex AColorIndex, TXLBorderStyle AStyle);
    void BordersOutlineRGB(qint32 AColorRGB, TXLBorderStyle AStyle);
    void BordersEdge(TXLColorIndex AColorIndex, TXLBorderStyle AStyle, TCellBorderIndex Edge);
    void BordersEdgeRGB(qint32 AColorRGB, TXLBorderStyle AStyle, TCellBorderIndex Edge);
    // Takes name, merged flag and rectangles of source.
    void Assign(const TRange &source);
    // Sets the merged flag of the range and of its cells, without checks
    // (block moves take merged areas along this way).
    void SetMergedFlags(bool value);

private:
    void ForEachCell(const std::function<void(TCell &)> &fn) const;
    // Raises EXLS_INVALIDNAME when name is taken in the workbook's scope,
    // or with local in the scope of the range's sheet.
    void RequireFree(const QString &name, bool local) const;
    void FirstCell(const std::function<void(TCell &)> &fn) const;

    TSheet *FSheet;
    QString FName;
    bool FLocal = false;
    bool FMerged = false;
};

class TRanges {
public:
    explicit TRanges(TSheet *ASheet) : FSheet(ASheet) {}
    TSheet *Sheet() const { return FSheet; }
    TRange *Add();
    // Runs shift (which moves cells and rectangles) with the merged ranges
    // unmerged, and merges them again afterwards: flags are cleared where
    // the areas were before anything moves, so one area's move never clears
    // the flags of another that lands there. shift gets the merged ranges.
    void ShiftWithMergedFlagsLifted(const std::function<void(const std::vector<TRange *> &)> &shift);
    // Raises EXLSError EXLS_BADROWCOL (and adds nothing) for a bad text.
    TRange *AddFromA1Ref(const QString &ARangeA1Ref);
    TRange *GetItem(int index) const { return FItems.at(size_t(index)).get(); }
    int RangesCount() const { return int(FItems.size()); }

private:
    TSheet *FSheet;
    std::vector<std::unique_ptr<TRange>> FItems;
};

// --------------------------------------------------------- page setup

// One part (left, centre or right) of a page header or footer. The format
// keeps the three parts in one text of at most MaxHeaderFooter characters,
// each part that is not empty after "&L", "&C" or "&R": a text that would
// make it longer raises EXLSError EXLS_VALUETOOLONG naming it, and the part
// keeps its old text.
class THeaderFooterPart {
public:
    static constexpr int MaxHeaderFooter = 255;

    THeaderFooterPart(const THeaderFooterPart &) = delete;
    THeaderFooterPart &operator=(const THeaderFooterPart &other) { return *this = other.FText; }
    THeaderFooterPart &operator=(const QString &text);
    operator const QString &() const { return FText; }
    const QString &Text() const { return FText; }
    bool isEmpty() const { return FText.isEmpty(); }

    // The one text of a header or footer.
    static QString Compose(const QString &left, const QString &centre, const QString &right);

private:
    friend class TPageSetup;
    // The reader keeps the texts a file holds, also longer ones.
    friend class XLSReader::TXLSReader;
    THeaderFooterPart(const THeaderFooterPart *left, const THeaderFooterPart *centre,
                      const THeaderFooterPart *right)
        : FParts{left, centre, right} {}

    QString FText;
    // The three parts of the same header or footer, this one among them,
    // in their order in its text.
    const THeaderFooterPart *FParts[3];
};

class TPageSetup {
public:
    explicit TPageSetup(TSheet *ASheet);

    TRange &PrintArea() { return FPrintArea; }
    const TRange &PrintArea() const { return FPrintArea; }
    int PrintRowsOnEachPageFrom() const { return FPrintRowsOnEachPageFrom; }
    int PrintRowsOnEachPageTo() const { return FPrintRowsOnEachPageTo; }
    int PrintColumnsOnEachPageFrom() const { return FPrintColumnsOnEachPageFrom; }
    int PrintColumnsOnEachPageTo() const { return FPrintColumnsOnEachPageTo; }
    // -1 means none.
    void PrintTitleRows(int RowFrom, int RowTo);
    void PrintTitleColumns(int ColumnFrom, int ColumnTo);
    // Copies the print area's rectangles (added), the titles and every
    // setting.
    void Assign(const TPageSetup &source);

    XLSFormat::TXLPaperSize PaperSize = XLSFormat::xlPaperDefault;
    bool Zoom = true;
    // The print scale in percent; one outside MinScale..MaxScale raises
    // EXLSError EXLS_BADARGUMENT naming it, and the old scale stays.
    static constexpr int MinScale = 10;
    static constexpr int MaxScale = 400;
    quint16 Scale() const { return FScale; }
    void SetScale(int value);
    quint16 StartPageNum = 65535;
    quint16 FitPagesWidth = 1;
    quint16 FitPagesHeight = 1;
    XLSFormat::TXLSPrintOrder PrintPagesOrder = XLSFormat::xlDownOver;
    XLSFormat::TXLSPageOrientation Orientation = XLSFormat::xlPortrait;
    double HeaderMargin = 0.5;
    double FooterMargin = 0.5;
    double TopMargin = 1.0;
    double BottomMargin = 1.0;
    double LeftMargin = 0.8;
    double RightMargin = 0.8;
    bool BlackAndWhite = false;
    bool Draft = false;
    bool PrintGrid = false;
    bool PrintRowColLabels = false;
    bool CenterHorizontally = false;
    bool CenterVertically = false;
    THeaderFooterPart HeaderText{&HeaderTextLeft, &HeaderText, &HeaderTextRight};
    THeaderFooterPart HeaderTextRight{&HeaderTextLeft, &HeaderText, &HeaderTextRight};
    THeaderFooterPart HeaderTextLeft{&HeaderTextLeft, &HeaderText, &HeaderTextRight};
    THeaderFooterPart FooterText{&FooterTextLeft, &FooterText, &FooterTextRight};
    THeaderFooterPart FooterTextRight{&FooterTextLeft, &FooterText, &FooterTextRight};
    THeaderFooterPart FooterTextLeft{&FooterTextLeft, &FooterText, &FooterTextRight};
    bool RowGroupAtTop = false;
    bool ColumnGroupAtLeft = false;

private:
    quint16 FScale = 100;
    TSheet *FSheet;
    TRange FPrintArea;
    int FPrintRowsOnEachPageFrom = -1;
    int FPrintRowsOnEachPageTo = -1;
    int FPrintColumnsOnEachPageFrom = -1;
    int FPrintColumnsOnEachPageTo = -1;
};

// ------------------------------------------------------------ pictures

enum TXLSImageType { xlimgNone, xlimgBMP, xlimgJPG, xlimgPNG, xlimgWMF, xlimgEMF };

class TXLSImage {
public:
    TXLSImage(const QString &AFileName, int ALeftColumn, int ATopRow, int ARightColumn,
              int ABottomRow);
    // Takes ownership of Stream.
    TXLSImage(std::unique_ptr<TEasyStream> Stream, int ALeftColumn, int ATopRow, int ARightColumn,
              int ABottomRow);
    static std::unique_ptr<TXLSImage> CreatePx(const QString &AFileName, int ALeftColumn,
                                               int ATopRow, int ALeftColumnOffsetPx,
                                               int ATopRowOffsetPx, int AStretchToWidthPx,
                                               int AStretchToHeightPx);
    static std::unique_ptr<TXLSImage> CreateFromStreamPx(std::unique_ptr<TEasyStream> Stream,
                                                         int ALeftColumn, int ATopRow,
                                                         int ALeftColumnOffsetPx,
                                                         int ATopRowOffsetPx, int AStretchToWidthPx,
                                                         int AStretchToHeightPx);

    QString FileName() const { return FFileName; }
    int LeftColumn() const { return FLeftColumn; }
    int TopRow() const { return FTopRow; }
    int RightColumn() const { return FRightColumn; }
    int BottomRow() const { return FBottomRow; }
    int LeftColumnOffsetPx() const { return FLeftColumnOffsetPx; }
    int TopRowOffsetPx() const { return FTopRowOffsetPx; }
    int StretchToWidthPx() const { return FStretchToWidthPx; }
    int StretchToHeightPx() const { return FStretchToHeightPx; }
    // The picture bytes, or nullptr for a file picture.
    TEasyStream *ImageData() const { return FImageData.get(); }
    TXLSImageType ImageType();
    // Writes the picture as a file of its kind; with AutoExtension the
    // kind's extension is appended.
    void SaveAs(const QString &AFileName, bool AutoExtension);

private:
    QByteArray Bytes() const;

    QString FFileName;
    int FLeftColumn, FTopRow, FRightColumn, FBottomRow;
    int FStretchToWidthPx = 0, FStretchToHeightPx = 0;
    int FLeftColumnOffsetPx = 0, FTopRowOffsetPx = 0;
    std::unique_ptr<TEasyStream> FImageData;
    TXLSImageType FImageType = xlimgNone;
    int FBLIPType = 1;
};

class TXLSImages {
public:
    TXLSImage *Add(const QString &AFileName, int ALeftColumn, int ATopRow);
    TXLSImage *AddStretch(const QString &AFileName, int ALeftColumn, int ATopRow, int ARightColumn,
                          int ABottomRow);
    // Copies AStreamBytesToRead bytes from AStreamPositionFrom (0 bytes: the
    // whole source from its start).
    TXLSImage *AddFromStream(const TEasyStream &AStream, qint64 AStreamPositionFrom,
                             qint64 AStreamBytesToRead, int ALeftColumn, int ATopRow);
    TXLSImage *AddStretchFromStream(const TEasyStream &AStream, qint64 AStreamPositionFrom,
                                    qint64 AStreamBytesToRead, int ALeftColumn, int ATopRow,
                                    int ARightColumn, int ABottomRow);
    TXLSImage *AddPx(const QString &AFileName, int ALeftColumn, int ATopRow,
                     int ALeftColumnOffsetPx, int ATopRowOffsetPx);
    TXLSImage *AddStretchPx(const QString &AFileName, int ALeftColumn, int ATopRow,
                            int ALeftColumnOffsetPx, int ATopRowOffsetPx, int AStretchToWidthPx,
                            int AStretchToHeightPx);
    TXLSImage *AddFromStreamPx(const TEasyStream &AStream, qint64 AStreamPositionFrom,
                               qint64 AStreamBytesToRead, int ALeftColumn, int ATopRow,
                               int ALeftColumnOffsetPx, int ATopRowOffsetPx);
    TXLSImage *AddStretchFromStreamPx(const TEasyStream &AStream, qint64 AStreamPositionFrom,
                                      qint64 AStreamBytesToRead, int ALeftColumn, int ATopRow,
                                      int ALeftColumnOffsetPx, int ATopRowOffsetPx,
                                      int AStretchToWidthPx, int AStretchToHeightPx);
    TXLSImage *AddItem(std::unique_ptr<TXLSImage> AImage);
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    TXLSImage *GetItem(int index) const { return FItems.at(size_t(index)).get(); }
    int Count() const { return int(FItems.size()); }

private:
    std::vector<std::unique_ptr<TXLSImage>> FItems;
};

// --------------------------------------------------------------- sheets

struct TSheetWindowOptions {
    bool DisplayGrids = true;
    bool DisplayRightToLeft = false;
    bool DisplayRowColHeaders = true;
    bool DisplayZero = true;
    XLSRects::TCellCoord FreezePoint;
    quint8 ZoomPercent = 100;
    bool PageBreakPreview = false;
};

// A sheet's autofilter as a file holds it: the area of its built-in name
// _FilterDatabase, and its AUTOFILTERINFO, FILTERMODE and AUTOFILTER
// records (number and body, in the file's order), which a save writes back
// as they were read. The records name columns counted from the area's
// first and no sheet, so they hold wherever the sheet goes.
struct TSheetAutoFilter {
    XLSRects::TRangeRects Area;
    std::vector<std::pair<quint16, QByteArray>> Records;
};

// The protection of a sheet or of a workbook's structure: with a password
// (its verifier is not 0) or without one, as other programs protect
// (PROTECT 1 beside PASSWORD 0).
class TProtection {
public:
    bool IsProtected() const { return FProtected; }
    void SetProtected(bool value) { FProtected = value; }
    quint16 PasswordHash() const { return FPasswordHash; }
    // A verifier other than 0 protects.
    void SetPasswordHash(quint16 value)
    {
        FPasswordHash = value;
        FProtected = FProtected || value != 0;
    }
    // Passwords of more than 15 characters raise EXLSError EXLS_BADPASSWORD,
    // before anything changes.
    void Protect(const QByteArray &APassword);
    // Protection without a password opens with any; false, and still
    // protected, for a wrong password.
    bool UnProtect(const QByteArray &APassword);
    void Clear() { *this = TProtection(); }

private:
    bool FProtected = false;
    quint16 FPasswordHash = 0;
};

class TSheets;

// How a sheet shows in the sheet tabs, as the file holds it.
enum TSheetVisibility : quint8 { svVisible = 0, svHidden = 1, svVeryHidden = 2 };

class TSheet {
public:
    explicit TSheet(TWorkbook *AWbk);
    ~TSheet();
    TSheet(const TSheet &) = delete;
    TSheet &operator=(const TSheet &) = delete;

    TWorkbook *Workbook() const { return FWbk; }
    TCells *Cells() const { return FCells.get(); }
    TColumns *Columns() const { return FColumns.get(); }
    TRows *Rows() const { return FRows.get(); }
    TRanges *Ranges() const { return FRanges.get(); }
    TPageSetup *PageSetup() const { return FPageSetup.get(); }
    XLSRects::TCellCoords &PageBreaks() { return FPageBreaks; }
    const XLSRects::TCellCoords &PageBreaks() const { return FPageBreaks; }
    TXLSImages *Images() const { return FImages.get(); }
    XLSCellValidation::TCellValidations *CellValidations() const { return FCellValidations.get(); }
    XLSCellComment::TCellComments *CellComments() const { return FCellComments.get(); }
    // The links over areas of more than one cell, each kept once; the cells
    // inside find theirs here (TCell::Hyperlink).
    XLSHyperlink::THyperlinkAreas *HyperlinkAreas() const { return FHyperlinkAreas.get(); }

    int Index() const { return FIndex; }
    QString Name() const { return FName; }
    // Raises EXLSError EXLS_BADSHEETNAMELENGTH or EXLS_BADSHEETNAME (also
    // for the sheet's own current name); the old name then stays.
    void SetName(const QString &value);
    // Shown in the sheet tabs, hidden (the user may show it again) or very
    // hidden (only a program may).
    TSheetVisibility Visibility() const { return FVisibility; }
    // A value that is none of the three raises EXLSError EXLS_BADARGUMENT
    // naming it, and nothing changes.
    void SetVisibility(TSheetVisibility value);
    bool Visible() const { return FVisibility == svVisible; }
    // Hides a shown sheet (a very hidden one stays very hidden) or shows it.
    void SetVisible(bool value)
    {
        if (value || FVisibility == svVisible)
            FVisibility = value ? svVisible : svHidden;
    }

    TSheetWindowOptions WindowOptions;
    TSheetAutoFilter AutoFilter;

    void GroupRows(int ARowFrom, int ARowTo);
    void UnGroupRows(int ARowFrom, int ARowTo);
    void GroupColumns(int AColumnFrom, int AColumnTo);
    void UnGroupColumns(int AColumnFrom, int AColumnTo);
    bool FindMergedRectContainingCellCoord(int ARow, int AColumn, TRangeRect &ARect) const;
    bool FindMergedRectContainingCell(const TCell &ACell, TRangeRect &ARect) const;
    // The smallest rectangle holding every stored cell; false without one.
    bool GetUsedRect(TRangeRect &ARect) const;
    void Freeze(int ARow, int AColumn);
    void UnFreeze() { Freeze(0, 0); }

    // Protected with a password or without one (see TProtection).
    bool IsProtected() const { return FProtection.IsProtected(); }
    void SetProtected(bool value) { FProtection.SetProtected(value); }
    quint16 ProtectPasswordHash() const { return FProtection.PasswordHash(); }
    void SetProtectPasswordHash(quint16 value) { FProtection.SetPasswordHash(value); }
    quint16 ProtectMode() const { return FProtectMode; }
    void SetProtectMode(quint16 value) { FProtectMode = value; }
    // Passwords of more than 15 characters raise EXLSError EXLS_BADPASSWORD.
    void Protect(const QByteArray &APassword) { ProtectWithMode(APassword, 0x4400); }
    void ProtectWithMode(const QByteArray &APassword, quint16 AProtectMode);
    // A sheet protected without a password opens with any.
    bool UnProtect(const QByteArray &APassword);
    void UnProtectWithoutPassword();

    // The used rectangle (without stored cells nothing at all, not even a
    // file) or a given rectangle as a web page or as CSV or TAB text.
    void SaveAsHTML(const QString &AFileName) const;
    void SaveToStreamAsHTML(QIODevice *AStream) const;
    void SaveRectAsHTML(const QString &AFileName, const TRangeRect &ARect) const;
    void SaveRectToStreamAsHTML(QIODevice *AStream, const TRangeRect &ARect) const;
    void SaveAsTXT(const QString &AFileName, XLSBase::TTXTFileType AFileType) const;
    void SaveToStreamAsTXT(QIODevice *AStream, XLSBase::TTXTFileType AFileType) const;
    void SaveRectAsTXT(const QString &AFileName, XLSBase::TTXTFileType AFileType,
                       const TRangeRect &ARect) const;
    void SaveRectToStreamAsTXT(QIODevice *AStream, XLSBase::TTXTFileType AFileType,
                               const TRangeRect &ARect) const;

    // Copies cells, links over areas, rows, columns, ranges, page setup,
    // page breaks, pictures (by file name and anchor), window options and
    // the autofilter of source. The ranges keep the names that are the
    // source sheet's own (they become this sheet's own); a name of the
    // workbook stays with the source's range alone.
    void Assign(const TSheet &source);
    void RenumberIndex();

private:
    friend class TSheets;

    TWorkbook *FWbk;
    std::unique_ptr<TCells> FCells;
    std::unique_ptr<TColumns> FColumns;
    std::unique_ptr<TRows> FRows;
    std::unique_ptr<TRanges> FRanges;
    int FIndex = 0;
    QString FName;
    std::unique_ptr<TPageSetup> FPageSetup;
    XLSRects::TCellCoords FPageBreaks;
    std::unique_ptr<TXLSImages> FImages;
    TProtection FProtection;
    quint16 FProtectMode = 0x4400;
    std::unique_ptr<XLSCellValidation::TCellValidations> FCellValidations;
    std::unique_ptr<XLSCellComment::TCellComments> FCellComments;
    std::unique_ptr<XLSHyperlink::THyperlinkAreas> FHyperlinkAreas;
    TSheetVisibility FVisibility = svVisible;
};

// The longest sheet name spreadsheet programs accept.
constexpr int MaxSheetName = 31;

class TSheets {
public:
    explicit TSheets(TWorkbook *AWbk) : FWbk(AWbk) {}

    // Raises EXLSError with the code of CheckSheetName, or EXLS_VALUETOOLONG
    // past XLSBase::MaxSheets sheets.
    TSheet *Add(const QString &ASheetName);
    // Outside 0..Count-1 raises EXLSError EXLS_INDEXOUTOFRANGE
    // "List index (i) out of bounds !".
    TSheet *GetSheet(int index) const;
    int GetSheetsCount() const { return int(FSheets.size()); }
    int Count() const { return GetSheetsCount(); }
    // A copy of the sheet ASourceInd, named ANewSheetName, at ADestInd. The
    // source sheet's own names, ranges and formula names, come along as the
    // copy's own (a formula name's references to the source sheet then
    // name the copy), so that the copy's formulas mean its own names.
    TSheet *Copy(int ASourceInd, int ADestInd, const QString &ANewSheetName);
    void Delete(int Ind);
    void DeleteByName(const QString &ASheetName);
    void Clear();
    TSheet *FindByName(const QString &AName) const;
    // EXLS_BADSHEETNAMELENGTH (empty, or longer than MaxSheetName; while a
    // file is read, than the 255 characters its record holds),
    // EXLS_BADSHEETNAME (one of [ ] : * ? / \ in it, an apostrophe first or
    // last, blank, or the name of a sheet, compared without case) or 0.
    int CheckSheetName(const QString &AName) const;
    // The same, raising EXLSError naming the sheet name.
    void RequireSheetName(const QString &AName) const;

private:
    friend class TSheet;
    void Renumber();
    // Raises EXLSError EXLS_VALUETOOLONG when the workbook holds
    // XLSBase::MaxSheets sheets already.
    void RequireRoom() const;
    // Puts sheet at position at and renumbers.
    void Insert(size_t at, std::unique_ptr<TSheet> sheet);
    // The names of the sheets, case-folded, made again after a change.
    const QSet<QString> &FoldedNames() const;

    TWorkbook *FWbk;
    std::vector<std::unique_ptr<TSheet>> FSheets;
    mutable QSet<QString> FFoldedNames;
    mutable bool FFoldedNamesValid = false;
};

// A defined name whose value is a formula or a constant (Rate = 0.07) rather
// than areas of a sheet, as read from a file (a name of one sheet over
// another sheet's cells, or over a deleted sheet's: #REF!A1, too).
// SheetIndex is the sheet it belongs to, or -1 for the whole workbook.
struct TFormulaName {
    QString Name;
    QString Formula;
    int SheetIndex = -1;
};

class TWorkbook {
public:
    explicit TWorkbook(int ASheetCount);
    ~TWorkbook();
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;

    TSheets *Sheets() const { return FSheets.get(); }
    TFormatStrings *FormatStrings() const { return FFormatStrings.get(); }
    TVirtualFontTable *FontTable() const { return FFontTable.get(); }
    TVirtualXFTable *XFTable() const { return FXFTable.get(); }
    XLSLinkTable::TXLSLinkTable *LinkTable() const { return FLinkTable.get(); }
    PCommonWorkbookCellData CommonCellData() { return &FCommonWorkbookCellData; }
    // This workbook's own code page, list separator, palette, locale and
    // text measurer.
    XLSSettings::TWorkbookSettings &Settings() { return FSettings; }
    const XLSSettings::TWorkbookSettings &Settings() const { return FSettings; }

    // Frees sheets and tables and starts with empty ones (no sheets).
    void Clear();
    TSheet *SheetByName(const QString &ASheetName) const { return FSheets->FindByName(ASheetName); }
    // The texts of the workbook's text cells, each kept once.
    const TCellTexts &CellTexts() const { return *FCellTexts; }
    void SetProcessingState(TXLSProcessingState State) { FCommonWorkbookCellData.ProcessingState = State; }
    // The defined names that are formulas; range names live in the sheets.
    std::vector<TFormulaName> &FormulaNames() { return FFormulaNames; }
    const std::vector<TFormulaName> &FormulaNames() const { return FFormulaNames; }
    // The add-in functions the workbook's formulas call (names in upper
    // case) besides those spreadsheet programs carry, as read from a file.
    QSet<QString> &AddinFunctions() { return FAddinFunctions; }
    // Whether a range or a formula name other than except is called name
    // (compared without case, as formulas name it) in scope: -1 the names
    // of the whole workbook, else the own names of sheet scope.
    bool HasDefinedName(const QString &name, int scope = -1, const TRange *except = nullptr) const;
    // A range is given the name: HasDefinedName looks at the holders of a
    // text only when some range or formula name has held it.
    void NoteDefinedName(const QString &name);
    // Carries every formula of the workbook (cells and formula names) from
    // the sheet oldName to newName; an empty newName turns references to
    // the sheet into #REF! (see XLSFormula::RenameSheetInFormula).
    void RenameSheetInFormulas(const QString &oldName, const QString &newName);
    // Compiles a cell's formula as a save would, against the workbook's
    // sheets and names as they are now: raises what the compiler raises,
    // or EXLS_VALUETOOLONG naming the cell and formula when its tokens
    // do not fit the cell's record.
    void RequireFormula(const QString &formula, const TSheet &sheet, int row, int col) const;

    // The structure protected with a password or without one (see
    // TProtection).
    bool IsProtected() const { return FProtection.IsProtected(); }
    void SetProtected(bool value) { FProtection.SetProtected(value); }
    quint16 ProtectPasswordHash() const { return FProtection.PasswordHash(); }
    void SetProtectPasswordHash(quint16 value) { FProtection.SetPasswordHash(value); }
    void Protect(const QByteArray &APassword) { FProtection.Protect(APassword); }
    bool UnProtect(const QByteArray &APassword) { return FProtection.UnProtect(APassword); }
    void UnProtectWithoutPassword() { FProtection.Clear(); }

private:
    void CreateTables();

    XLSSettings::TWorkbookSettings FSettings;
    std::unique_ptr<TCellTexts> FCellTexts;
    std::unique_ptr<TSheets> FSheets;
    std::unique_ptr<TFormatStrings> FFormatStrings;
    std::unique_ptr<TVirtualFontTable> FFontTable;
    std::unique_ptr<TVirtualXFTable> FXFTable;
    TCommonWorkbookCellData FCommonWorkbookCellData;
    TProtection FProtection;
    std::unique_ptr<XLSLinkTable::TXLSLinkTable> FLinkTable;
    std::vector<TFormulaName> FFormulaNames;
    QSet<QString> FAddinFunctions;
    // The texts, case-folded, of every range and formula name there is (and
    // of some there were): a text not among them is no name, so that a
    // name is added without a walk over all others. Ranges add theirs when
    // named. The formula names can change anywhere through FormulaNames(),
    // in place too: each look-up takes in the text of every formula name
    // that is not the one it took in last (FFormulaNamesTaken, each a copy
    // sharing the name's own characters, which a change in place does not
    // keep), comparing where the characters are and how many, not the
    // texts.
    mutable QSet<QString> FNamesSeen;
    mutable bool FNamesSeenValid = false;
    mutable std::vector<QString> FFormulaNamesTaken;
    // The link table and compiler RequireFormula fills and uses, kept
    // between calls (the compiler's function table is made once). The
    // table is filled again only when the sheet and defined names it was
    // filled from (FCheckNames) changed, or when a compile added to it
    // (its items, documents and names counted in FCheckShape).
    mutable std::unique_ptr<XLSLinkTable::TXLSLinkTable> FCheckLinks;
    mutable std::unique_ptr<XLSFormula::TXLSFormulaParser> FCheckParser;
    mutable QChar FCheckSeparator;
    mutable QList<std::pair<QString, int>> FCheckNames;  // text, and sheet or -1
    mutable qint64 FCheckShape[3] = {};
};

// A cell as messages name it ("Sheet1!B3"), and a formula as they quote it:
// "=" and the formula, cut after 60 characters; control characters and
// line breaks of either shown by their codes (XLSBase::TextInMessage).
QString CellInMessage(const TSheet &sheet, int row, int col);
QString FormulaInMessage(const QString &formula);

}  // namespace XLSWorkbook
