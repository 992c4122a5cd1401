// Cells: values, extra data, inherited formats, and block moves.

#include "XLSWorkbook.h"
#include "XLSRichString.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace XLSWorkbook {

using XLSBase::EXLSError;

namespace {

// Each key below names one piece of a cell's extra data. All pieces share the single byte string
// FData.StringData, and every getter and setter in this file reaches its piece through one of
// these keys and the XLSBase part functions.
const QByteArray PartFormula("F");
const QByteArray PartHyperlink("H");
const QByteArray PartHyperlinkType("L");
const QByteArray PartHyperlinkDescription("D");
const QByteArray PartHyperlinkTooltip("Q");
const QByteArray PartRich("R");
const QByteArray PartArrayArea("A");
const QByteArray PartErrorResult("E");
const QByteArray PartFormulaTokens("T");
const QByteArray PartReadSerial("S");

// Freed cell objects kept for reuse. Plain data: nothing of it is torn
// down at exit, so a cell let go by a late static destructor still finds it.
// Sanitizer builds keep none, so that a cell used after its release is
// still caught.
#if defined(__SANITIZE_ADDRESS__)
#define QV_KEEP_CELLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_KEEP_CELLS 0
#endif
#endif
#ifndef QV_KEEP_CELLS
#define QV_KEEP_CELLS 32
#endif
// Freed blocks of exactly one TCell are parked here, up to KeptCells of them. With the sanitizer
// value 0 the array still gets one element so that its declaration stays legal, but the count
// tests in operator new and delete never use it.
constexpr int KeptCells = QV_KEEP_CELLS;
void *KeptCellMemory[KeptCells > 0 ? KeptCells : 1];
int KeptCellCount = 0;

}  // namespace

// Hands back the block parked last when the request is exactly one TCell. A request of another
// size, or an empty pool, goes to the global allocator.
void *TCell::operator new(size_t size)
{
    if (size == sizeof(TCell) && KeptCellCount > 0)
        return KeptCellMemory[--KeptCellCount];
    return ::operator new(size);
}

// Parks the block while there is room, so handles made and released in a row (as Hold and the
// walks do) need no heap call. Blocks of another size, or blocks beyond KeptCells, are freed.
void TCell::operator delete(void *memory, size_t size)
{
    if (size == sizeof(TCell) && KeptCellCount < KeptCells) {
        KeptCellMemory[KeptCellCount++] = memory;
        return;
    }
    ::operator delete(memory);
}

// Sorts a variant's type into the kinds a cell accepts. For example, a qint64 (LongLong) is a
// Number, a QTime falls to Unsupported, and a default QVariant is Empty. SetValue refuses both
// Unsupported and Empty.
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
    // A cell built while a file is read takes its format from the record being read, so only
    // outside reading does it inherit row and column formatting. Without common data nothing is
    // inherited.
    FData.Row = ARow;
    FData.Col = ACol;
    if (ACommonCellData && ACommonCellData->ProcessingState != XLSBase::psReading)
        InheritRowColumnFormat();
}

// This form never inherits. Hold and ForEachStoredCell use it, and Load then writes the stored
// format index over whatever the cell holds.
TCell::TCell(TCells *AOwner, quint16 ARow, quint16 ACol, PCommonWorkbookCellData ACommonCellData,
             TNoInherit)
    : TCustomXLSItem(AOwner, ACommonCellData)
{
    FData.Row = ARow;
    FData.Col = ACol;
}

// A stored cell that still has its list goes back through LetGo, which writes its data into its
// slot. A cell that was never stored, or was cut loose by RemoveWhere or by the list's destructor
// (FOwner cleared), goes to ForgetUnstored instead.
TCell::~TCell()
{
    if (FStored && FOwner)
        static_cast<TCells *>(FOwner)->LetGo(this);
    else
        ForgetUnstored();
}

// First asks InheritedXF. When only the row or only the column differs from the default format,
// that index is taken whole. InheritedXF gives -1 only when both a row and a column record exist,
// so row and col below are non-null and the properties are merged one by one.
void TCell::InheritRowColumnFormat()
{
    auto cells = static_cast<TCells *>(FOwner);
    if (!cells || !cells->Owner())
        return;
    const int inherited = cells->InheritedXF(FData.Row, FData.Col);
    if (inherited >= 0) {
        FXFTableIndex = inherited;
        return;
    }
    TSheet *sheet = cells->Owner();
    const TRow *row = sheet->Rows()->FindRow(FData.Row);
    const TColumn *col = sheet->Columns()->FindColumn(FData.Col);
    // Both formatted: the row's values win where it differs from the
    // default, the column's fill the rest.
    const bool prevent = cells->PreventStoreItems();
    // While the flag is set, StoreItem returns at once, so the setters below change the cell
    // without entering it into the store. The caller's own setting is put back at the end.
    cells->SetPreventStoreItems(true);
    // Takes the row's value unless it equals the default, else the column's. For example, with row
    // font height 10 (the default) and column 12 the cell gets 12; with row 14 and column 12 it
    // gets 14. The flags further down are OR-ed instead, so a true on either side makes the cell
    // true.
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

// Checks in order: the kind, then the text's length and form, then the date's range. Only after
// every check passes does it touch the format or the value, so a refused value leaves the cell
// unchanged.
void TCell::SetValue(const QVariant &V)
{
    const TValueKind kind = ValueKind(V);
    if (kind == TValueKind::Unsupported || kind == TValueKind::Empty)
        throw EXLSError(XLSBase::EXLS_BADCELLVALUE);
    // Measured in place: no copy of the text (a byte text is one character
    // a byte, and is copied only to name it when refused).
    if (V.typeId() == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(V.constData());
        XLSBase::RequireLength(text, MaxCellText, "cell text");
        XLSBase::RequireWellFormed(text, "cell text");
    } else if (V.typeId() == QMetaType::QByteArray) {
        const QByteArray &bytes = *static_cast<const QByteArray *>(V.constData());
        // A byte text counts one character per byte, so its size is its length. Only a text over
        // the limit is widened, so that RequireLength raises with the text in its message.
        if (bytes.size() > MaxCellText)
            XLSBase::RequireLength(QString::fromLatin1(bytes), MaxCellText, "cell text");
    }
    if (kind == TValueKind::Date) {
        // The format counts days from 1900-01-01 (or, in a workbook of the
        // 1904 date system, from 1904-01-01) up to 9999-12-31.
        const QDate date = V.typeId() == QMetaType::QDate ? V.toDate() : V.toDateTime().date();
        // Without settings, the 1900 lower bound applies.
        const bool date1904 = FCommonCellData && FCommonCellData->Settings &&
                              FCommonCellData->Settings->Date1904;
        // For example, 1899-12-31 in a 1900 workbook raises EXLS_BADDATE naming "1899-12-31", and
        // a default QDate is reported as "invalid date". A QDateTime must also be valid as a
        // whole, time included.
        if (!date.isValid() || (V.typeId() == QMetaType::QDateTime && !V.toDateTime().isValid()) ||
            date < QDate(date1904 ? 1904 : 1900, 1, 1) || date > QDate(9999, 12, 31))
            throw EXLSError::CreateFmt(XLSBase::EXLS_BADDATE,
                                       date.isValid() ? date.toString(Qt::ISODate)
                                                      : QStringLiteral("invalid date"));
    }
    // Format 13 is given only when the cell turns into a date from another kind and still has
    // format string index 0. A date written over a date, or a cell with its own nonzero format
    // index, keeps its format.
    if (kind == TValueKind::Date && ValueKind(FData.Value) != TValueKind::Date &&
        FormatStringIndex() == 0)
        SetFormatStringIndex(13);
    // The type IDs are compared first because QVariant equality can hold across numeric types: an
    // int 1 and a double 1.0 may compare equal, and the type change would then be lost.
    if (FData.Value.typeId() != V.typeId() || FData.Value != V) {
        FData.Value = V;
        // The read serial belongs to the value read from the file, so it is emptied once the value
        // changes. The test skips creating any part storage for cells that have none.
        if (!FData.StringData.isEmpty())
            SetPart(PartReadSerial, QByteArray());
    }
    // Notify runs even when the value was unchanged.
    Notify();
}

// Every part write in the cell goes through here. Each key's piece is replaced in the one shared
// byte string.
void TCell::SetPart(const QByteArray &key, QByteArrayView value)
{
    XLSBase::SetCellDataPart(FData.StringData, key, value);
}

// The formula is held as UTF-16LE bytes. An empty part string returns at once, with no part
// search.
QString TCell::Formula() const
{
    if (FData.StringData.isEmpty())
        return QString();
    return XLSBase::BytesToWide(XLSBase::CellDataPartView(FData.StringData, PartFormula));
}

// Compares without decoding. For example, "=A1" has 3 units. A 6-byte part gives 3 units, compared
// pairwise as low byte, then high byte. A 7-byte part also gives 3, and its odd byte is ignored.
bool TCell::FormulaIs(const QString &value) const
{
    // The text's UTF-16LE units against the part's, an odd last byte left
    // out as Formula leaves it.
    const QByteArrayView part = FData.StringData.isEmpty()
                                    ? QByteArrayView()
                                    : XLSBase::CellDataPartView(FData.StringData, PartFormula);
    if (part.size() / 2 != value.size())
        return false;
    // Bytes are read unsigned, so a byte of 0x80 or above is not sign-extended before it forms a
    // unit.
    const auto *p = reinterpret_cast<const unsigned char *>(part.data());
    const QChar *v = value.constData();
    for (qsizetype i = 0; i < value.size(); ++i)
        if (char16_t(p[2 * i] | p[2 * i + 1] << 8) != v[i].unicode())
            return false;
    return true;
}

// True when the formula part holds at least one whole unit (2 bytes), or when tokens exist. A
// 1-byte part counts as no formula, matching Formula.
bool TCell::HasFormula() const
{
    return !(FData.StringData.isEmpty() ||
             XLSBase::CellDataPartView(FData.StringData, PartFormula).size() < 2) ||
           !FormulaTokens().isEmpty();
}

// Unchanged text returns early, with no check and no Notify. The workbook checks the formula only
// for non-empty text, on a cell of a sheet, outside file reading. An empty text clears the formula
// unchecked.
void TCell::SetFormula(const QString &value)
{
    if (FormulaIs(value))
        return;
    const auto cells = static_cast<TCells *>(FOwner);
    if (!value.isEmpty() && cells && cells->Owner() && FCommonCellData &&
        FCommonCellData->ProcessingState != XLSBase::psReading)
        cells->Owner()->Workbook()->RequireFormula(value, *cells->Owner(), FData.Row, FData.Col);
    StoreFormulaText(value);
}

// The same store as SetFormula, without the workbook's formula check.
void TCell::SetFormulaText(const QString &value)
{
    if (!FormulaIs(value))
        StoreFormulaText(value);
}

// On little-endian hosts the string's own memory is written, with no conversion buffer. On other
// hosts WideToBytes produces the same UTF-16LE bytes.
void TCell::StoreFormulaText(const QString &value)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // The text's own memory is its UTF-16LE bytes.
    SetPart(PartFormula, QByteArrayView(reinterpret_cast<const char *>(value.constData()), 2 * value.size()));
#else
    SetPart(PartFormula, XLSBase::WideToBytes(value));
#endif
    // A new non-empty formula empties the tokens, so old tokens never pair with new text. An empty
    // formula keeps the tokens, so HasFormula can still be true through them.
    if (!value.isEmpty())
        SetPart(PartFormulaTokens, QByteArray());
    Notify();
}

QByteArray TCell::FormulaTokens() const
{
    // Held in hexadecimal, so that no token can look like the marker
    // between parts.
    if (FData.StringData.isEmpty())
        return QByteArray();
    return QByteArray::fromHex(XLSBase::GetCellDataPart(FData.StringData, PartFormulaTokens));
}

// For example, the tokens {0x1E, 0x05} are stored as "1e05". An empty array stores an empty part,
// which reads back as empty.
void TCell::SetFormulaTokens(const QByteArray &value)
{
    SetPart(PartFormulaTokens, value.toHex());
    Notify();
}

// The area defaults to the cell itself. A cell with no area, or with a part that does not hold
// exactly four fields, reports a 1x1 area at its own row and column. A field that does not parse
// gives 0.
XLSRects::TRangeRect TCell::ArrayFormulaArea() const
{
    // Held as text, "first row,last row,first column,last column", so that
    // no value can look like the marker between parts.
    const QByteArray part = FData.StringData.isEmpty()
                                ? QByteArray()
                                : XLSBase::GetCellDataPart(FData.StringData, PartArrayArea);
    XLSRects::TRangeRect r;
    r.RowFrom = r.RowTo = FData.Row;
    // The rectangle holds columns in 8 bits, so the cell's 16-bit column is narrowed.
    r.ColumnFrom = r.ColumnTo = quint8(FData.Col);
    const QList<QByteArray> n = part.split(',');
    if (n.size() == 4) {
        r.RowFrom = quint16(n[0].toUInt());
        r.RowTo = quint16(n[1].toUInt());
        r.ColumnFrom = quint8(n[2].toUInt());
        r.ColumnTo = quint8(n[3].toUInt());
    }
    return r;
}

void TCell::SetArrayFormulaArea(const XLSRects::TRangeRect &area)
{
    // For example, rows 2 to 4 and columns 1 to 3 are stored as "2,4,1,3", which ArrayFormulaArea
    // splits back into the same four numbers.
    const QByteArray text = QByteArray::number(area.RowFrom) + ',' + QByteArray::number(area.RowTo) + ',' +
                            QByteArray::number(area.ColumnFrom) + ',' + QByteArray::number(area.ColumnTo);
    SetPart(PartArrayArea, text);
    Notify();
}

// -1 means no error result. Text that does not parse as a number gives 0.
int TCell::FormulaErrorResult() const
{
    const QByteArray part = FData.StringData.isEmpty()
                                ? QByteArray()
                                : XLSBase::GetCellDataPart(FData.StringData, PartErrorResult);
    return part.isEmpty() ? -1 : part.toInt();
}

void TCell::SetFormulaErrorResult(int code)
{
    // A negative code empties the part, so the getter then reports -1.
    SetPart(PartErrorResult, code < 0 ? QByteArray() : QByteArray::number(code));
    Notify();
}

double TCell::ReadSerial() const
{
    // Held as text of 17 significant digits, which gives the number back
    // bit for bit and never looks like the marker between parts.
    const QByteArray part = FData.StringData.isEmpty()
                                ? QByteArray()
                                : XLSBase::GetCellDataPart(FData.StringData, PartReadSerial);
    bool ok = false;
    const double serial = part.toDouble(&ok);
    // NaN marks "no serial", for an absent part as well as for text that does not parse.
    return ok ? serial : std::numeric_limits<double>::quiet_NaN();
}

void TCell::SetReadSerial(double serial)
{
    // Infinite and NaN serials are not written. They empty the part, so ReadSerial gives NaN for
    // them as well.
    SetPart(PartReadSerial, std::isfinite(serial) ? QByteArray::number(serial, 'g', 17) : QByteArray());
    Notify();
}

QByteArray TCell::RichFormat() const
{
    if (FData.StringData.isEmpty())
        return QByteArray();
    return XLSBase::GetCellDataPart(FData.StringData, PartRich);
}

// The same bytes return at once. Runs are checked against the text only while the value is a
// string; for any other value they are stored unchecked.
void TCell::SetRichFormat(const QByteArray &value)
{
    if (value == RichFormat())
        return;
    if (FData.Value.typeId() == QMetaType::QString)
        XLSRichString::RequireRunsInText(value, FData.Value.toString());
    SetPart(PartRich, value);
    Notify();
}

// An area link covers the cell only while the cell has no link text of its own. A non-empty own
// link part always wins. With no sheet, or a sheet without link areas, the result is null.
const XLSHyperlink::THyperlinkArea *TCell::LinkArea() const
{
    const TSheet *sheet = FOwner ? FOwner->Owner() : nullptr;
    if (!sheet || sheet->HyperlinkAreas()->Count() == 0 ||
        (!FData.StringData.isEmpty() &&
         !XLSBase::GetCellDataPart(FData.StringData, PartHyperlink).isEmpty()))
        return nullptr;
    return sheet->HyperlinkAreas()->At(Row(), Col());
}

// Moves the covering area's link into the cell's own parts and cuts this one cell out of the area.
// A setter that changes a single field then alters only this cell and not the whole area.
void TCell::TakeLinkFromArea()
{
    const XLSHyperlink::THyperlinkArea *area = LinkArea();
    if (!area)
        return;
    // The area is copied before Cut, because Cut changes the area list this pointer points into.
    const XLSHyperlink::THyperlinkArea link = *area;
    FOwner->Owner()->HyperlinkAreas()->Cut(
        TRangeRect{Row(), Row(), quint8(Col()), quint8(Col()), 0});
    SetReadHyperlink(link.Text, link.Type, link.Description, link.Tooltip);
}

// The member pointer picks the field, so one function serves text, description and tooltip. An
// area link is read first; otherwise the cell's own part is decoded from UTF-16LE bytes.
QString TCell::LinkText(QString XLSHyperlink::THyperlinkArea::*field, const QByteArray &part) const
{
    if (const XLSHyperlink::THyperlinkArea *area = LinkArea())
        return area->*field;
    if (FData.StringData.isEmpty())
        return QString();
    return XLSBase::BytesToWide(XLSBase::GetCellDataPart(FData.StringData, part));
}

QString TCell::Hyperlink() const
{
    return LinkText(&XLSHyperlink::THyperlinkArea::Text, PartHyperlink);
}

void TCell::SetHyperlink(const QString &value)
{
    // The link's limit depends on the current description's length, so link and description share
    // one bound.
    XLSBase::RequireLength(value, XLSHyperlink::MaxLinkBeside(HyperlinkDescription().size()), "hyperlink");
    TakeLinkFromArea();
    const QByteArray bytes = XLSBase::WideToBytes(value);
    // Compared after the area link has been taken in, so a link equal to the area's text changes
    // nothing beyond that move.
    if (bytes == XLSBase::GetCellDataPart(FData.StringData, PartHyperlink))
        return;
    SetPart(PartHyperlink, bytes);
    // Only a real change restyles the cell with font color index 5 and underline.
    SetFontColorIndex(5);
    SetFontUnderline(true);
    // A cell with no value shows the link text. The text is assigned directly, not through
    // SetValue.
    if (!FData.Value.isValid() && !value.isEmpty())
        FData.Value = value;
    Notify();
}

QString TCell::HyperlinkDescription() const
{
    return LinkText(&XLSHyperlink::THyperlinkArea::Description, PartHyperlinkDescription);
}

void TCell::SetHyperlinkDescription(const QString &value)
{
    // No description takes no room, however long the link.
    if (!value.isEmpty())
        XLSBase::RequireLength(value, XLSHyperlink::MaxDescriptionBeside(Hyperlink().size()),
                               "hyperlink description");
    // Form is checked even for an empty description.
    XLSBase::RequireWellFormed(value, "hyperlink description");
    TakeLinkFromArea();
    SetPart(PartHyperlinkDescription, XLSBase::WideToBytes(value));
    Notify();
}

QString TCell::HyperlinkTooltip() const
{
    return LinkText(&XLSHyperlink::THyperlinkArea::Tooltip, PartHyperlinkTooltip);
}

void TCell::SetHyperlinkTooltip(const QString &value)
{
    XLSHyperlink::RequireTooltip(value);
    TakeLinkFromArea();
    SetPart(PartHyperlinkTooltip, XLSBase::WideToBytes(value));
    Notify();
}

// Writes all four link parts at once. It takes nothing from an area and leaves the font alone, so
// TakeLinkFromArea can copy an area's link in through it.
void TCell::SetReadHyperlink(const QString &text, TCellHyperlinkType type,
                             const QString &description, const QString &tooltip)
{
    XLSBase::RequireLength(text, XLSHyperlink::MaxLinkBeside(description.size()), "hyperlink");
    XLSHyperlink::RequireTooltip(tooltip);
    SetPart(PartHyperlink, XLSBase::WideToBytes(text));
    SetPart(PartHyperlinkType, QByteArray(1, char(type)));
    SetPart(PartHyperlinkDescription, XLSBase::WideToBytes(description));
    SetPart(PartHyperlinkTooltip, XLSBase::WideToBytes(tooltip));
    Notify();
}

// The type is one stored byte. An absent part gives 0. Any byte above hltFileParentsInPath reads
// back as hltAuto.
TCellHyperlinkType TCell::HyperlinkType() const
{
    if (const XLSHyperlink::THyperlinkArea *area = LinkArea())
        return area->Type;
    const QByteArray part = XLSBase::GetCellDataPart(FData.StringData, PartHyperlinkType);
    const int v = part.isEmpty() ? 0 : quint8(part[0]);
    return v <= XLSHyperlink::hltFileParentsInPath ? TCellHyperlinkType(v) : XLSHyperlink::hltAuto;
}

void TCell::SetHyperlinkType(TCellHyperlinkType value)
{
    TakeLinkFromArea();
    // The type is narrowed to a single byte.
    SetPart(PartHyperlinkType, QByteArray(1, char(value)));
}

// Without common data the result is empty. The format's own text is passed only for data read from
// a file or for a custom format number; otherwise the formatter gets an empty string and works
// from ifmt alone.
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

// Copies value, extra data and format index, but not the position. Notify runs only when the
// source is stored.
void TCell::Assign(const TCell &source)
{
    FData.Value = source.FData.Value;
    FData.StringData = source.FData.StringData;
    FXFTableIndex = source.FXFTableIndex;
    if (source.Stored())
        Notify();
}

// Only a stored cell that still has its list is removed. DeleteCell also cuts link areas over it.
// A cell that was never stored is left as it is.
void TCell::Clear()
{
    if (FStored && FOwner)
        static_cast<TCells *>(FOwner)->DeleteCell(this);
}

// ------------------------------------------------------------------- TCells

TCells::TCells(TSheet *AOwner, PCommonWorkbookCellData ACommonWorkbookCellData)
    : TCustomXLSItems(AOwner, ACommonWorkbookCellData)
{
}

TCells::~TCells()
{
    // Handles may outlive the list: cut their cells loose with their data.
    FHeld.ForEach([](TCell *cell) {
        // With FOwner and FStored cleared, each later destructor goes to ForgetUnstored rather
        // than to LetGo on a list that is gone.
        cell->FOwner = nullptr;
        cell->FCommonCellData = nullptr;
        cell->FStored = false;
    });
    FHeld.clear();
    FPinned.clear();
}

// A 4-byte little-endian key: row low byte, row high byte, column low byte, column high byte. For
// example, row 0x0102 and column 3 give 02 01 03 00.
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

// The packed 32-bit key of the slot table. SlotAt reads the row from the bits above 8 and the
// column from the low 8.
quint32 TCells::KeyOf(const TCustomXLSItem *item) const
{
    auto cell = static_cast<const TCell *>(item);
    return Key(cell->Row(), cell->Col());
}

const TCells::TRowSlots TCells::TRowTable::Empty{};

// Rows live in blocks of BlockRows. r >> BlockBits picks the block, and r & (BlockRows - 1) picks
// the row inside it. A fresh block of empty rows is made at that index, and FSize tracks one past
// the highest row made.
TCells::TRowSlots &TCells::TRowTable::Make(size_t r)
{
    const size_t b = r >> BlockBits;
    if (b >= FBlocks.size())
        FBlocks.resize(b + 1);
    FBlocks[b] = std::make_unique<TRowSlots[]>(BlockRows);
    FSize = std::max(FSize, r + 1);
    return FBlocks[b][r & (BlockRows - 1)];
}

// The slots of a row are kept sorted by column, so a binary search finds any of them. For example,
// with columns {1, 4, 9}, asking for 9 takes the last-slot shortcut, while asking for 5 lands on 9
// and gives null. The const_cast lets const readers get a writable slot.
TCells::TSlot *TCells::SlotAt(quint32 key) const
{
    const quint32 row = key >> 8;
    if (row >= FRowSlots.size())
        return nullptr;
    auto &slots = const_cast<TRowSlots &>(FRowSlots[row]);
    const quint8 col = quint8(key & 0xFF);
    // A row filled left to right is mostly asked for its last cell.
    if (!slots.empty() && slots.back().Col == col)
        return &slots.back();
    auto it = std::lower_bound(slots.begin(), slots.end(), col,
                               [](const TSlot &s, quint8 c) { return s.Col < c; });
    return it != slots.end() && it->Col == col ? &*it : nullptr;
}

// Gives back the existing slot for the column, with the count unchanged, or makes one in column
// order. When the row is empty or its last column is smaller, the new slot is appended with no
// search. For example, with {1, 4}, inserting 9 appends, and inserting 3 lands before 4 and moves
// 4 one place right.
TCells::TSlot &TCells::InsertSlot(quint32 key)
{
    const quint32 row = key >> 8;
    TRowSlots &slots = FRowSlots.Write(row);
    const quint8 col = quint8(key & 0xFF);
    TSlot *it = slots.end();
    if (!slots.empty() && slots.back().Col >= col)  // not filling left to right
        it = std::lower_bound(slots.begin(), slots.end(), col,
                              [](const TSlot &s, quint8 c) { return s.Col < c; });
    if (it != slots.end() && it->Col == col)
        return *it;
    const size_t at = size_t(it - slots.begin());
    // A full row grows to twice its capacity, at least Size + 1 and at most 256 (every 8-bit
    // column). For example, if the row filled before held 12 slots, a new row's first run holds
    // 12; when those 12 fill up, the run grows to 24.
    if (slots.Size == slots.Capacity) {
        // A new row takes the width of the row filled before it: rows of
        // one shape then hold no spare room and never move.
        size_t capacity = 2 * size_t(slots.Capacity);
        if (slots.Capacity == 0 && FLastRow < FRowSlots.size() && FLastRow != row)
            capacity = FRowSlots[FLastRow].size();
        capacity = std::clamp<size_t>(capacity, size_t(slots.Size) + 1, 256);
        // Runs come from FSlotPool. The old run is copied bytewise and handed back, so a TSlot
        // must stay a plain byte-copyable record.
        TSlot *run = FSlotPool.Take(capacity);
        if (slots.Data) {
            std::memcpy(static_cast<void *>(run), slots.Data, slots.Size * sizeof(TSlot));
            FSlotPool.GiveBack(slots.Data, slots.Capacity);
        }
        slots.Data = run;
        slots.Capacity = quint16(capacity);
    }
    TSlot *slot = slots.Data + at;
    std::memmove(static_cast<void *>(slot + 1), slot, (slots.Size - at) * sizeof(TSlot));
    ++slots.Size;
    *slot = TSlot();
    slot->Col = col;
    // FLastRow feeds the width rule above. The row-start cache of ItemAt is dropped because every
    // later index has moved.
    FLastRow = row;
    ++FCount;
    FRowStartValid = false;
    return *slot;
}

// A fixed seed of 0 makes a text hash the same on every call. The buckets keep 32 bits of it.
quint32 TCellTexts::HashOf(QStringView text)
{
    return quint32(qHash(text, size_t(0)));
}

// Linear probing over a table whose size is a power of two. Returns the bucket holding the text,
// or else the first empty one (Place 0), where Intern inserts. An entry's units 0 and 1 hold its
// index and unit 2 its length. The loop ends only because Grow keeps an empty bucket, and FIndex
// must not be empty.
const TCellTexts::TBucket &TCellTexts::BucketOf(QStringView text, quint32 hash) const
{
    const size_t mask = FIndex.size() - 1;
    const size_t length = size_t(text.size());
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TBucket &b = FIndex[i];
        if (b.Place == 0)
            return b;
        if (b.Hash != hash)
            continue;
        const char16_t *entry = EntryAt(b.Place - 1);
        if (entry[2] == length &&
            (length == 0 || std::memcmp(entry + EntryHeader, text.utf16(), length * sizeof(char16_t)) == 0))
            return b;
    }
}

// Buckets are placed again by their stored hash, so no text is hashed again. For example, the
// first Intern grows the table to 64; adding the 49th text (49 × 4 > 64 × 3) grows it to 128.
void TCellTexts::Grow()
{
    // A new workbook's table starts small: most hold few texts.
    std::vector<TBucket, XLSLargeMemory::TLargeTableAllocator<TBucket>> old(std::max<size_t>(64, FIndex.size() * 2));
    old.swap(FIndex);
    const size_t mask = FIndex.size() - 1;
    for (const TBucket &b : old) {
        if (b.Place == 0)
            continue;
        size_t i = b.Hash & mask;
        while (FIndex[i].Place != 0)
            i = (i + 1) & mask;
        FIndex[i] = b;
    }
}

// A place is a unit offset: its high bits give the block and its low BlockBits bits the offset
// inside that block. An entry takes EntryHeader + length units and never spans two blocks.
quint32 TCellTexts::Append(QStringView text, quint32 index)
{
    const quint32 units = EntryHeader + quint32(text.size());
    quint32 offset = FEnd & (BlockUnits - 1);
    // A new block when the last one is full to its end (the end is then
    // the next block's start) or has no room for the entry.
    if ((FEnd >> BlockBits) >= FBlocks.size() || offset + units > FLastBlockUnits) {
        // Places are 32 bits (+ 1 in a bucket): the table ends a block
        // short of that.
        if (FBlocks.size() + 2 > (size_t(1) << (32 - BlockBits)))
            throw EXLSError::CreateFmt(XLSBase::EXLS_VALUETOOLONG,
                                       QStringLiteral("the cell texts of the workbook (8 GB at most)"));
        // Every block starts at a multiple of BlockUnits, but the first
        // ones hold less, doubling up to BlockUnits, so that a workbook
        // with few texts holds little memory.
        const size_t doubled = size_t(FirstBlockUnits) << std::min<size_t>(FBlocks.size(), BlockBits);
        FLastBlockUnits = quint32(std::max<size_t>(units, std::min<size_t>(BlockUnits, doubled)));
        FBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(FLastBlockUnits));
        offset = 0;
        // FEnd moves to the new block's start: the block number shifted up, offset 0.
        FEnd = quint32(FBlocks.size() - 1) << BlockBits;
    }
    const quint32 place = FEnd;
    char16_t *entry = FBlocks.back().get() + offset;
    // The entry stores its own index, so a bucket hit gives the text's number without another
    // table.
    entry[0] = char16_t(index & 0xFFFF);
    entry[1] = char16_t(index >> 16);
    entry[2] = char16_t(text.size());
    if (!text.isEmpty())  // an empty text may have no characters at all
        std::memcpy(entry + EntryHeader, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    FEnd += units;
    return place;
}

// Gives each distinct text one number: for example "a" → 0, "b" → 1, and "a" again → 0.
// FPlaces[index] holds the text's place.
quint32 TCellTexts::Intern(QStringView text)
{
    if (text.size() > MaxStoredText)
        XLSBase::RequireLength(text.toString(), MaxStoredText, "cell text");
    // At most three quarters full: probes stay short, and a table of a
    // million texts takes 8 MB rather than 16.
    if ((FPlaces.size() + 1) * 4 > FIndex.size() * 3)
        Grow();
    const quint32 hash = HashOf(text);
    auto &b = const_cast<TBucket &>(BucketOf(text, hash));
    if (b.Place != 0) {
        const char16_t *entry = EntryAt(b.Place - 1);
        return quint32(entry[0]) | quint32(entry[1]) << 16;
    }
    const quint32 index = quint32(FPlaces.size());
    const quint32 place = Append(text, index);
    FPlaces.push_back(place);
    b.Hash = hash;
    // Places are stored plus one, so 0 still marks an empty bucket even for the text at place 0.
    b.Place = place + 1;
    return index;
}

// Looks up without inserting. It gives -1 when no table exists yet, when the text is too long to
// be stored, or when the text is absent. qint64 keeps -1 apart from every 32-bit index.
qint64 TCellTexts::Find(QStringView text) const
{
    if (FIndex.empty() || text.size() > MaxStoredText)
        return -1;
    const TBucket &b = BucketOf(text, HashOf(text));
    if (b.Place == 0)
        return -1;
    const char16_t *entry = EntryAt(b.Place - 1);
    return qint64(quint32(entry[0]) | quint32(entry[1]) << 16);
}

void TCells::Load(quint32 key, const TSlot &slot, TCell &cell) const
{
    cell.FData.Row = quint16(key >> 8);
    cell.FData.Col = quint16(key & 0xFF);
    // A format index too large for the slot is read from FLargeXF through XFOf.
    cell.FXFTableIndex = int(XFOf(key, slot));
    // The value is written over the one the cell holds where the type is
    // the same (a walk loads one cell after the other into one view).
    QVariant &value = cell.FData.Value;
    switch (slot.Kind) {
    case skEmpty: value.clear(); break;
    case skDouble: {
        // The slot is packed to four bytes: the number is copied out
        // rather than bound by reference where it may stand misaligned.
        const double number = slot.Number;
        value.setValue(number);
        break;
    }
    case skInt: value.setValue(slot.Int); break;
    // A boolean is held as Int 0 or 1.
    case skBool: value.setValue(slot.Int != 0); break;
    case skText: {
        // When the view's string is not shared, setUnicode copies into the existing buffer, so a
        // walk over many text cells need not allocate a new string for each one.
        const QStringView text = FCommonWorkbookCellData->CellTexts->At(slot.Text);
        if (value.typeId() == QMetaType::QString && value.isDetached())
            static_cast<QString *>(value.data())->setUnicode(text.data(), text.size());
        else
            value = QVariant(text.toString());
        break;
    }
    // FOtherValues holds every value of another type, such as dates or numbers that are not double
    // or int.
    case skOther: value = FOtherValues.value(key); break;
    }
    // Parts are looked up only when some cell has them. Otherwise the view's parts are emptied
    // only if it held some, so a plain walk writes nothing there.
    if (!FParts.isEmpty())
        cell.FData.StringData = FParts.value(key);
    else if (!cell.FData.StringData.isNull())
        cell.FData.StringData = QByteArray();
}

// Gives the one format index that differs from the default, the default when neither differs, and
// -1 when both differ and must be merged. A missing row or column record counts as the default.
// For example, with default D: row D and column 20 give 20; row 21 and column D give 21; row 21
// and column 20 give -1.
int TCells::InheritedXF(int row, int col) const
{
    const int defaultXF = int(FCommonWorkbookCellData->XFTable->DefaultIndex());
    const TRow *r = FOwner->Rows()->FindRow(row);
    const TColumn *c = FOwner->Columns()->FindColumn(col);
    const int rowXF = r ? r->XFTableIndex() : defaultXF;
    const int colXF = c ? c->XFTableIndex() : defaultXF;
    if (rowXF == defaultXF)
        return colXF;
    if (colXF == defaultXF)
        return rowXF;
    return -1;
}

// Writes a cell's format, value and parts back into its slot. A cell with no parts has its map
// entry removed, so cleared extra data does not linger; the removal is skipped while the map is
// empty.
void TCells::Save(const TCell &cell, TSlot &slot)
{
    const quint32 key = KeyOf(&cell);
    SetXF(key, slot, quint32(cell.FXFTableIndex));
    SaveValue(key, cell.FData.Value, slot);
    if (!cell.FData.StringData.isEmpty())
        FParts.insert(key, cell.FData.StringData);
    else if (!FParts.isEmpty())
        FParts.remove(key);
}

// The slot holds format indexes below LargeXF itself. A larger one goes into FLargeXF, with the
// slot set to LargeXF as a marker. Going back below LargeXF removes the map entry.
void TCells::SetXF(quint32 key, TSlot &slot, quint32 xf)
{
    if (slot.XF == LargeXF && xf < LargeXF)
        FLargeXF.remove(key);
    if (xf >= LargeXF)
        FLargeXF.insert(key, xf);
    slot.XF = std::min(xf, LargeXF);
}

// Leaving skOther removes the held variant. The caller then writes the new payload.
void TCells::SetSlotKind(quint32 key, TSlot &slot, TSlotKind kind)
{
    if (slot.Kind == skOther)
        FOtherValues.remove(key);
    slot.Kind = kind;
}

// Only Double, Int and Bool values live in the slot, and a QString becomes an interned index.
// Every other type, for example a qint64, a float or a date, is kept in FOtherValues.
void TCells::SaveValue(quint32 key, const QVariant &v, TSlot &slot)
{
    if (slot.Kind == skOther)
        FOtherValues.remove(key);
    switch (v.typeId()) {
    case QMetaType::UnknownType: slot.Kind = skEmpty; break;
    case QMetaType::Double: slot.Kind = skDouble; slot.Number = v.toDouble(); break;
    case QMetaType::Int: slot.Kind = skInt; slot.Int = v.toInt(); break;
    case QMetaType::Bool: slot.Kind = skBool; slot.Int = v.toBool() ? 1 : 0; break;
    case QMetaType::QString: {
        // A held cell let go mostly still has the text it was stored with.
        const QString &text = *static_cast<const QString *>(v.constData());
        TCellTexts &texts = *FCommonWorkbookCellData->CellTexts;
        // A slot that already holds the same text keeps its index, with no hashing.
        if (slot.Kind != skText || texts.At(slot.Text) != text)
            slot.Text = texts.Intern(text);
        slot.Kind = skText;
        break;
    }
    default:
        slot.Kind = skOther;
        FOtherValues.insert(key, v);
    }
}

// Every handle to a position shares one TCell. The held cell is returned, or a new one is loaded
// from the slot and recorded in FHeld. There is no cell where there is no slot. Pinning keeps a
// reference in FPinned so that the cell lives on after the returned ref; ItemAt and Find hand out
// only the raw pointer.
TCellRef TCells::Hold(quint32 key, bool pin) const
{
    TCellRef ref;
    if (TCell *held = FHeld.value(key, nullptr)) {
        ref = TCellRef(held);
    } else {
        const TSlot *slot = SlotAt(key);
        if (!slot)
            return TCellRef();
        auto self = const_cast<TCells *>(this);
        auto cell = new TCell(self, quint16(key >> 8), quint16(key & 0xFF), FCommonWorkbookCellData,
                              TCell::TNoInherit());
        ref = TCellRef(cell);
        Load(key, *slot, *cell);
        // Marked stored directly, since its slot already exists; it does not pass through
        // StoreItem.
        cell->FStored = true;
        FHeld.insert(key, cell);
    }
    if (pin && !FPinned.contains(key))
        FPinned.insert(key, ref);
    return ref;
}

// Called from TCell's destructor. Only the cell recorded in FHeld for its key is saved; any other
// cell for that key is ignored. Data reach the slot only while the slot still exists.
void TCells::LetGo(TCell *cell)
{
    const quint32 key = KeyOf(cell);
    if (FHeld.value(key, nullptr) != cell)
        return;
    FHeld.remove(key);
    if (TSlot *slot = SlotAt(key))
        Save(*cell, *slot);
}

// Writes every held cell's data into its slot without letting go of it, so a walk over the slots
// sees current values.
void TCells::SaveHeldCells()
{
    FHeld.ForEach([this](TCell *cell) {
        if (TSlot *slot = SlotAt(KeyOf(cell)))
            Save(*cell, *slot);
    });
}

// A cell is skipped while storing is prevented, when it is already stored, or when it belongs to
// another list. If its position is already stored, it is cut loose and stays unstored.
void TCells::StoreItem(TCustomXLSItem *item)
{
    auto cell = static_cast<TCell *>(item);
    if (FPreventStoreItems || cell->FStored || cell->FOwner != this)
        return;
    const quint32 key = KeyOf(cell);
    DropTmpItem(key, cell);
    if (SlotAt(key)) {
        // The position was taken meanwhile: this cell stays on its own.
        cell->FOwner = nullptr;
        return;
    }
    // The slot is filled when the cell is let go: while held, the cell is
    // the master of its data, and every reader asks the held cells first.
    InsertSlot(key);
    cell->FStored = true;
    FHeld.insert(key, cell);
}

// Items are counted row by row, then by column. FRowStart records, for each non-empty row, the
// index of its first slot. For example, with 3 cells in row 0 and 2 in row 2, it holds {(0, 0),
// (3, 2)}. Index 4 then gives start (3, 2), so it is slot 1 of row 2.
TCustomXLSItem *TCells::ItemAt(qint64 index) const
{
    if (index < 0 || index >= FCount)
        throw EXLSError::CreateFmt(XLSBase::EXLS_INDEXOUTOFRANGE,
                                   QStringLiteral("item %1 of %2")
                                       .arg(QString::number(index), QString::number(FCount)));
    if (!FRowStartValid) {
        FRowStart.clear();
        qint64 at = 0;
        FRowSlots.ForEach([&](size_t r, const TRowSlots &slots) {
            if (!slots.empty())
                FRowStart.push_back({at, r});
            at += qint64(slots.size());
            return true;
        });
        FRowStartValid = true;
    }
    const auto next = std::upper_bound(FRowStart.begin(), FRowStart.end(), index,
                                       [](qint64 i, const TRowStart &s) { return i < s.Index; });
    // Empty rows are never recorded, and index < FCount, so the entry before next always exists
    // and holds the item.
    const TRowStart &start = *(next - 1);
    const TSlot &slot = FRowSlots[start.Row][size_t(index - start.Index)];
    return Hold(Key(int(start.Row), slot.Col), true).get();
}

// Counts every slot of the earlier rows plus the smaller columns in the cell's own row. In the
// example above, the second cell of row 2 gets 3 + 1 = 4. The result is -1 when the position is
// not stored.
qint64 TCells::IndexOfItem(const TCustomXLSItem *item) const
{
    const quint32 key = KeyOf(item);
    if (!SlotAt(key))
        return -1;
    qint64 index = 0;
    const quint32 row = key >> 8;
    FRowSlots.ForEach([&](size_t r, const TRowSlots &slots) {
        if (r >= row)
            return false;
        index += qint64(slots.size());
        return true;
    });
    for (const TSlot &s : FRowSlots[row])
        if (s.Col < quint8(key & 0xFF))
            ++index;
    return index;
}

// Pinned, so the raw pointer stays valid after the handle is gone.
TCustomXLSItem *TCells::Find(quint32 key) const
{
    return Hold(key, true).get();
}

// Removes only this cell's slot. A held cell is cut loose by RemoveWhere.
void TCells::DeleteCell(TCell *ACell)
{
    if (!ACell || !ACell->FStored || ACell->FOwner != this)
        return;
    const int row = ACell->Row(), col = ACell->Col();
    RemoveWhere(row, row, [=](int, int c) { return c == col; });
    // The cell's link goes with it, also one over an area.
    if (FOwner)
        FOwner->HyperlinkAreas()->Cut(
            TRangeRect{quint16(row), quint16(row), quint8(col), quint8(col), 0});
}

// Looks in order at the stored position (a held or freshly loaded cell), the current temporary
// item, the other temporary items, and finally a new cell that inherits its format. Repeated calls
// for an unstored position therefore return the same cell.
TCellRef TCells::GetCell(int ARow, int ACol)
{
    XLSBase::RequireRow(ARow);
    XLSBase::RequireColumn(ACol);
    const quint32 key = Key(ARow, ACol);
    if (SlotAt(key))
        return Hold(key, false);
    if (FTmpItem && FTmpKey == key)
        return TCellRef(static_cast<TCell *>(FTmpItem));
    if (TCustomXLSItem *tmp = FTmpItems.value(key, nullptr))
        return TCellRef(static_cast<TCell *>(tmp));
    TCellRef cell(new TCell(this, quint16(ARow), quint16(ACol), FCommonWorkbookCellData));
    HoldTmpItem(key, cell);
    return cell;
}

// Gives a slot to write into without any TCell, or null when the caller must go through the cell.
// AXFIndex is in and out: -1 means no format given, and for a new position it receives the
// inherited index. When both row and column are formatted, the result is null, so the cell merges
// them.
TCells::TSlot *TCells::DirectSlot(int ARow, int ACol, int &AXFIndex)
{
    XLSBase::RequireRow(ARow);
    XLSBase::RequireColumn(ACol);
    const quint32 key = Key(ARow, ACol);
    // Only a cell no one holds goes straight to its slot. While a file is
    // read, only with its format given (a new cell then takes no format
    // from its row and column).
    const bool direct =
        !FPreventStoreItems && FOwner &&
        (FCommonWorkbookCellData->ProcessingState != XLSBase::psReading || AXFIndex >= 0) &&
        !(FTmpItem && FTmpKey == key) && !FTmpItems.contains(key) && !FHeld.value(key, nullptr);
    if (!direct)
        return nullptr;
    // With its format given, the slot is taken as it is or made in one
    // search.
    if (AXFIndex >= 0) {
        TSlot &slot = InsertSlot(key);
        SetXF(key, slot, quint32(AXFIndex));
        return &slot;
    }
    // An existing slot with no format given keeps its own format, because AXFIndex stays -1.
    TSlot *slot = SlotAt(key);
    if (!slot) {
        AXFIndex = InheritedXF(ARow, ACol);
        if (AXFIndex < 0)
            return nullptr;
    }
    if (!slot)
        slot = &InsertSlot(key);
    if (AXFIndex >= 0)
        SetXF(key, *slot, quint32(AXFIndex));
    return slot;
}

// Goes straight to the slot only for a double, or for a text within MaxCellText with no lone
// surrogate. An int, a date and any other value go through the cell.
void TCells::SetCellValue(int ARow, int ACol, const QVariant &AValue, int AXFIndex)
{
    const int type = AValue.typeId();
    // Only a number or a text goes straight to its slot; all else (checks
    // that raise, dates, extra data) takes the cell.
    const bool plain = type == QMetaType::Double ||
                       (type == QMetaType::QString &&
                        static_cast<const QString *>(AValue.constData())->size() <= MaxCellText &&
                        XLSBase::LoneSurrogateAt(*static_cast<const QString *>(AValue.constData())) < 0);
    int xf = AXFIndex;
    if (TSlot *slot = plain ? DirectSlot(ARow, ACol, xf) : nullptr) {
        SaveValue(Key(ARow, ACol), AValue, *slot);
        return;
    }
    TCellRef cell = GetCell(ARow, ACol);
    cell->SetValue(AValue);
    // A given format overrides whatever the cell inherited.
    if (AXFIndex >= 0)
        cell->SetXFTableIndex(AXFIndex);
}

// Writes the double without any variant. When no slot is free, SetCellValue asks DirectSlot again,
// gets null again, and takes the cell.
void TCells::SetCellNumber(int ARow, int ACol, double AValue, int AXFIndex)
{
    int xf = AXFIndex;
    if (TSlot *slot = DirectSlot(ARow, ACol, xf)) {
        SetSlotKind(Key(ARow, ACol), *slot, skDouble);
        slot->Number = AValue;
        return;
    }
    SetCellValue(ARow, ACol, AValue, AXFIndex);
}

// Takes a text index already interned. On the cell path the text is fetched and interned again on
// save, which lands on the same index.
void TCells::SetCellText(int ARow, int ACol, quint32 ATextIndex, int AXFIndex)
{
    int xf = AXFIndex;
    if (TSlot *slot = DirectSlot(ARow, ACol, xf)) {
        SetSlotKind(Key(ARow, ACol), *slot, skText);
        slot->Text = ATextIndex;
        return;
    }
    SetCellValue(ARow, ACol, FCommonWorkbookCellData->CellTexts->At(ATextIndex).toString(), AXFIndex);
}

// Goes through Find, so the cell is pinned. The result is null where no slot exists; temporary
// cells are not seen.
TCell *TCells::FindCell(int ARow, int ACol) const
{
    XLSBase::RequireRow(ARow);
    XLSBase::RequireColumn(ACol);
    return static_cast<TCell *>(Find(Key(ARow, ACol)));
}

void TCells::ForEachInRow(int ARow, const std::function<void(TCell *)> &fn) const
{
    XLSBase::RequireRow(ARow);
    if (size_t(ARow) >= FRowSlots.size())
        return;
    // fn is called for each column present at the start. A column removed meanwhile is skipped,
    // because Hold gives null for it.
    std::vector<quint8> cols;  // fn may change the row
    for (const TSlot &s : FRowSlots[size_t(ARow)])
        cols.push_back(s.Col);
    for (quint8 c : cols)
        if (TCellRef cell = Hold(Key(ARow, c), false))
            fn(cell.get());
}

// Each row's sorted slots are searched for the column. Each cell goes through Hold unpinned, so it
// is let go after fn unless fn keeps a handle.
void TCells::ForEachInColumn(int ACol, const std::function<void(TCell *)> &fn) const
{
    XLSBase::RequireColumn(ACol);
    std::vector<quint32> keys;
    FRowSlots.ForEach([&](size_t r, const TRowSlots &) {
        if (SlotAt(Key(int(r), ACol)))
            keys.push_back(Key(int(r), ACol));
        return true;
    });
    for (quint32 key : keys)
        if (TCellRef cell = Hold(key, false))
            fn(cell.get());
}

// One stack view is reloaded for every unheld slot, so fn must not keep a reference to it. A held
// cell is passed itself, since its data may be newer than its slot. FStored marks the view as
// stored while fn runs and is reset before the view is destroyed.
void TCells::ForEachStoredCell(const std::function<void(const TCell &)> &fn) const
{
    TCell view(nullptr, 0, 0, FCommonWorkbookCellData, TCell::TNoInherit());
    view.FStored = true;
    FRowSlots.ForEach([&](size_t r, const TRowSlots &slots) {
        for (const TSlot &slot : slots) {
            const quint32 key = Key(int(r), slot.Col);
            if (!FHeld.isEmpty())
                if (const TCell *held = FHeld.value(key, nullptr)) {
                    fn(*held);
                    continue;
                }
            Load(key, slot, view);
            fn(view);
        }
        return true;
    });
    view.FStored = false;
}

// Walks the rows from fromRow to toRow and compacts each row in place, keeping the slots drop
// refuses. For every removed slot, its maps, pin and count entries go as well. Held cells are
// written back first, so that slots match them.
void TCells::RemoveWhere(int fromRow, int toRow, const std::function<bool(int row, int col)> &drop)
{
    SaveHeldCells();
    std::vector<TCellRef> cut;  // let go after the store is consistent
    FRowSlots.ForEach([&](size_t r, TRowSlots &slots) {
        if (r > size_t(toRow))
            return false;
        auto keep = slots.begin();
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            if (!drop(int(r), it->Col)) {
                *keep++ = *it;
                continue;
            }
            const quint32 key = Key(int(r), it->Col);
            // A held cell leaves the store but is kept alive in cut, so its destructor runs only
            // after the walk, when the store is already consistent.
            if (TCell *held = FHeld.take(key)) {
                cut.push_back(TCellRef(held));
                held->FStored = false;
                held->FOwner = nullptr;  // a kept handle no longer stores it
            }
            FPinned.remove(key);
            FParts.remove(key);
            FOtherValues.remove(key);
            if (it->XF == LargeXF)
                FLargeXF.remove(key);
            --FCount;
            FRowStartValid = false;
        }
        slots.Truncate(keep);
        return true;
    }, size_t(fromRow));
}

// Each bound is checked, but an inverted range (top below bottom) removes nothing: the walk stops
// at once, and links are cut only for a proper range.
void TCells::ClearCellsRange(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn)
{
    RequireBlock(ATopRow, ABottomRow, ALeftColumn, ARightColumn);
    RemoveWhere(ATopRow, ABottomRow,
                [=](int, int c) { return c >= ALeftColumn && c <= ARightColumn; });
    if (FOwner && ATopRow <= ABottomRow && ALeftColumn <= ARightColumn)
        FOwner->HyperlinkAreas()->Cut(TRangeRect{quint16(ATopRow), quint16(ABottomRow),
                                                 quint8(ALeftColumn), quint8(ARightColumn), 0});
}

// Works in two phases. First the cells under the destination go, together with any source cell
// whose new place would lie off the sheet. Then every moving slot is taken out and put in again at
// its new key.
void TCells::MoveStored(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn, int dr,
                        int dc)
{
    auto inSource = [=](int r, int c) {
        return r >= ATopRow && r <= ABottomRow && c >= ALeftColumn && c <= ARightColumn;
    };
    // The block replaces what lies under its destination; cells leaving the
    // sheet are dropped.
    RemoveWhere(0, XLSBase::MaxRow, [&](int r, int c) {
        // For example, moving rows 2 and 3 of column 0 down by one drops the cell in row 4, which
        // lies under row 3's new place. Row 3 is both a source and a destination, so it is kept
        // here and moved below.
        if (inSource(r, c))
            return !(XLSBase::IsValidRow(r + dr) && XLSBase::IsValidColumn(c + dc));
        return inSource(r - dr, c - dc);
    });
    // Take every moving slot out first, so that chains of cells moving onto
    // each other's places land cleanly.
    struct TMoving {
        quint32 from;
        TSlot slot;
        TCell *held;
        TCellRef pinned;
        QByteArray parts;
        QVariant other;
        // The format index is read through XFOf before the large-format entry is removed, so a
        // large index survives the move.
        quint32 xf;
    };
    std::vector<TMoving> moving;
    FRowSlots.ForEach([&](size_t row, TRowSlots &slots) {
        const int r = int(row);
        if (r > ABottomRow)
            return false;
        auto keep = slots.begin();
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            if (!inSource(r, it->Col)) {
                *keep++ = *it;
                continue;
            }
            const quint32 key = Key(r, it->Col);
            moving.push_back({key, *it, FHeld.take(key), FPinned.take(key), FParts.take(key),
                              FOtherValues.take(key), XFOf(key, *it)});
            if (it->XF == LargeXF)
                FLargeXF.remove(key);
            --FCount;
        }
        slots.Truncate(keep);
        return true;
    }, size_t(std::max(ATopRow, 0)));
    FRowStartValid = false;
    // Inserting one at a time would let row 2 land on row 3's slot before row 3 moved, since
    // InsertSlot returns an existing slot.
    for (TMoving &m : moving) {
        const int row = int(m.from >> 8) + dr, col = int(m.from & 0xFF) + dc;
        const quint32 key = Key(row, col);
        TSlot &slot = InsertSlot(key);
        slot = m.slot;
        slot.Col = quint8(col);
        // Cleared so that SetXF does not take a large-format marker copied from the source as its
        // own, and records m.xf afresh.
        slot.XF = 0;
        SetXF(key, slot, m.xf);
        if (!m.parts.isEmpty())
            FParts.insert(key, m.parts);
        if (m.slot.Kind == skOther)
            FOtherValues.insert(key, m.other);
        // The destination key's temporary item goes through DropTmpItem, as in StoreItem, because
        // the position is stored again.
        DropTmpItem(key, m.held);
        if (m.held) {
            // A held cell keeps its identity and gets its new position, so every existing handle
            // follows the move.
            m.held->FData.Row = quint16(row);
            m.held->FData.Col = quint16(col);
            FHeld.insert(key, m.held);
        }
        if (m.pinned)
            FPinned.insert(key, m.pinned);
    }
}

// An inverted block, or one that does not move, does nothing. Link areas are shifted first, for
// both move and copy.
void TCells::ShiftCells(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                        int ADestTopRow, int ADestLeftColumn, bool AMove)
{
    if (ABottomRow < ATopRow || ARightColumn < ALeftColumn ||
        (ADestTopRow == ATopRow && ADestLeftColumn == ALeftColumn))
        return;
    const int dr = ADestTopRow - ATopRow;
    const int dc = ADestLeftColumn - ALeftColumn;
    // Links over areas go where the cells they cover go.
    if (FOwner)
        FOwner->HyperlinkAreas()->Shift(ATopRow, ABottomRow, ALeftColumn, ARightColumn, ADestTopRow,
                                        ADestLeftColumn, AMove);
    if (AMove) {
        MoveStored(ATopRow, ABottomRow, ALeftColumn, ARightColumn, dr, dc);
        return;
    }

    // Copy: snapshot the sources first, so that overlapping targets take
    // the source content as it was.
    struct Snapshot {
        // row and col already hold the destination position.
        int row, col;
        QVariant value;
        QByteArray data;
        int xf;
    };
    // For example, copying rows 1 and 2 onto rows 2 and 3: without the snapshot, row 2 would be
    // overwritten by row 1's copy before being read.
    std::vector<Snapshot> snaps;
    ForEachStoredCell([&](const TCell &c) {
        if (c.Row() >= ATopRow && c.Row() <= ABottomRow && c.Col() >= ALeftColumn &&
            c.Col() <= ARightColumn)
            snaps.push_back({c.Row() + dr, c.Col() + dc, c.FData.Value, c.FData.StringData,
                             c.FXFTableIndex});
    });
    for (const Snapshot &s : snaps) {
        // Targets off the sheet are skipped.
        if (!XLSBase::IsValidRow(s.row) || !XLSBase::IsValidColumn(s.col))
            continue;
        // A stored target comes back as its held cell, and StoreItem returns at once for it; its
        // new data reach the slot when it is let go. A new target cell is entered into the store
        // by StoreItem.
        TCellRef target = GetCell(s.row, s.col);
        target->FData.Value = s.value;
        target->FData.StringData = s.data;
        target->FXFTableIndex = s.xf;
        StoreItem(target.get());
    }
}

// Without ranges, only the cells move. Otherwise the cells and the merged areas move inside
// ShiftWithMergedFlagsLifted, which passes the merged ranges in. shifts repeats ShiftCells' own
// test for an empty or unmoving block.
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
            // The walk runs backwards, so DeleteRect does not move rects still to be visited. For
            // example, for source rows 0 to 1 and columns 0 to 1 sent to row 5, column 0: a merged
            // 6..8 × 1..3 touches the destination and is deleted, while 0..1 × 0..1 lies in the
            // source, is kept, and moves with the block.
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

// Each bound is checked on its own; top ≤ bottom is not required.
void TCells::RequireBlock(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn)
{
    XLSBase::RequireRow(ATopRow, "top row");
    XLSBase::RequireRow(ABottomRow, "bottom row");
    XLSBase::RequireColumn(ALeftColumn, "left column");
    XLSBase::RequireColumn(ARightColumn, "right column");
}

// Only the destination's top-left corner is checked. Cells whose new place lies off the sheet are
// dropped by MoveStored.
void TCells::MoveCellsRange(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                            int ADestTopRow, int ADestLeftColumn)
{
    RequireBlock(ATopRow, ABottomRow, ALeftColumn, ARightColumn);
    XLSBase::RequireRow(ADestTopRow, "destination row");
    XLSBase::RequireColumn(ADestLeftColumn, "destination column");
    ShiftBlock(ATopRow, ABottomRow, ALeftColumn, ARightColumn, ADestTopRow, ADestLeftColumn, true);
}

// Only the destination's top-left corner is checked. Targets off the sheet are skipped by
// ShiftCells.
void TCells::CopyCellsRange(int ATopRow, int ABottomRow, int ALeftColumn, int ARightColumn,
                            int ADestTopRow, int ADestLeftColumn)
{
    RequireBlock(ATopRow, ABottomRow, ALeftColumn, ARightColumn);
    XLSBase::RequireRow(ADestTopRow, "destination row");
    XLSBase::RequireColumn(ADestLeftColumn, "destination column");
    ShiftBlock(ATopRow, ABottomRow, ALeftColumn, ARightColumn, ADestTopRow, ADestLeftColumn, false);
}

}  // namespace XLSWorkbook
