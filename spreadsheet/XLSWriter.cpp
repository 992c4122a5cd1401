/*
 * Writes a workbook as BIFF records inside a compound file. The file is built whole in memory,
 * streamed to its file while the sheets are written, or enciphered under a password. The
 * constructor registers every sheet, name and formula in the link table and compiles the formulas
 * once; ResetLinkTable, run by the destructor, takes that registration back out. A save runs in a
 * fixed order: formats and fonts are planned, the shared strings and drawings are built (both may
 * add fonts), the globals are written with fonts, formats, names and the string table, and then
 * each sheet is written and its stream position patched into its BOUNDSHEET record. TRecordBuffer
 * gathers the records and can pass them to a device between records.
 */
#include "XLSWriter.h"

#include "BiffStream.h"
#include "Day_count.h"
#include "CFile.h"
#include "CFileFormat.h"
#include "XLSCellComment.h"
#include "XLSCellValidation.h"
#include "XLSFile.h"
#include "XLSFont.h"
#include "XLSFormula.h"
#include "XLSHyperlink.h"
#include "XLSLinkTable.h"
#include "XLSMsoDraw.h"
#include "XLSRecordNumbers.h"
#include "XLSRichString.h"
#include "XLSWorkbook.h"

#include "LeBytes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace XLSWriter {

using namespace XLSWorkbook;
using XLSBase::EXLSError;

namespace {

using namespace XLSRecordNumbers;

using XLSBase::MaxRecordBody;
// The error value #NUM! of error cells.
constexpr quint8 ErrorNum = 0x24;

// Each int is truncated to one byte, in order.
QByteArray fixedBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// Flag 1 and UTF-16LE characters after a 16-bit character count.
QByteArray wideString16(const QString &text)
{
    // For example, "ab" gives 02 00 01 61 00 62 00.
    TRecordBuffer b;
    b.Word(quint16(text.size()));
    b.Byte(1);
    b.Bytes(XLSBase::WideToBytes(text));
    return b.Data();
}

// The BOF body: the first word, then the stream type (0x0005 for the globals and 0x0010 for a
// sheet, as called below), then fixed words.
QByteArray bofBody(quint16 type)
{
    TRecordBuffer b;
    b.Word(0x0600);
    b.Word(type);
    b.Word(6214);
    b.Word(1997);
    b.DWord(0x40C1);
    b.DWord(0x106);
    return b.Data();
}

QByteArray wordBody(quint16 v)
{
    TRecordBuffer b;
    b.Word(v);
    return b.Data();
}

QByteArray doubleBody(double v)
{
    TRecordBuffer b;
    b.Double(v);
    return b.Data();
}

// Splits a body over a record and CONTINUE records of at most 8224 bytes.
// With a unit, the body is head bytes and then entries of unit bytes, and
// no entry is cut in two.
void writeContinued(TRecordBuffer &out, quint16 number, const QByteArray &body,
                    qint64 head = 0, qint64 unit = 1)
{
    // The first record gets the head plus as many whole units as fit, and each CONTINUE gets whole
    // units only. With head 2 and unit 6: (8224 - 2) / 6 * 6 + 2 = 8222 bytes first, then 8220
    // bytes per CONTINUE, so no 6-byte entry is split.
    const qint64 first = head + (MaxRecordBody - head) / unit * unit;
    const qint64 rest = MaxRecordBody / unit * unit;
    out.Record(number, body.left(first));
    // A body that fits writes no CONTINUE; an empty body still writes one empty record.
    for (qint64 at = first; at < body.size(); at += rest)
        out.Record(rnCONTINUE, body.mid(at, rest));
}

// Walks offsetPx pixels from the start of cell index: the cell the point
// falls in and the offset inside it in 1/units of its size.
void walkAnchor(int index, int offsetPx, int last, const std::function<int(int)> &sizeOf,
                int units, qint32 &cell, qint32 &addition)
{
    // The start is clamped to the sheet, and cells of size zero are passed over, since an offset
    // of zero or more always reaches past them.
    index = std::clamp(index, 0, last);
    int size = sizeOf(index);
    while (offsetPx >= size && size >= 0) {
        // At the last cell the point is pinned to that cell's far edge instead of running off the
        // sheet.
        if (index == last) {
            offsetPx = size;
            break;
        }
        offsetPx -= size;
        size = sizeOf(++index);
    }
    cell = index;
    // The offset becomes a fraction of the cell, capped at units - 1. For example, 80 px from
    // column 2 with 64-px columns lands in column 3 at 16 px, giving round(16 * 1024 / 64) = 256.
    // A cell of size zero or less gives 0.
    addition = size <= 0 ? 0 : std::min(units - 1, int(std::lround(double(offsetPx) * units / size)));
}

struct TCorner {
    qint32 row = 0, rowAdd = 0, col = 0, colAdd = 0;
};

TCorner walkCorner(const TSheet &sheet, int row, int rowOffsetPx, int col, int colOffsetPx)
{
    TCorner c;
    // Row offsets are counted in 256ths of a row and column offsets in 1024ths of a column. Both
    // walks use visible sizes, so hidden rows and columns are skipped.
    walkAnchor(row, rowOffsetPx, XLSBase::MaxRow, [&](int r) { return sheet.Rows()->VisibleHeightPx(r); },
               256, c.row, c.rowAdd);
    walkAnchor(col, colOffsetPx, XLSBase::MaxColumn,
               [&](int k) { return sheet.Columns()->VisibleWidthPx(k); }, 1024, c.col, c.colAdd);
    return c;
}

XLSMsoDraw::TMSOClientAnchor makeAnchor(const TCorner &from, const TCorner &to)
{
    XLSMsoDraw::TMSOClientAnchor a;
    a.ColumnFrom = from.col;
    a.ColumnFromAddition = from.colAdd;
    a.RowFrom = from.row;
    a.RowFromAddition = from.rowAdd;
    a.ColumnTo = to.col;
    a.ColumnToAddition = to.colAdd;
    a.RowTo = to.row;
    a.RowToAddition = to.rowAdd;
    return a;
}

// The container's tree: the root storage and its one stream "Workbook".
CFileFormat::TCFBEntry WorkbookRoot()
{
    CFileFormat::TCFBEntry root;
    root.Name = QStringLiteral("Root Entry");
    root.IsStorage = true;
    // Only the name is set; the stream's data or written size is filled in by the caller.
    root.Children.emplace_back().Name = QStringLiteral("Workbook");
    return root;
}

bool isFiniteNumber(double v)
{
    return std::isfinite(v);
}

// The cell and format of a value record.
struct TValuePlace {
    // Row, column and the format index as numbered in the file (FileXF), not in the workbook's
    // table.
    quint16 Row, Col, XF;
};

// The head of a value record; room for the whole record is made at once
// and the body follows in the writer returned.
LeBytes::TLeWriter valueHead(TRecordBuffer &out, const TValuePlace &at, quint16 number, quint16 size)
{
    // The size passed is the body size. The first 6 bytes of the body are the place written here,
    // so BLANK (6) has nothing after it, NUMBER (14) has 8 bytes for the double, BOOLERR (8) has 2
    // and LABELSST (10) has 4.
    LeBytes::TLeWriter w = out.Append(4 + size);
    w.U16(number);
    w.U16(size);
    w.U16(at.Row);
    w.U16(at.Col);
    w.U16(at.XF);
    return w;
}

void writeBlank(TRecordBuffer &out, const TValuePlace &at)
{
    valueHead(out, at, rnBLANK, 6);
}

void writeNumber(TRecordBuffer &out, const TValuePlace &at, double d)
{
    if (!isFiniteNumber(d)) {
        // Not a number and infinities have no NUMBER form: #NUM!.
        LeBytes::TLeWriter w = valueHead(out, at, rnBOOLERR, 8);
        w.U8(ErrorNum);
        // The second byte sets this value apart from a boolean, which writeBoolean writes with 0
        // there.
        w.U8(1);
        return;
    }
    valueHead(out, at, rnNUMBER, 14).F64(d);
}

void writeBoolean(TRecordBuffer &out, const TValuePlace &at, bool b)
{
    LeBytes::TLeWriter w = valueHead(out, at, rnBOOLERR, 8);
    w.U8(b ? 1 : 0);
    w.U8(0);
}

void writeLabelSST(TRecordBuffer &out, const TValuePlace &at, quint32 sstIndex)
{
    valueHead(out, at, rnLABELSST, 10).U32(sstIndex);
}

// A stream's size padded to whole sectors of the container.
qint64 sectorPadded(qint64 size)
{
    // Rounds up to a multiple of the sector size; 0 stays 0 and 1 becomes one whole sector.
    return (size + CFileFormat::SectorSize - 1) / CFileFormat::SectorSize * CFileFormat::SectorSize;
}

// The records held in out, padded with zeros to whole sectors.
QByteArray paddedStream(TRecordBuffer &out)
{
    // Data() first trims the buffer to the bytes written, so the move takes only those bytes.
    QByteArray stream = std::move(out.Data());
    stream.append(QByteArray(sectorPadded(stream.size()) - stream.size(), '\0'));
    return stream;
}

}  // namespace

// ------------------------------------------------------------- TRecordBuffer

// Every byte goes through the shared writer. The buffer grows ahead of the
// bytes written, so a field costs a copy, not a reallocation check in Qt.

QByteArray &TRecordBuffer::Data()
{
    // The buffer is kept larger than the bytes written; this trims it to FSize before it is handed
    // out.
    FData.resize(FSize);
    return FData;
}

void TRecordBuffer::Reserve(qint64 size)
{
    // Exactly the room asked for: growing by resize alone would round it
    // up to twice as much.
    if (size > FData.size()) {
        FData.reserve(size);
        // Only the room grows; FSize stays, so Append uses the new room without regrowing.
        FData.resize(size);
    }
}

LeBytes::TLeWriter TRecordBuffer::Append(qint64 count)
{
    if (FSize + count > FData.size())
        FData.resize(std::max(FSize + count, FData.size() + FData.size() / 2 + 4096));
    const qint64 at = FSize;
    FSize += count;
    // The writer writes into the reserved span at its offset, so the caller fills exactly count
    // bytes.
    return LeBytes::TLeWriter(FData, at);
}

void TRecordBuffer::Byte(quint8 v)
{
    Append(1).U8(v);
}

void TRecordBuffer::Word(quint16 v)
{
    Append(2).U16(v);
}

void TRecordBuffer::DWord(quint32 v)
{
    Append(4).U32(v);
}

void TRecordBuffer::Double(double v)
{
    Append(8).F64(v);
}

void TRecordBuffer::Bytes(QByteArrayView b)
{
    Append(b.size()).Bytes(b);
}

void TRecordBuffer::Utf16(QStringView text)
{
    Append(2 * text.size()).Utf16(text);
}

void TRecordBuffer::Record(quint16 number, QByteArrayView body)
{
    // The size word is filled in after the body, so the body may be any length up to the record
    // limit that EndRecord checks.
    const qint64 sizeAt = BeginRecord(number);
    Bytes(body);
    EndRecord(sizeAt);
}

qint64 TRecordBuffer::BeginRecord(quint16 number)
{
    // Writes the record number and a zero size, and returns the offset of that size word. The
    // offset is relative to the buffer, so a Spill between BeginRecord and EndRecord would make it
    // wrong; Spill is only called after EndRecord.
    Word(number);
    const qint64 at = FSize;
    Word(0);
    return at;
}

void TRecordBuffer::EndRecord(qint64 sizeAt)
{
    // The body is everything after the size word. Its size is checked against the record number
    // read just before that word, then written over the placeholder.
    const qint64 size = FSize - sizeAt - 2;
    XLSBase::RequireRecordBody(LeBytes::TLeReader(FData).U16At(sizeAt - 2), size);
    LeBytes::TLeWriter(FData).U16At(sizeAt, quint16(size));
}

void TRecordBuffer::PatchDWord(qint64 at, quint32 v)
{
    // at is a position in the whole stream. While the buffer still holds that position it is
    // patched in place; once it has been sent, the value is kept for FinishSink to write with a
    // seek.
    if (at >= FSent)
        LeBytes::TLeWriter(FData).U32At(at - FSent, v);
    else
        FPatches.emplace_back(at, v);
}

void TRecordBuffer::SetSink(QIODevice *device, qint64 at, const QString &name)
{
    FSink = device;
    FSinkAt = at;
    FSinkName = name;
}

bool TRecordBuffer::Send()
{
    if (!FSink || FSinkFailed)
        return false;
    // Only the first send seeks to the stream's start in the device; later sends carry on from
    // where the last one ended.
    if ((FSent == 0 && !FSink->seek(FSinkAt)) ||
        !LeBytes::WriteAll(*FSink, QByteArrayView(FData.constData(), FSize))) {
        // A failure sticks, so every later Send returns false without writing.
        FSinkFailed = true;
        return false;
    }
    FSent += FSize;
    FSize = 0;
    return true;
}

void TRecordBuffer::Spill()
{
    // Sends only once the buffer has reached SpillSize. A failed send becomes a file error naming
    // the target.
    if (FSink && FSize >= SpillSize && !Send())
        throw CFile::ECFileError(CFile::ECFILE_CREATE_DOCFILE, FSinkName, FSink->errorString());
}

bool TRecordBuffer::FinishSink()
{
    // Sends what is left, writes the deferred patches, then seeks back to the end of the stream so
    // the container's tables are written after it.
    if (!Send())
        return false;
    for (const auto &[at, v] : FPatches) {
        QByteArray bytes;
        LeBytes::TLeWriter(bytes).U32(v);
        if (!FSink->seek(FSinkAt + at) || !LeBytes::WriteAll(*FSink, bytes))
            return false;
    }
    FPatches.clear();
    return FSink->seek(FSinkAt + FSent);
}

double DateToSerial(const QVariant &value, bool date1904)
{
    const bool dateOnly = value.typeId() == QMetaType::QDate;
    // A plain date counts from midnight; any other value is read as a date and time.
    const QDateTime dateTime = dateOnly ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
    const double days = Day_count::DateTimeToDayCount(dateTime);
    // 1904-01-01 is day 1462 of the 1900 system.
    if (date1904)
        return days - 1462;
    // The format counts a 29 February 1900 that never was: before March
    // 1900 its serial is one less than the day count (1900-01-01 is day 1).
    return dateTime.date() < QDate(1900, 3, 1) ? days - 1 : days;
}

namespace {

// The serial number a date cell is written with: the one it was read with
// while the date is still the one that number gave (within the half
// millisecond a date rounds to), else the date's own.
double CellSerial(const TCell &cell, bool date1904)
{
    // The read serial is kept only when it is finite and lies within 0.501 ms of the date's own
    // serial: 0.5 ms is 0.5 / 86400000 of a day. Otherwise the date's own serial is used.
    const double serial = DateToSerial(cell.Value(), date1904);
    const double read = cell.ReadSerial();
    return std::isfinite(read) && std::abs(read - serial) * 86400000.0 < 0.501 ? read : serial;
}

}  // namespace

// ---------------------------------------------------------------- TXLSWriter

TXLSWriter::TXLSWriter(XLSFile::TXLSFile *AXLSFile)
    : FXLSFile(AXLSFile), FWorkbook(AXLSFile->Workbook()), FLinkTable(FWorkbook->LinkTable())
{
    // The parser resolves sheets, books and names through the same link table that the globals are
    // later written from.
    FFormulaParser = std::make_unique<XLSFormula::TXLSFormulaParser>(
        FLinkTable, FWorkbook->Settings().ListSeparator);
    FFormulaParser->SetAddinFunctions(&FWorkbook->AddinFunctions());
    FReadDocuments = FLinkTable->ReadDocuments();
    // A constructor that throws never runs its destructor, so the registration made so far is
    // taken back here before the exception goes on.
    try {
        PrepareLinkTable();
    } catch (...) {
        ResetLinkTable();
        throw;
    }
}

void TXLSWriter::ResetLinkTable() noexcept
{
    // Nothing registered for this save stays; the other workbooks read
    // from the file do, for the next save (their records were read once,
    // so they read again; should one not, none is given back).
    FLinkTable->Clear();
    try {
        FLinkTable->TakeBackReadDocuments(FReadDocuments);
    } catch (const EXLSError &) {
        FLinkTable->Clear();
    }
}

void TXLSWriter::PrepareLinkTable()
{
    // Sheet names are registered in sheet order, before any name, so that the names can refer to
    // them.
    TSheets *sheets = FWorkbook->Sheets();
    XLSLinkTable::TXLSLinkDocument *local = FLinkTable->LocalDocument();
    for (int i = 0; i < sheets->Count(); ++i)
        local->AddSheetName(sheets->GetSheet(i)->Name());
    FLinkTable->AddLocalSheetIndexes();

    std::vector<TSheet *> byName;
    for (int i = 0; i < sheets->Count(); ++i)
        byName.push_back(sheets->GetSheet(i));
    // Names are registered sheet by sheet in locale-aware order of sheet names; the stable sort
    // keeps sheets with equal names in their sheet order.
    std::stable_sort(byName.begin(), byName.end(), [](const TSheet *a, const TSheet *b) {
        return QString::localeAwareCompare(a->Name(), b->Name()) < 0;
    });
    for (TSheet *sheet : byName) {
        const quint16 sheetIndex = quint16(sheet->Index());
        for (int r = 0; r < sheet->Ranges()->RangesCount(); ++r) {
            const TRange *range = sheet->Ranges()->GetItem(r);
            if (range->Name().isEmpty())
                continue;
            const qint64 n = local->AddName(range->Name(), *range, XLSLinkTable::binNoName, sheetIndex);
            // A local range gets its own sheet as scope; the others stay workbook-wide.
            if (range->Local())
                local->GetName(n)->SetScope(sheetIndex);
        }
        const TPageSetup *ps = sheet->PageSetup();
        // Built-in names belong to their sheets.
        const auto addBuiltIn = [&](const XLSRects::TRangeRects &area, XLSLinkTable::TXLSBuiltInName which) {
            local->GetName(local->AddName(QString(), area, which, sheetIndex))->SetScope(sheetIndex);
        };
        if (!ps->PrintArea().Empty())
            addBuiltIn(ps->PrintArea(), XLSLinkTable::binPrintArea);
        // Title columns come before title rows, as readers expect them.
        XLSRects::TRangeRects titles;
        // A title span counts only when both ends are set; columns become a rectangle down every
        // row.
        if (ps->PrintColumnsOnEachPageFrom() >= 0 && ps->PrintColumnsOnEachPageTo() >= 0)
            titles.AddRect(0, XLSBase::MaxRow, quint8(ps->PrintColumnsOnEachPageFrom()),
                           quint8(ps->PrintColumnsOnEachPageTo()));
        if (ps->PrintRowsOnEachPageFrom() >= 0 && ps->PrintRowsOnEachPageTo() >= 0)
            titles.AddRect(quint16(ps->PrintRowsOnEachPageFrom()),
                           quint16(ps->PrintRowsOnEachPageTo()), 0, XLSBase::MaxColumn);
        if (titles.RectsCount() > 0)
            addBuiltIn(titles, XLSLinkTable::binPrintTitles);
        if (sheet->AutoFilter.Area.RectsCount() > 0)
            addBuiltIn(sheet->AutoFilter.Area, XLSLinkTable::binFilterDatabase);
    }

    // Names that are formulas: all of them known before any is compiled,
    // as they may name each other.
    // A name of one sheet is compiled on that sheet, so that it may use the
    // sheet's other names.
    std::vector<qint64> formulaNames;
    // formulaNames[k] stays paired with FormulaNames()[k]: both lists are walked in the same
    // order.
    for (const XLSWorkbook::TFormulaName &n : FWorkbook->FormulaNames()) {
        formulaNames.push_back(local->AddName(n.Name, XLSRects::TRangeRects(), XLSLinkTable::binNoName,
                                              XLSLinkTable::NoIndex));
        // An out-of-range sheet index leaves the name workbook-wide.
        if (n.SheetIndex >= 0 && n.SheetIndex < sheets->Count())
            local->GetName(formulaNames.back())->SetScope(quint16(n.SheetIndex));
    }
    for (size_t k = 0; k < formulaNames.size(); ++k) {
        XLSLinkTable::TXLSLinkName *name = local->GetName(formulaNames[k]);
        QByteArray tokens;
        try {
            FFormulaParser->SetSheet(name->Scope() == XLSLinkTable::NoIndex ? -1 : name->Scope());
            tokens = FFormulaParser->ParseForName(FWorkbook->FormulaNames()[k].Formula);
        } catch (const EXLSError &e) {
            // Only a formula that cannot be parsed falls back below; any other error stops the
            // save.
            if (e.ErrorCode() != XLSBase::EXLS_BADFORMULA)
                throw;
        }
        // A name whose formula this library cannot write stands for #NAME?,
        // so that the formulas using it, and the workbook, still save.
        name->SetFormula(tokens.isEmpty() ? QByteArray("\x1C\x1D", 2) : tokens,
                         tokens.isEmpty() ? QByteArray() : FFormulaParser->ExtraData());
    }

    // Compile once so that the link table knows every book, sheet and name
    // before the globals are written.
    FArrayAreas.assign(size_t(sheets->Count()), {});
    // Both tables get one slot per sheet and are filled below.
    FCompiled.assign(size_t(sheets->Count()), {});
    for (int i = 0; i < sheets->Count(); ++i) {
        const TSheet *sheet = sheets->GetSheet(i);
        const TCells *cells = sheet->Cells();
        FFormulaParser->SetSheet(i);
        cells->ForEachStoredValue([&](const TCells::TStoredValue &v) {
            if (!v.Cell)  // a formula is extra data
                return;
            const QString formula = v.Cell->Formula();
            if (formula.isEmpty())
                return;
            const QString body = XLSFormula::ArrayFormulaBody(formula);
            try {
                const QByteArray tokens = FFormulaParser->Parse(body.isNull() ? formula : body);
                // Only plain formulas are cached, keyed as row << 8 | column: row 3, column 2
                // gives 0x302. Array formulas are parsed here only to register their links, and
                // are parsed again while writing.
                if (body.isNull())
                    FCompiled[size_t(i)].insert(quint32(v.Row) << 8 | v.Col, {tokens, FFormulaParser->ExtraData()});
            } catch (const EXLSError &e) {
                // The error is raised again with the sheet, cell and formula added to its message.
                RethrowForCell(e, *sheet, *v.Cell);
            }
            if (body.isNull())
                return;
            const TRangeRect area = v.Cell->ArrayFormulaArea();
            // An array area is recorded only at its top-left cell and only when it is not
            // reversed; other cells of the area look it up there.
            if (area.RowFrom == v.Row && area.ColumnFrom == v.Col && area.RowTo >= area.RowFrom &&
                area.ColumnTo >= area.ColumnFrom)
                FArrayAreas[size_t(i)].insert(quint32(v.Row) << 8 | v.Col, area);
        });
        const auto *validations = sheet->CellValidations();
        // The compiled data is dropped here and compiled again in WriteSheet: this pass only lets
        // the link table see what validations refer to.
        for (qint64 k = 0; k < validations->Count(); ++k)
            XLSCellValidation::CompileValidationData(*validations->Item(k), *FFormulaParser);
    }
}

TXLSWriter::~TXLSWriter()
{
    // Gives the link table back as it was before this writer, so the workbook can be saved again.
    ResetLinkTable();
}

void TXLSWriter::Progress(double rate)
{
    // The rate is kept unclamped for the per-cell steps; listeners get it clamped to 0..1.
    FProgressRate = rate;
    if (OnProgress)
        OnProgress(nullptr, std::clamp(rate, 0.0, 1.0));
}

void TXLSWriter::SaveAs(const QString &AFileName)
{
    // A structure protected with a password is written encrypted under the
    // format's default password; one protected without a password stays
    // readable as it was (other programs write it either way).
    SaveAsProtected(AFileName, FWorkbook->ProtectPasswordHash() != 0 ? XLSProtect::WriteProtectDefaultPassword
                                                                      : QString());
}

void TXLSWriter::SaveAsProtected(const QString &AFileName, const QString &APassword)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. If an exception
    // leaves before the commit, the target file is left as it was.
    CFile::RequireSaveTarget(AFileName, CFile::ECFILE_CREATE_DOCFILE);
    QSaveFile out(AFileName);
    if (!out.open(QIODevice::WriteOnly))
        throw CFile::ECFileError(CFile::ECFILE_CREATE_DOCFILE, AFileName, out.errorString());
    // A plain workbook goes to the file as it is written; an encrypted one
    // is enciphered whole first.
    const bool written = APassword.isEmpty() ? WriteFileStreamed(out, AFileName)
                                             : WriteFile(BuildWorkbookStream(APassword), out);
    // A failure flushing the last bytes is seen before the commit, whose
    // own failure text would no longer name it.
    if (!written || !out.flush() || !out.commit())
        throw CFile::ECFileError(CFile::ECFILE_CREATE_DOCFILE, AFileName, out.errorString());
}

void TXLSWriter::SaveToStream(QIODevice *AStream)
{
    SaveToStreamProtected(AStream, QString());
}

void TXLSWriter::SaveToStreamProtected(QIODevice *AStream, const QString &APassword)
{
    // The whole stream is built in memory first; with a null device it is still built and nothing
    // is written.
    const QByteArray stream = BuildWorkbookStream(APassword);
    if (AStream && !WriteFile(stream, *AStream))
        throw CFile::ECFileError(CFile::ECFILE_CREATE_DOCFILE, QStringLiteral("the stream"),
                                 AStream->errorString());
}

bool TXLSWriter::WriteFile(const QByteArray &stream, QIODevice &device)
{
    // The stream goes into the container shared and out to the device from
    // where it lies: a large workbook is held once.
    CFileFormat::TCFBEntry root = WorkbookRoot();
    root.Children.front().Data = stream;
    return CFileFormat::WriteCompoundFile(root, device);
}

QByteArray TXLSWriter::BuildWorkbookStream(const QString &APassword)
{
    // The stream is padded to whole sectors before it is enciphered, so the padding goes through
    // Encrypt as well.
    TRecordBuffer out;
    WriteWorkbookStream(out, APassword);
    QByteArray stream = paddedStream(out);
    if (!APassword.isEmpty())
        stream = Encrypt(stream);
    Progress(1.0);
    return stream;
}

bool TXLSWriter::WriteFileStreamed(QIODevice &device, const QString &name)
{
    // The stream's sectors follow the header's: records go out from there
    // as the sheets are written, and the container's tables after them.
    TRecordBuffer out;
    // The sink starts one sector in, after the container's header, so records spilled early
    // already sit where the container puts its stream.
    out.SetSink(&device, CFileFormat::SectorSize, name);
    WriteWorkbookStream(out, QString());
    if (!out.Spilled()) {
        // A small workbook is laid out whole, as in memory.
        const QByteArray stream = paddedStream(out);
        Progress(1.0);
        // Nothing has been spilled yet, so nothing has reached the device and the whole container
        // can be written from its start.
        return device.seek(0) && WriteFile(stream, device);
    }
    const qint64 padded = sectorPadded(out.Size());
    // The padding goes through the buffer, so it reaches the device like the records.
    out.Bytes(QByteArray(padded - out.Size(), '\0'));
    if (!out.FinishSink())
        return false;
    CFileFormat::TCFBEntry root = WorkbookRoot();
    root.Children.front().WrittenSize = padded;
    Progress(1.0);
    return CFileFormat::FinishCompoundFile(root, device);
}

void TXLSWriter::WriteWorkbookStream(TRecordBuffer &out, const QString &APassword)
{
    Progress(0);
    // A workbook with no sheets fails before any record is written.
    if (FWorkbook->Sheets()->Count() == 0)
        throw EXLSError(XLSBase::EXLS_NOSHEETS);
    // Runs on every exit, thrown or not, so no strings table or drawing data from one save
    // survives into the next.
    struct Cleanup {
        TXLSWriter *w;
        ~Cleanup()
        {
            w->FSST = {};
            w->FSSTOther = {};
            w->FTextSST = {};
            w->FSSTIndex = {};
            w->FMSOData.reset();
        }
    } cleanup{this};

    // Order matters: BuildSST and BuildMSOData may place more fonts through FileFont, and
    // WriteGlobals writes the font list only after both have run.
    PlanFormats();
    BuildSST();
    Progress(0.05);
    BuildMSOData();
    Progress(0.06);

    qint64 cells = 0;
    // Stored cells are counted to size the buffer and to spread the progress.
    for (int i = 0; i < FWorkbook->Sheets()->Count(); ++i)
        cells += FWorkbook->Sheets()->GetSheet(i)->Cells()->Count();
    // Room for every cell record (at most 18 bytes), the shared strings with
    // their record headers, and the rest, so the buffer is not regrown; with
    // a sink, what is held until it is spilled (between records).
    if (out.HasSink()) {
        out.Reserve(TRecordBuffer::SpillSize + 65536 + 512);
    } else {
        qint64 sstBytes = 0;
        for (const quint32 e : FSST)
            sstBytes += (e & OtherEntry ? FSSTOther[e & ~OtherEntry].size()
                                        : 3 + 2 * FWorkbook->CellTexts().At(e).size()) + 1;
        // For example, 1000 cells and 10 plain texts of 5 characters give 18000 + 140 + 0 + 66048
        // bytes.
        out.Reserve(cells * 18 + sstBytes + sstBytes / 8000 * 8 + 65536 + 512);
    }
    WriteGlobals(out, APassword);
    Progress(0.1);
    // Cells share the progress between 0.1 and 0.9; a workbook with no cells gets no per-cell
    // step.
    FProgressForOneCell = cells > 0 ? 0.8 / double(cells) : 0;
    for (int i = 0; i < FWorkbook->Sheets()->Count(); ++i)
        WriteSheet(out, i);
}

QByteArray TXLSWriter::Encrypt(const QByteArray &plain) const
{
    // The plain stream is read from a copy; the enciphered one is written
    // over the stream of a second container from its start.
    CFile::TCFile source(CFile::cfCreateNewInMemory, QString());
    // The plain stream is placed in a container of its own so that a BIFF reader can walk it
    // record by record.
    CFile::TCFileStream *in = source.Root()->AddNewStream("Workbook");
    in->Write(plain.constData(), plain.size());
    in->SetPosition(0);
    CFile::TCFile target(CFile::cfCreateNewInMemory, QString());
    CFile::TCFileStream *outStream = target.Root()->AddNewStream("Workbook");

    BiffStream::TBIFFStream reader(in);
    BiffStream::TBIFFStream writer(outStream);
    bool afterFilePass = false;
    qint64 recordsEnd = 0;
    while (reader.ReadBIFFRecord()) {
        // Adds up the records' own lengths, header and body, to find where the last record ends.
        recordsEnd += 4 + reader.BIFFRecord().Size;
        BiffStream::TBIFFRecord &rec = writer.BIFFRecord();
        rec.RecNum = reader.BIFFRecord().RecNum;
        rec.Size = reader.BIFFRecord().Size;
        rec.Data().LoadFromBytes(reader.BIFFRecord().Data().Data());
        writer.WriteBIFFRecord();
        // The key is set one pass later than the FILEPASS record: the pass that writes the record
        // after FILEPASS sets it after that write.
        if (afterFilePass) {
            writer.SetBIFF8EncryptionForWrite(FBIFF8EncryptionDigest);
            afterFilePass = false;
        }
        if (rec.RecNum == BiffStream::BIFF_FILEPASS)
            afterFilePass = true;
    }
    writer.WriteBIFFRecordFinal();
    // The stream ends with its last record: enciphered filling after it
    // would read as records of any number and size to a reader that walks
    // the stream to its end.
    outStream->SetPosition(0);
    // Whatever the writer put past the records' end is cut off.
    QByteArray result(std::min(outStream->Size(), recordsEnd), '\0');
    outStream->Read(result.data(), result.size());
    return result;
}

// -------------------------------------------------------------- formats

void TXLSWriter::PlanFormats()
{
    const TVirtualXFTable *xfs = FWorkbook->XFTable();
    std::vector<bool> used(size_t(xfs->Count()), false);
    // Indexes outside the table are ignored, so a cell with a stale format index marks nothing.
    auto use = [&](qint64 xf) {
        if (xf >= 0 && xf < qint64(used.size()))
            used[size_t(xf)] = true;
    };
    // A workbook read from a file keeps the file's first formats, the
    // styles its STYLE records name by number.
    FDefaultXFCount = FXLSFile->DataFromFile() ? 0 : 21;
    if (FXLSFile->DataFromFile())
        for (qint64 i = 0; i < 21; ++i)
            use(i);
    for (int s = 0; s < FWorkbook->Sheets()->Count(); ++s) {
        const TSheet *sheet = FWorkbook->Sheets()->GetSheet(s);
        sheet->Cells()->ForEachStoredValue([&](const TCells::TStoredValue &v) {
            use(v.Cell ? v.Cell->XFTableIndex() : qint64(v.XF));
        });
        for (qint64 i = 0; i < sheet->Columns()->Count(); ++i)
            use(sheet->Columns()->Item(i)->XFTableIndex());
        for (qint64 i = 0; i < sheet->Rows()->Count(); ++i)
            use(sheet->Rows()->Item(i)->XFTableIndex());
    }
    // Formats are renumbered in table order, skipping unused ones: in a new workbook, used table
    // formats 3 and 7 become file formats 21 and 22. WriteGlobals writes its XF records in this
    // same order.
    FFileXF.assign(used.size(), -1);
    int next = FDefaultXFCount;
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i])
            FFileXF[i] = next++;
    // A workbook read from a file may hold more formats than one made here.
    if (next > XLSBase::MaxFileCellFormats)
        throw EXLSError(XLSBase::EXLS_VALUETOOLONG,
                        QStringLiteral("The workbook uses %1 cell formats; a file holds at most %2.")
                            .arg(QString::number(next), QString::number(XLSBase::MaxFileCellFormats)));

    // The default font, then three copies of it: the file needs four fonts
    // before the first format, and the fixed style formats name font 1.
    FFontsWritten.assign(4, 0);
    // Table font 0 is placed at position 0; the three copies of it are recorded only in the
    // written list, not in the map.
    FFontPlace.clear();
    FFontPlace.insert(0, 0);
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i])
            FileFont(xfs->GetItem(qint64(i)).FontIndex);
}

quint16 TXLSWriter::FileXF(int tableIndex) const
{
    // A table index that is out of range, or whose format was not planned, falls back to the
    // default format below.
    if (tableIndex >= 0 && size_t(tableIndex) < FFileXF.size() && FFileXF[size_t(tableIndex)] >= 0)
        return quint16(FFileXF[size_t(tableIndex)]);
    // 15 is the position of the one fixed record written after the 15 style records; a workbook
    // read from a file uses its format 0.
    return quint16(FDefaultXFCount > 0 ? 15 : 0);  // the default cell format
}

quint16 TXLSWriter::FileFont(qint64 tableIndex)
{
    // A font index outside the table is taken as table font 0.
    if (tableIndex < 0 || tableIndex >= FWorkbook->FontTable()->Count())
        tableIndex = 0;
    auto it = FFontPlace.constFind(tableIndex);
    if (it == FFontPlace.constEnd()) {
        // A new font takes the next position and is added to the list WriteGlobals writes, so this
        // may still be called up to that point.
        it = FFontPlace.insert(tableIndex, int(FFontsWritten.size()));
        FFontsWritten.push_back(tableIndex);
    }
    return XLSFont::FontIndexToFileFont(*it);
}

// ----------------------------------------------------------------------- SST

void TXLSWriter::BuildSST()
{
    FSST.clear();
    FSSTOther.clear();
    FSSTIndex.clear();
    // FTextSST holds, for each workbook text, its entry number plus one; 0 means it has no entry
    // yet.
    FTextSST.assign(size_t(FWorkbook->CellTexts().Count()), 0);
    // Room for each text once, so that the table is not grown to twice it.
    FSST.reserve(FTextSST.size());
    QHash<QByteArray, quint32> known;
    for (int i = 0; i < FWorkbook->Sheets()->Count(); ++i) {
        const TCells *cells = FWorkbook->Sheets()->GetSheet(i)->Cells();
        // One list per sheet, in the order ForEachStoredValue visits cells. WriteSheet reads it
        // back with a counter, so both walks must pick exactly the same cells.
        std::vector<quint32> &index = FSSTIndex.emplace_back();
        cells->ForEachStoredValue([&](const TCells::TStoredValue &v) {
            if (v.Cell) {
                if (ValueKind(v.Cell->Value()) == TValueKind::String && !v.Cell->HasFormula())
                    index.push_back(SSTIndexOf(*v.Cell, known));
            } else if (v.Kind == TCells::TStoredValue::vkText) {
                // A stored text gets its entry now; WriteStoredValue finds the number later
                // through FTextSST.
                SSTIndexOfText(v.Text);
            }
        });
    }
}

quint32 TXLSWriter::SSTIndexOfText(quint32 text)
{
    quint32 &sst = FTextSST[text];
    if (sst == 0) {
        FSST.push_back(text);
        // The first text given an entry stores 1 and returns 0, its place in the table.
        sst = quint32(FSST.size());
    }
    return sst - 1;
}

quint32 TXLSWriter::SSTIndexOf(const TCell &cell, QHash<QByteArray, quint32> &known)
{
    const QVariant &v = cell.Value();
    const QByteArray rich = cell.RichFormat();
    // A plain text of the workbook's table shares its entry with the cells
    // the slots describe.
    if (rich.isEmpty() && v.typeId() == QMetaType::QString) {
        // Only a plain string value without formatting runs can share the workbook table's entry.
        const qint64 text = FWorkbook->CellTexts().Find(v.toString());
        if (text >= 0 && text < qint64(FTextSST.size()))
            return SSTIndexOfText(quint32(text));
    }
    TVirtualFontTable *fonts = FWorkbook->FontTable();
    const QString wide = v.typeId() == QMetaType::QString
                             ? v.toString()
                             : XLSBase::CodePageToWide(v.toByteArray(), FWorkbook->Settings().CodePage);
    const QByteArray runs =
        rich.isEmpty() ? QByteArray()
                       : XLSRichString::RichFormatToSSTRuns(rich, wide, cell.FontTableIndex(), *fonts,
                                                            FWorkbook->Settings(),
                                                            [this](qint64 font) { return FileFont(font); });
    QByteArray chars;
    quint8 flag = 1;
    qint64 count;
    QString text;
    if (v.typeId() == QMetaType::QString) {
        text = v.toString();
        count = text.size();
    } else {
        // The first byte of the result is the flags byte: bit 0 set means two bytes per character,
        // so the count is the byte count halved.
        chars = XLSBase::AnsiToFlaggedChars(v.toByteArray(), FWorkbook->Settings().CodePage);
        flag = quint8(chars[0]);
        chars.remove(0, 1);
        count = chars.size() / (flag & 1 ? 2 : 1);
    }
    // The entry: count, flags, [run count], characters, [runs].
    const qint64 header = runs.isEmpty() ? 3 : 5;
    const qint64 charBytes = text.isNull() ? chars.size() : 2 * count;
    QByteArray entry;
    entry.reserve(header + charBytes + runs.size());
    LeBytes::TLeWriter w(entry);
    w.U16(quint16(count));
    // Bit 0x08 of the flags marks a rich entry, which has a 16-bit run count after the flags byte;
    // each run is 4 bytes.
    w.U8(runs.isEmpty() ? flag : flag | 0x08);
    if (!runs.isEmpty())
        w.U16(quint16(runs.size() / 4));
    if (text.isNull())
        w.Bytes(chars);
    else
        w.Utf16(text);
    w.Bytes(runs);
    // Entries are deduplicated by their bytes, so two cells with the same text and runs share one
    // entry.
    auto it = known.constFind(entry);
    if (it == known.constEnd()) {
        // The new entry's number is the table size before the push. The table value marks it with
        // OtherEntry and points into FSSTOther.
        it = known.insert(entry, quint32(FSST.size()));
        FSST.push_back(OtherEntry | quint32(FSSTOther.size()));
        FSSTOther.push_back(entry);
    }
    return *it;
}

void TXLSWriter::WriteSST(TRecordBuffer &out)
{
    qint64 sizeAt = out.BeginRecord(rnSST);
    // used counts the bytes in the current record's body; the SST begins with two counts of 4
    // bytes each.
    qint64 used = 8;
    // Both the total and the unique count are written as the number of entries.
    out.DWord(quint32(FSST.size()));
    out.DWord(quint32(FSST.size()));
    // Between its records the table may go out to the file: a table of a
    // million texts is not held whole.
    auto next = [&] {
        out.EndRecord(sizeAt);
        out.Spill();
        sizeAt = out.BeginRecord(rnCONTINUE);
        used = 0;
    };
    const TCellTexts &texts = FWorkbook->CellTexts();
    QByteArray plain;  // the entry of a plain text, made in place
    for (const quint32 index : FSST) {
        QByteArrayView e;
        if (index & OtherEntry) {
            e = FSSTOther[index & ~OtherEntry];
        } else {
            const QStringView text = texts.At(index);
            // plain is reused for each plain text and written from its start; e views it only
            // until the next entry.
            LeBytes::TLeWriter w(plain, 0);
            w.U16(quint16(text.size()));
            w.U8(1);
            w.Utf16(text);
            e = QByteArrayView(plain.constData(), w.Position());
        }
        const quint8 flags = quint8(e[2]);
        const bool rich = flags & 0x08;
        const int charSize = (flags & 1) ? 2 : 1;
        const qint64 header = rich ? 5 : 3;
        // For a rich entry, the run count sits at byte 3, after the character count and the flags
        // byte.
        const qint64 runBytes = rich ? 4 * qint64(LeBytes::TLeReader(e).U16At(3)) : 0;
        const qint64 charBytes = e.size() - header - runBytes;
        // The header never splits and takes its first character along.
        if (MaxRecordBody - used < header + std::min<qint64>(charBytes, charSize))
            next();
        out.Bytes(e.first(header));
        used += header;
        qint64 at = header;
        const qint64 charsEnd = header + charBytes;
        while (at < charsEnd) {
            qint64 piece = std::min(charsEnd - at, MaxRecordBody - used);
            // Pieces are whole characters: an odd byte left over with two-byte characters moves to
            // the next record.
            piece -= piece % charSize;
            // A surrogate pair never splits across records: cut one unit
            // earlier.
            if (charSize == 2 && piece > 0 && at + piece < charsEnd &&
                QChar::isHighSurrogate(LeBytes::TLeReader(e).U16At(at + piece - 2)))
                piece -= 2;
            // No whole character fits in what is left of the record.
            if (piece == 0) {
                // Continued character data starts with its flag byte.
                next();
                out.Byte(quint8(flags & 1));
                used = 1;
                continue;
            }
            out.Bytes(e.sliced(at, piece));
            at += piece;
            used += piece;
        }
        // The runs are continued in whole 4-byte runs and, unlike characters, without a flag byte.
        while (at < e.size()) {
            qint64 piece = std::min(e.size() - at, MaxRecordBody - used);
            piece -= piece % 4;
            if (piece == 0) {
                next();
                continue;
            }
            out.Bytes(e.sliced(at, piece));
            at += piece;
            used += piece;
        }
    }
    out.EndRecord(sizeAt);
    // The EXTSST record's body is a single zero word.
    out.Record(rnEXTSST, wordBody(0));
}

// ------------------------------------------------------------------ drawings

void TXLSWriter::BuildMSOData()
{
    FMSOData = std::make_unique<XLSMsoDraw::TMSOData>();
    TSheets *sheets = FWorkbook->Sheets();
    for (int i = 0; i < sheets->Count(); ++i) {
        const TSheet &sheet = *sheets->GetSheet(i);
        const TXLSImages *images = sheet.Images();
        for (int k = 0; k < images->Count(); ++k) {
            const TXLSImage *img = images->GetItem(k);
            // An image with neither a file name nor data in memory is skipped and gets no shape.
            if (img->FileName().isEmpty() && !img->ImageData())
                continue;  // a copied sheet's picture that had its data in memory
            int id = 0, width = 0, height = 0;
            // The picture's pixel size comes back through width and height, and sizes the picture
            // unless a stretch size is given.
            FMSOData->AddBLIPData(img->FileName(), img->ImageData(), id, width, height);
            const TCorner from = walkCorner(sheet, img->TopRow(), img->TopRowOffsetPx(),
                                            img->LeftColumn(), img->LeftColumnOffsetPx());
            TCorner to;
            if (img->RightColumn() == -1 && img->BottomRow() == -1) {
                const int h = img->StretchToHeightPx() > 0 ? img->StretchToHeightPx() : height;
                const int w = img->StretchToWidthPx() > 0 ? img->StretchToWidthPx() : width;
                to = walkCorner(sheet, img->TopRow(), img->TopRowOffsetPx() + h,
                                img->LeftColumn(), img->LeftColumnOffsetPx() + w);
            } else {
                // With explicit corners, the picture ends at the start of the cell after its last
                // row and column, with no offset inside it.
                to.row = img->BottomRow() + 1;
                to.col = img->RightColumn() + 1;
            }
            FMSOData->AddShapeImage(i, id, makeAnchor(from, to));
        }
    }
    for (int i = 0; i < sheets->Count(); ++i) {
        const TSheet &sheet = *sheets->GetSheet(i);
        const auto *comments = sheet.CellComments();
        for (qint64 k = 0; k < comments->Count(); ++k) {
            const XLSCellComment::TCellCommentRef c = comments->GetCommentByIndex(k);
            const int r = c->Row(), col = c->Column();
            // The comment box sits one row above its cell. Row 0 keeps row 0, and rows from 65527
            // on go ten rows up so the box stays on the sheet.
            const int row = r == 0 ? 0 : (r >= 65527 ? r - 10 : r - 1);
            // The box sits one column to the right of its cell, or six columns to the left from
            // column 251 on.
            const int column = col >= 251 ? col - 6 : col + 1;
            // The box starts 10 px down and 15 px right of that cell's corner, and its far corner
            // adds the comment's own height and width.
            const TCorner from = walkCorner(sheet, row, 10, column, 15);
            const TCorner to = walkCorner(sheet, row, c->HeightPx() + 10, column, c->WidthPx() + 15);
            QByteArray runs;
            if (!c->RichFormat().isEmpty())
                runs = XLSRichString::RichFormatToTXORuns(c->RichFormat(), c->Text(), 0,
                                                          *FWorkbook->FontTable(),
                                                          FWorkbook->Settings(),
                                                          [this](qint64 font) { return FileFont(font); });
            // Runs that do not already end with it get a closing 8-byte run: the text length and
            // six zero bytes.
            if (!c->Text().isEmpty() && runs.size() > 7) {
                TRecordBuffer closing;
                closing.Word(quint16(c->Text().size()));
                closing.Bytes(QByteArray(6, '\0'));
                if (runs.right(8) != closing.Data())
                    runs.append(closing.Data());
            }
            FMSOData->AddShapeComment(i, r, col, c->Text(), c->Author(), runs,
                                      makeAnchor(from, to), c->Shown());
        }
    }
    // Called only after every picture and comment of every sheet has been added.
    FMSOData->PrepareWriteMSOData();
}

// ------------------------------------------------------------------- globals

void TXLSWriter::WriteGlobals(TRecordBuffer &out, const QString &APassword)
{
    TSheets *sheets = FWorkbook->Sheets();
    out.Record(rnBOF, bofBody(0x0005));
    // The password's FILEPASS record comes right after the BOF; Encrypt finds it there and
    // enciphers what follows it.
    if (!APassword.isEmpty()) {
        QByteArray salt, verifier, verifierHash;
        XLSProtect::MakeRC4FilePass(APassword, salt, verifier, verifierHash,
                                    FBIFF8EncryptionDigest);
        TRecordBuffer b;
        b.Word(1);
        b.Word(1);
        b.Word(1);
        b.Bytes(salt);
        b.Bytes(verifier);
        b.Bytes(verifierHash);
        out.Record(rnFILEPASS, b.Data());
    }
    out.Record(rnINTERFACEHDR, wordBody(1200));
    out.Record(rnMMS, QByteArray());
    out.Record(rnINTERFACEEND, QByteArray());
    out.Record(rn01C0, QByteArray());
    out.Record(rnDSF, wordBody(0));
    {
        TRecordBuffer b;
        // Lists the sheets 0..n-1 in their order.
        for (int i = 0; i < sheets->Count(); ++i)
            b.Word(quint16(i));
        out.Record(rnTABID, b.Data());
    }
    // A protected workbook writes PROTECT before WINDOWPROTECT and adds the password hash; an
    // unprotected one writes both words as 0, in the other order.
    if (FWorkbook->IsProtected()) {
        out.Record(rnPROTECT, wordBody(1));
        out.Record(rnWINDOWPROTECT, wordBody(0));
        out.Record(rnPASSWORD, wordBody(FWorkbook->ProtectPasswordHash()));
    } else {
        out.Record(rnWINDOWPROTECT, wordBody(0));
        out.Record(rnPROTECT, wordBody(0));
    }
    out.Record(rnWINDOW1, fixedBytes({0x68, 0x01, 0x0F, 0x00, 0x4C, 0x2C, 0x8B, 0x1A, 0x38, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x58, 0x02}));
    out.Record(rnHIDEOBJ, wordBody(0));
    out.Record(rnDATEMODE, wordBody(FWorkbook->Settings().Date1904 ? 1 : 0));

    // The fonts planned and those rich text runs took since.
    const TVirtualFontTable *fonts = FWorkbook->FontTable();
    // Every font placed so far, in order of position, including the four placed first and those
    // that rich runs added.
    for (const qint64 font : FFontsWritten)
        out.Record(rnFONT, XLSFont::FontDataToRecord(fonts->GetItem(font)));

    const TFormatStrings *formats = FWorkbook->FormatStrings();
    // Only formats from position 36 of the table on are written as FORMAT records.
    for (qint64 i = 36; i < formats->FormatsCount(); ++i) {
        const XLSFormatStr::TNumberFormat f = formats->GetFormat(i);
        TRecordBuffer b;
        b.Word(f.ifmt);
        b.Bytes(wideString16(f.FormatString));
        out.Record(rnFORMAT, b.Data());
    }

    // The 21 fixed formats counted by FDefaultXFCount: 15 alike, then the one that FileXF falls
    // back to, then five more.
    if (!FXLSFile->DataFromFile()) {
        const QByteArray styleXF = fixedBytes({0x00, 0x00, 0x00, 0x00, 0xF5, 0xFF, 0x20, 0x00, 0x00,
                                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                               0xC0, 0x20});
        for (int i = 0; i < 15; ++i)
            out.Record(rnXF, styleXF);
        out.Record(rnXF, fixedBytes({0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20}));
        for (int nn : {0x2C, 0x2A, 0x09, 0x2B, 0x29})
            out.Record(rnXF, fixedBytes({0x01, 0x00, nn, 0x00, 0xF5, 0xFF, 0x20, 0x00, 0x00, 0xF8,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,
                                         0x20}));
    }
    const TVirtualXFTable *xfs = FWorkbook->XFTable();
    // Written in table order and only where a file number was planned, so the nth record written
    // here has the number PlanFormats gave it.
    for (qint64 i = 0; i < xfs->Count() && i < qint64(FFileXF.size()); ++i) {
        if (FFileXF[size_t(i)] < 0)
            continue;
        TXFData xf = xfs->GetItem(i);
        // The font index is mapped to its written position and the format to its number in the
        // file.
        xf.FontIndex = FileFont(xf.FontIndex);
        xf.FormatIndex = formats->GetFormat(xf.FormatIndex).ifmt;
        out.Record(rnXF, XLSFormatXF::BuildXFRecord(xf));
    }
    const int styles[6][2] = {{16, 4}, {17, 7}, {0, 0}, {18, 5}, {19, 3}, {20, 6}};
    for (const auto &s : styles) {
        TRecordBuffer b;
        b.Word(quint16(s[0] | 0x8000));
        b.Byte(quint8(s[1]));
        b.Byte(0xFF);
        out.Record(rnSTYLE, b.Data());
    }
    {
        TRecordBuffer b;
        b.Word(56);
        for (int v = 1; v <= 56; ++v)
            b.DWord(FWorkbook->Settings().Palette[size_t(v - 1)] & 0x00FFFFFF);
        out.Record(rnPALETTE, b.Data());
    }
    FSheetsOffsets.clear();
    for (int i = 0; i < sheets->Count(); ++i) {
        const TSheet *sheet = sheets->GetSheet(i);
        TRecordBuffer b;
        // The sheet's stream position is written as 0 here and patched by WriteSheet.
        b.DWord(0);
        b.Byte(quint8(sheet->Visibility()));
        b.Byte(0);
        b.Byte(quint8(sheet->Name().size()));
        b.Byte(1);
        b.Bytes(XLSBase::WideToBytes(sheet->Name()));
        // The recorded position skips the 4-byte record header, pointing at the DWord that
        // WriteSheet patches.
        FSheetsOffsets.push_back(out.Size() + 4);
        out.Record(rnBOUNDSHEET, b.Data());
    }
    {
        TRecordBuffer b;
        b.Word(1);
        b.Word(1);
        out.Record(rnCOUNTRY, b.Data());
    }

    // The names first: building them adds the link-table items they use,
    // which EXTERNSHEET must list.
    XLSLinkTable::TXLSLinkDocument *local = FLinkTable->LocalDocument();
    std::vector<QByteArray> names;
    // Building the names' data adds link-table items, so it runs before SUPBOOK and EXTERNSHEET
    // are written.
    for (qint64 n = 0; n < local->NamesCount(); ++n)
        names.push_back(FLinkTable->GetNameData(n));
    for (qint64 d = 0; d < FLinkTable->DocumentsCount(); ++d) {
        out.Record(rnSUPBOOK, FLinkTable->GetSupbookData(d));
        const XLSLinkTable::TXLSLinkDocument *doc = FLinkTable->GetDocument(d);
        // The workbook's own document gets only its SUPBOOK record; other books get their external
        // names and cached records after it.
        if (doc->IsLocal())
            continue;
        for (qint64 n = 0; n < doc->NamesCount(); ++n)
            out.Record(rnEXTERNNAME, FLinkTable->GetExternalNameData(d, n));
        // Another workbook's cells as last read, which formulas show until
        // it is opened again.
        for (const auto &cached : doc->CachedRecords())
            out.Record(cached.Number, cached.Body);
    }
    // A count, then 6 bytes per sheet reference, continued as needed.
    writeContinued(out, rnEXTERNSHEET, FLinkTable->GetExternsheetData(), 2, 6);
    for (const QByteArray &n : names)
        out.Record(rnNAME, n);

    TEasyStream drawing;
    FMSOData->WriteMSODataGlobal(drawing);
    // No pictures or comments means no MSODRAWINGGROUP record.
    if (drawing.Size() > 0)
        writeContinued(out, rnMSODRAWINGGROUP, drawing.Data());
    out.Record(rnRECALCID, fixedBytes({0xC1, 0x01, 0x00, 0x00, 0x60, 0x69, 0x01, 0x00}));
    WriteSST(out);
    out.Record(rnEOF, QByteArray());
}

// -------------------------------------------------------------------- sheets

void TXLSWriter::WriteSheet(TRecordBuffer &out, int index)
{
    const TSheet &sheet = *FWorkbook->Sheets()->GetSheet(index);
    // Points this sheet's BOUNDSHEET record at the BOF written next. The position may already have
    // gone to the device, in which case FinishSink writes the patch.
    out.PatchDWord(FSheetsOffsets[size_t(index)], quint32(out.Size()));
    out.Record(rnBOF, bofBody(0x0010));
    {
        TRecordBuffer b;
        b.DWord(0);
        b.DWord(0);
        b.DWord(65535);
        b.DWord(0);
        out.Record(rnINDEX, b.Data());
    }

    WritePageSetup(out, sheet);
    WriteSheetProtection(out, sheet);
    WriteColumnsAndRows(out, sheet);

    const TCells *cells = sheet.Cells();
    const std::vector<quint32> &sst = FSSTIndex[size_t(index)];
    FSheetWritten = index;
    FFormulaParser->SetSheet(index);
    // Index into this sheet's entry list; it moves on only for cells that BuildSST gave an entry.
    size_t at = 0;
    cells->ForEachStoredValue([&](const TCells::TStoredValue &v) {
        if (v.Cell) {
            const TCell &cell = *v.Cell;
            // The same test as in BuildSST, so the counter stays in step with the list.
            const bool shared =
                ValueKind(cell.Value()) == TValueKind::String && !cell.HasFormula();
            WriteCell(out, cell, shared ? sst[at++] : 0);
        } else {
            WriteStoredValue(out, v);
        }
        // Records may go to the device after each cell, never while a record is open.
        out.Spill();
        if (OnProgress)
            Progress(FProgressRate + FProgressForOneCell);
    });

    TEasyStream drawing;
    FMSOData->WriteMSODataSheet(drawing, index);
    // The drawing bytes are already whole records and are appended as they are.
    out.Bytes(drawing.Data());

    WriteWindow(out, sheet, index);

    std::vector<TRangeRect> merged;
    for (int i = 0; i < sheet.Ranges()->RangesCount(); ++i) {
        const TRange *range = sheet.Ranges()->GetItem(i);
        if (range->Merged())
            for (qint64 k = 0; k < range->RectsCount(); ++k)
                merged.push_back(range->GetRect(k));
    }
    // At most 1024 rectangles per record: 2 + 1024 * 8 = 8194 bytes, within the body limit.
    for (size_t at = 0; at < merged.size(); at += 1024) {
        const size_t n = std::min<size_t>(1024, merged.size() - at);
        TRecordBuffer b;
        b.Word(quint16(n));
        for (size_t k = at; k < at + n; ++k) {
            b.Word(merged[k].RowFrom);
            b.Word(merged[k].RowTo);
            b.Word(merged[k].ColumnFrom);
            b.Word(merged[k].ColumnTo);
        }
        out.Record(rnMERGEDCELLS, b.Data());
    }

    WriteHyperlinks(out, sheet);

    const auto *validations = sheet.CellValidations();
    if (validations->Count() > 0) {
        TRecordBuffer b;
        b.Word(4);
        b.DWord(0);
        b.DWord(0);
        b.DWord(0xFFFFFFFFu);
        b.DWord(quint32(validations->Count()));
        // DVAL carries the validation count; a DV record per validation follows, compiled again
        // here.
        out.Record(rnDVAL, b.Data());
        for (qint64 i = 0; i < validations->Count(); ++i)
            out.Record(rnDV, XLSCellValidation::CompileValidationData(*validations->Item(i),
                                                                     *FFormulaParser));
    }
    out.Record(rnEOF, QByteArray());
}

void TXLSWriter::WriteHyperlinks(TRecordBuffer &out, const TSheet &sheet)
{
    // One record over the cells of a link (a link whose body comes out
    // empty is left out), and its tooltip's record after it.
    const auto write = [&](int row, int lastRow, int col, int lastCol, const QString &text,
                           XLSHyperlink::TCellHyperlinkType type, const QString &description,
                           const QString &tooltip) {
        const QByteArray body = XLSHyperlink::BuildHyperlinkData(text, type, description);
        if (body.isEmpty())
            return;
        TRecordBuffer b;
        b.Word(quint16(row));
        b.Word(quint16(lastRow));
        b.Word(quint16(col));
        b.Word(quint16(lastCol));
        b.Bytes(body);
        out.Record(rnHLINK, b.Data());
        const XLSHyperlink::TRecordCells cells{quint16(row), quint16(lastRow), quint16(col),
                                               quint16(lastCol)};
        if (!tooltip.isEmpty())
            out.Record(rnHLINKTOOLTIP, XLSHyperlink::BuildTooltipData(cells, tooltip));
    };
    // The links over areas first, in their order: a later record holds
    // where two cover a cell, so the cells' own links, written after them,
    // hold over them when read, as they do here.
    sheet.HyperlinkAreas()->ForEach([&](const XLSHyperlink::THyperlinkArea &a) {
        write(a.Rect.RowFrom, a.Rect.RowTo, a.Rect.ColumnFrom, a.Rect.ColumnTo, a.Text, a.Type,
              a.Description, a.Tooltip);
    });
    // The cells with a link of their own, in order of rows and columns,
    // each with its link as the record holds it.
    struct TLinkCell {
        quint32 Place;  // row << 8 | column
        QString Text, Description;
        XLSHyperlink::TCellHyperlinkType Type;
        QString Tooltip;
        bool Written = false;
        bool operator==(const TLinkCell &o) const
        {
            return Text == o.Text && Type == o.Type && Description == o.Description &&
                   Tooltip == o.Tooltip;
        }
    };
    std::vector<TLinkCell> links;
    sheet.Cells()->ForEachStoredValue([&](const TCells::TStoredValue &v) {
        const TCell *cell = v.Cell;  // a hyperlink is extra data
        // Cells whose link came from an area are left out, since the area's record already covers
        // them.
        if (cell && !cell->HyperlinkFromArea() && !cell->Hyperlink().isEmpty())
            links.push_back({quint32(cell->Row()) << 8 | cell->Col(), cell->Hyperlink(),
                             cell->HyperlinkDescription(), cell->HyperlinkType(),
                             cell->HyperlinkTooltip()});
    });
    // Sorting by row << 8 | column puts the links in row order, so the first unwritten link is
    // always the top-left cell of its block.
    std::sort(links.begin(), links.end(), [](const TLinkCell &a, const TLinkCell &b) { return a.Place < b.Place; });
    QHash<quint32, size_t> at;
    for (size_t i = 0; i < links.size(); ++i)
        at.insert(links[i].Place, i);
    // Whether the cell at row and column holds the link of first, unwritten.
    const auto same = [&](const TLinkCell &first, int row, int col) {
        const auto it = at.constFind(quint32(row) << 8 | quint32(col));
        return it != at.cend() && !links[*it].Written && links[*it] == first;
    };
    // Cells of one link that fill a rectangle are written as one record
    // over it, as a file gives a link to every cell of its area: the run
    // of the first row, then every row below that repeats it.
    for (TLinkCell &first : links) {
        if (first.Written)
            continue;
        // Place packs the row above the low 8 bits and the column in them.
        const int row = int(first.Place >> 8), col = int(first.Place & 0xFF);
        int lastCol = col;
        while (lastCol < XLSBase::MaxColumn && same(first, row, lastCol + 1))
            ++lastCol;
        int lastRow = row;
        const auto rowRepeats = [&](int r) {
            for (int c = col; c <= lastCol; ++c)
                if (!same(first, r, c))
                    return false;
            return true;
        };
        while (lastRow < XLSBase::MaxRow && rowRepeats(lastRow + 1))
            ++lastRow;
        // Every cell in the rectangle passed same(), so each one has an entry and is marked
        // written, and none is written again.
        for (int r = row; r <= lastRow; ++r)
            for (int c = col; c <= lastCol; ++c)
                links[at.value(quint32(r) << 8 | quint32(c))].Written = true;
        // For example, one link on B2, C2, B3 and C3 gives a single record over rows 1..2 and
        // columns 1..2.
        write(row, lastRow, col, lastCol, first.Text, first.Type, first.Description, first.Tooltip);
    }
}

void TXLSWriter::WritePageSetup(TRecordBuffer &out, const TSheet &sheet)
{
    // Page breaks per direction: an entry breaks above its row and left of
    // its column, where that is not the first. The format wants each list
    // ascending, without repeats, and at most 1026 row and 255 column breaks.
    const XLSRects::TCellCoords &breaks = sheet.PageBreaks();
    for (bool horizontal : {true, false}) {
        std::vector<quint16> at;
        for (qint64 i = 0; i < breaks.ItemsCount(); ++i) {
            const XLSRects::TCellCoord c = breaks.Coord(i);
            const quint16 v = horizontal ? c.Row : c.Column;
            // Row 0 and column 0 are left out: a break above or left of the first one means
            // nothing.
            if (v != 0)
                at.push_back(v);
        }
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        // Sorting and removing repeats first, then the list is cut to the limits.
        at.resize(std::min<size_t>(at.size(), horizontal ? 1026 : 255));
        TRecordBuffer b;
        b.Word(quint16(at.size()));
        for (quint16 v : at) {
            b.Word(v);
            b.Word(0);
            b.Word(horizontal ? 255 : 65535);
        }
        out.Record(horizontal ? rnHORIZONTALPAGEBREAKS : rnVERTICALPAGEBREAKS, b.Data());
    }

    const TPageSetup &ps = *sheet.PageSetup();
    {
        TRecordBuffer b;
        b.Word(ps.PaperSize);
        b.Word(ps.Scale());
        b.Word(ps.StartPageNum);
        // When zooming, the fit-to-pages counts are written as 1.
        b.Word(ps.Zoom ? 1 : ps.FitPagesWidth);
        b.Word(ps.Zoom ? 1 : ps.FitPagesHeight);
        quint16 options = 0;
        if (ps.PrintPagesOrder == XLSFormat::xlOverDown)
            options |= 0x01;
        if (ps.Orientation == XLSFormat::xlPortrait)
            options |= 0x02;
        if (ps.BlackAndWhite)
            options |= 0x08;
        if (ps.Draft)
            options |= 0x10;
        // Page numbering starts from the given number only when StartPageNum is not 65535.
        if (ps.StartPageNum != 65535)
            options |= 0x80;
        b.Word(options);
        b.Word(0);
        b.Word(0);
        b.Double(ps.HeaderMargin);
        b.Double(ps.FooterMargin);
        b.Word(0);
        out.Record(rnSETUP, b.Data());
    }
    quint16 wsbool = 0x0400;
    // 0x0100 is set when the sheet prints fitted to pages rather than zoomed.
    if (!ps.Zoom)
        wsbool |= 0x0100;
    if (!ps.RowGroupAtTop)
        wsbool |= 0x0040;
    if (!ps.ColumnGroupAtLeft)
        wsbool |= 0x0080;
    out.Record(rnWSBOOL, wordBody(wsbool));
    out.Record(rnPRINTHEADERS, wordBody(ps.PrintRowColLabels ? 1 : 0));
    out.Record(rnPRINTGRIDLINES, wordBody(ps.PrintGrid ? 1 : 0));
    {
        const quint8 rowLevel = sheet.Rows()->MaxOutlineLevel();
        const quint8 colLevel = sheet.Columns()->MaxOutlineLevel();
        TRecordBuffer b;
        // Both gutters come from the deepest levels; a deepest row level of 2 gives 58 and 3.
        b.Word(quint16(29 * rowLevel));
        b.Word(quint16(29 * colLevel));
        b.Word(rowLevel ? rowLevel + 1 : 0);
        b.Word(colLevel ? colLevel + 1 : 0);
        out.Record(rnGUTS, b.Data());
    }
    out.Record(rnTOPMARGIN, doubleBody(ps.TopMargin));
    out.Record(rnBOTTOMMARGIN, doubleBody(ps.BottomMargin));
    out.Record(rnLEFTMARGIN, doubleBody(ps.LeftMargin));
    out.Record(rnRIGHTMARGIN, doubleBody(ps.RightMargin));
    out.Record(rnHCENTER, wordBody(ps.CenterHorizontally ? 1 : 0));
    out.Record(rnVCENTER, wordBody(ps.CenterVertically ? 1 : 0));
    auto headerFooter = [&](quint16 number, const QString &left, const QString &centre,
                            const QString &right) {
        const QString text = THeaderFooterPart::Compose(left, centre, right);
        // A header or footer whose composed text is empty writes no record.
        if (!text.isEmpty())
            out.Record(number, wideString16(text));
    };
    headerFooter(rnHEADER, ps.HeaderTextLeft, ps.HeaderText, ps.HeaderTextRight);
    headerFooter(rnFOOTER, ps.FooterTextLeft, ps.FooterText, ps.FooterTextRight);
}

void TXLSWriter::WriteSheetProtection(TRecordBuffer &out, const TSheet &sheet)
{
    // An unprotected sheet writes no protection records at all.
    if (sheet.IsProtected()) {
        out.Record(rnPROTECT, wordBody(1));
        out.Record(rnSCENPROTECT, wordBody(1));
        out.Record(rnOBJPROTECT, wordBody(1));
        out.Record(rnPASSWORD, wordBody(sheet.ProtectPasswordHash()));
        TRecordBuffer b;
        // The body's first word repeats the record's own number.
        b.Word(rnFEATHEADR);
        b.Word(0);
        b.Bytes(QByteArray(8, '\0'));
        b.Word(2);
        b.Byte(1);
        b.DWord(0xFFFFFFFFu);
        b.Word(sheet.ProtectMode());
        b.Word(0);
        out.Record(rnFEATHEADR, b.Data());
    }
}

void TXLSWriter::WriteColumnsAndRows(TRecordBuffer &out, const TSheet &sheet)
{
    const TColumns *columns = sheet.Columns();
    for (qint64 i = 0; i < columns->Count(); ++i) {
        const TColumn *c = static_cast<const TColumn *>(columns->Item(i));
        TRecordBuffer b;
        // Each column gets a record of its own, with the same first and last index.
        b.Word(c->Index());
        b.Word(c->Index());
        // The width is clamped to 0..65535 before the 16-bit cast.
        b.Word(quint16(std::clamp(XLSFormat::ColumnWidthToBIFF(c->Width()), 0, 65535)));
        b.Word(FileXF(c->XFTableIndex()));
        // Outline level in bits 8..10 and hidden in bit 0: level 3 and hidden give 0x0301.
        b.Word(quint16(((c->OutlineLevel() << 8) & 0x07FF) | (c->Hidden() ? 1 : 0)));
        b.Byte(0);
        out.Record(rnCOLINFO, b.Data());
    }
    // The autofilter, as read, where the format puts it: after the column
    // formats, before the sheet's dimensions.
    if (sheet.AutoFilter.Area.RectsCount() > 0)
        for (const auto &[num, body] : sheet.AutoFilter.Records)
            out.Record(num, body);
    TRangeRect used;
    // A sheet with no used rectangle gets no DIMENSIONS record.
    if (sheet.GetUsedRect(used)) {
        TRecordBuffer b;
        b.DWord(used.RowFrom);
        // The last row and column are written one past the end: rows 0..9 give 0 and 10.
        b.DWord(quint32(used.RowTo) + 1);
        b.Word(used.ColumnFrom);
        b.Word(quint16(used.ColumnTo + 1));
        b.Word(0);
        out.Record(rnDIMENSIONS, b.Data());
    }
    {
        TRecordBuffer b;
        b.Word(0);
        b.Word(255);
        out.Record(rnDEFAULTROWHEIGHT, b.Data());
    }
    const TRows *rows = sheet.Rows();
    for (qint64 i = 0; i < rows->Count(); ++i) {
        const TRow *r = static_cast<const TRow *>(rows->Item(i));
        TRecordBuffer b;
        b.Word(r->Index());
        b.Word(0);
        b.Word(0);
        // The height in twentieths: 15 gives 300.
        b.Word(quint16(std::lround(r->Height() * 20)));
        b.Word(0);
        b.Word(0);
        // Rows whose size was set by hand carry 0x01C0 rather than 0x0180; the outline level takes
        // the low 3 bits and hidden adds 0x20.
        b.Word(quint16((r->SizeChanged() ? 0x01C0 : 0x0180) | (r->OutlineLevel() & 7) |
                       (r->Hidden() ? 0x20 : 0)));
        b.Word(FileXF(r->XFTableIndex()));
        out.Record(rnROW, b.Data());
    }
}

void TXLSWriter::WriteWindow(TRecordBuffer &out, const TSheet &sheet, int index)
{
    const TSheetWindowOptions &wo = sheet.WindowOptions;
    // A freeze point anywhere but the top-left cell freezes panes.
    const bool frozen = wo.FreezePoint.Row != 0 || wo.FreezePoint.Column != 0;
    {
        quint16 options = 0x04A0;
        if (frozen)
            options |= 0x0108;
        if (wo.DisplayGrids)
            options |= 0x0002;
        if (wo.DisplayRowColHeaders)
            options |= 0x0004;
        if (wo.DisplayZero)
            options |= 0x0010;
        if (wo.DisplayRightToLeft)
            options |= 0x0040;
        if (wo.PageBreakPreview)
            options |= 0x0800;
        // Only the first sheet gets 0x0200.
        if (index == 0)
            options |= 0x0200;
        TRecordBuffer b;
        b.Word(options);
        b.Word(0);
        b.Word(0);
        b.DWord(0);
        b.Word(0);
        b.Word(0);
        b.DWord(0);
        out.Record(rnWINDOW2, b.Data());
        // SCL is the zoom over 100 and is left out at 100 %.
        if (wo.ZoomPercent != 100) {
            TRecordBuffer z;
            z.Word(wo.ZoomPercent);
            z.Word(100);
            out.Record(rnSCL, z.Data());
        }
    }
    if (frozen) {
        TRecordBuffer b;
        b.Word(wo.FreezePoint.Column);
        b.Word(wo.FreezePoint.Row);
        b.Word(wo.FreezePoint.Row);
        b.Word(wo.FreezePoint.Column);
        // A freeze with no columns gives pane 2, one with no rows gives 1, and one with both gives
        // 0.
        b.Word(wo.FreezePoint.Column == 0 ? 2 : (wo.FreezePoint.Row == 0 ? 1 : 0));
        out.Record(rnPANE, b.Data());
    }
}

void TXLSWriter::WriteCell(TRecordBuffer &out, const TCell &cell, quint32 sstIndex)
{
    const quint16 xf = FileXF(cell.XFTableIndex());
    // A formula cell is written as a FORMULA record whatever its value.
    if (cell.HasFormula()) {
        WriteFormulaCell(out, cell, xf);
        return;
    }
    const QVariant &v = cell.Value();
    const TValuePlace at{cell.Row(), cell.Col(), xf};
    switch (ValueKind(v)) {
    case TValueKind::Empty:
        writeBlank(out, at);
        break;
    case TValueKind::Number:
        writeNumber(out, at, v.toDouble());
        break;
    case TValueKind::Date:
        writeNumber(out, at, CellSerial(cell, FWorkbook->Settings().Date1904));
        break;
    case TValueKind::String:
        // sstIndex is the entry BuildSST gave this cell; WriteSheet passes 0 for every other kind.
        writeLabelSST(out, at, sstIndex);
        break;
    case TValueKind::Boolean:
        writeBoolean(out, at, v.toBool());
        break;
    // A value of any other kind writes no record for the cell.
    default:
        break;
    }
}

void TXLSWriter::WriteStoredValue(TRecordBuffer &out, const TCells::TStoredValue &v)
{
    const TValuePlace at{v.Row, v.Col, FileXF(int(v.XF))};
    switch (v.Kind) {
    case TCells::TStoredValue::vkEmpty:
        writeBlank(out, at);
        break;
    case TCells::TStoredValue::vkNumber:
        writeNumber(out, at, v.Number);
        break;
    case TCells::TStoredValue::vkBoolean:
        writeBoolean(out, at, v.Boolean);
        break;
    case TCells::TStoredValue::vkText:
        // FTextSST holds the entry number plus one, as set in SSTIndexOfText.
        writeLabelSST(out, at, FTextSST[v.Text] - 1);
        break;
    }
}

void TXLSWriter::RethrowForCell(const EXLSError &e, const TSheet &sheet, const TCell &cell)
{
    QString what = QStringLiteral("cell ") + XLSWorkbook::CellInMessage(sheet, cell.Row(), cell.Col());
    const QString formula = cell.Formula();
    // The formula is added only when the message does not already contain it.
    if (!formula.isEmpty() && !e.Message().contains(formula))
        what += QStringLiteral(", formula \"%1\"").arg(XLSWorkbook::FormulaInMessage(formula));
    throw EXLSError(e.ErrorCode(), e.Message() + QStringLiteral(" (") + what + u')');
}

void TXLSWriter::WriteFormulaCell(TRecordBuffer &out, const TCell &cell, quint16 xf)
{
    try {
        WriteFormulaRecords(out, cell, xf);
    } catch (const EXLSError &e) {
        // Errors raised while writing are reported with the sheet now being written.
        RethrowForCell(e, *FWorkbook->Sheets()->GetSheet(FSheetWritten), cell);
    }
}

void TXLSWriter::WriteFormulaRecords(TRecordBuffer &out, const TCell &cell, quint16 xf)
{
    // A formula compiled already (no array formula) is not looked at again.
    auto &compiled = FCompiled[size_t(FSheetWritten)];
    const auto known = compiled.find(quint32(cell.Row()) << 8 | cell.Col());
    // An array formula: each cell of its area points at the top-left cell,
    // which the formula follows in an ARRAY record.
    const QString arrayBody = known == compiled.end() ? XLSFormula::ArrayFormulaBody(cell.Formula()) : QString();
    QByteArray tokens, extra, arrayRecord;
    if (known != compiled.end()) {
        std::tie(tokens, extra) = *known;
        // Each cached entry is used once and then dropped from the cache.
        compiled.erase(known);
    } else if (!arrayBody.isNull()) {
        TRangeRect area = cell.ArrayFormulaArea();
        const auto &areas = FArrayAreas[size_t(FSheetWritten)];
        const auto anchor = areas.constFind(quint32(area.RowFrom) << 8 | area.ColumnFrom);
        const bool inside = anchor != areas.constEnd() && *anchor == area && cell.Row() >= area.RowFrom &&
                            cell.Row() <= area.RowTo && cell.Col() >= area.ColumnFrom &&
                            cell.Col() <= area.ColumnTo;
        // A cell outside the area recorded for its anchor becomes an array of its own: its area
        // shrinks to the cell, so it gets its own ARRAY record.
        if (!inside) {
            area.RowFrom = area.RowTo = cell.Row();
            area.ColumnFrom = area.ColumnTo = quint8(cell.Col());
        }
        TRecordBuffer exp;
        // The formula's only token is 0x01 with the anchor's row and column: 5 bytes that point at
        // the ARRAY record.
        exp.Byte(0x01);
        exp.Word(area.RowFrom);
        exp.Word(area.ColumnFrom);
        tokens = exp.Data();
        // Only the anchor cell parses the body and writes the ARRAY record.
        if (area.RowFrom == cell.Row() && area.ColumnFrom == cell.Col()) {
            const QByteArray body = FFormulaParser->Parse(arrayBody);
            TRecordBuffer a;
            a.Word(area.RowFrom);
            a.Word(area.RowTo);
            a.Byte(area.ColumnFrom);
            a.Byte(area.ColumnTo);
            a.Word(0);
            a.DWord(0);
            a.Word(quint16(body.size()));
            a.Bytes(body);
            a.Bytes(FFormulaParser->ExtraData());
            arrayRecord = a.Data();
        }
    } else if (cell.Formula().isEmpty()) {
        // The tokens of a file's formula, as they were read.
        const QByteArray kept = cell.FormulaTokens();
        // The kept tokens start with their length, low byte first: 03 00 a b c x y gives the
        // tokens abc and the extra bytes xy.
        const qint64 size = kept.size() >= 2 ? quint8(kept[0]) | quint8(kept[1]) << 8 : 0;
        tokens = kept.mid(2, size);
        extra = kept.mid(2 + size);
    } else {
        tokens = FFormulaParser->Parse(cell.Formula());
        extra = FFormulaParser->ExtraData();
    }
    const QVariant &v = cell.Value();
    QByteArray result(8, '\0');
    QString text;
    // A result other than a number fills 8 bytes: its kind in byte 0, its value in byte 2, and
    // 0xFF in bytes 6 and 7.
    auto special = [&](quint8 kind, quint8 value) {
        result.fill('\0');
        result[0] = char(kind);
        result[2] = char(value);
        result[6] = result[7] = char(0xFF);
    };
    auto number = [&](double d) {
        if (!isFiniteNumber(d)) {
            special(2, ErrorNum);
            return;
        }
        TRecordBuffer b;
        b.Double(d);
        result = b.Data();
    };
    switch (ValueKind(v)) {
    case TValueKind::Empty:
        // An empty value gives the stored error when there is one, and kind 3 otherwise.
        if (const int error = cell.FormulaErrorResult(); error >= 0)
            special(2, quint8(error));
        else
            special(3, 0);
        break;
    case TValueKind::Number:
        number(v.toDouble());
        break;
    case TValueKind::Date:
        number(CellSerial(cell, FWorkbook->Settings().Date1904));
        break;
    case TValueKind::String:
        text = v.typeId() == QMetaType::QString ? v.toString()
                                                : XLSBase::CodePageToWide(v.toByteArray(),
                                                                           FWorkbook->Settings().CodePage);
        // An empty text is written as kind 3 with no STRING record; other texts are written as
        // kind 0, with their STRING record after the formula.
        if (text.isEmpty())
            special(3, 0);
        else
            special(0, 0);
        break;
    case TValueKind::Boolean:
        special(1, v.toBool() ? 1 : 0);
        break;
    default:
        break;
    }
    TRecordBuffer b;
    // The record's room at once: its fixed fields, the tokens and what
    // follows them (a first write would otherwise make room for pages).
    b.Reserve(22 + tokens.size() + extra.size());
    b.Word(cell.Row());
    b.Word(cell.Col());
    b.Word(xf);
    b.Bytes(result);
    b.Word(2);
    b.DWord(0);
    b.Word(quint16(tokens.size()));
    b.Bytes(tokens);
    b.Bytes(extra);
    out.Record(rnFORMULA, b.Data());
    if (!arrayRecord.isEmpty())
        out.Record(rnARRAY, arrayRecord);
    if (text.isEmpty())
        return;
    // The cached text; long ones continue with a flag byte before each
    // further piece of characters.
    const QByteArray chars = XLSBase::WideToBytes(text);
    // The first piece fills what the STRING record has left after 3 header bytes, in whole
    // characters: 8220 bytes, or 4110 characters.
    const qint64 first = std::min<qint64>(chars.size(), (MaxRecordBody - 3) & ~1);
    TRecordBuffer s;
    s.Word(quint16(text.size()));
    s.Byte(1);
    s.Bytes(chars.left(first));
    out.Record(rnSTRING, s.Data());
    for (qint64 at = first; at < chars.size();) {
        // Each CONTINUE takes up to 8222 bytes after its flag byte: a text of 5000 characters
        // (10000 bytes) gives 8220 in STRING, then 1780 in one CONTINUE.
        const qint64 piece = std::min<qint64>(chars.size() - at, (MaxRecordBody - 1) & ~1);
        out.Record(rnCONTINUE, QByteArray(QByteArray(1, '\x01') + chars.mid(at, piece)));
        at += piece;
    }
}

}  // namespace XLSWriter
