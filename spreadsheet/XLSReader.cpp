#include "XLSReader.h"

#include "BiffStream.h"
#include "LeBytes.h"
#include "CFile.h"
#include "XLSCellComment.h"
#include "XLSCellValidation.h"
#include "XLSFile.h"
#include "XLSFont.h"
#include "XLSFormat.h"
#include "XLSFormatStr.h"
#include "XLSFormatXF.h"
#include "XLSFormulaDecoder.h"
#include "XLSHyperlink.h"
#include "XLSLinkTable.h"
#include "XLSMsoDraw.h"
#include "XLSNotHeld.h"
#include "XLSReaderData.h"
#include "XLSRecordNumbers.h"
#include "XLSRecordSteps.h"
#include "XLSRichString.h"
#include "XLSWorkbook.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

namespace XLSReader {

using namespace XLSRecordNumbers;
using XLSBase::EXLSError;
using XLSWorkbook::TCell;
using XLSWorkbook::TSheet;

namespace {

constexpr int BIFF8Version = 0x0600;

// Cells a read may mark merged in all: a hostile file cannot make the
// model huge this way.
constexpr qint64 MergedCellsBudget = qint64(1) << 20;

// The stream of the workbook in the compound file, or none.
CFile::TCFileStream *workbookStream(const CFile::TCFile &file)
{
    return dynamic_cast<CFile::TCFileStream *>(file.Root()->FindItem(QByteArrayLiteral("Workbook")));
}

// The text of a LABEL or RSTRING record: a 16-bit length, then (unless it
// is 0) a flags byte and the characters. Never a null text: an empty text
// is a text, not an empty cell.
QString cellText(TRecordData &d)
{
    const quint16 length = d.Word();
    if (length == 0)
        return QString(QLatin1String(""));
    const quint8 flags = d.Byte();
    QByteArray bytes;
    bool wide = false;
    d.Chars(length, flags, bytes, wide);
    return CharsToWide(bytes, wide);
}

}  // namespace

double DecodeRK(quint32 rk)
{
    const double v = (rk & 0x02) ? double(qint32(rk) >> 2)
                                 : std::bit_cast<double>(quint64(rk & 0xFFFFFFFCu) << 32);
    return (rk & 0x01) ? v / 100 : v;
}

// What the reader collects while it runs.
struct TXLSReader::TState {
    BiffStream::TBIFFStream *Stream = nullptr;
    BiffStream::TBIFFRecord *Record = nullptr;
    qint64 StreamOffset = 0;  // of the next record header
    // The furthest the reading has got: going on in order, it goes on
    // from there, never over what it has read.
    qint64 ReadUpTo = 0;
    qint64 RecordStart = 0;  // of the current record's header
    // Of the two records before it: a length that lied shows a record or
    // two after it, where the headers stop making sense.
    qint64 PrevRecordStart = -1, EarlierRecordStart = -1;
    // Where the reading last picked up after damage: it picks up only
    // further on each time, so that it ends.
    qint64 ResumedAt = -1;
    bool EndOfStream = false;
    bool RecordProcessed = true;
    quint8 FetchCount = 0;

    int BOFEOFCounter = 0;
    bool GlobalSubstreamRead = false;
    int CurrentSheetIndex = 0;
    bool SeenBOF = false;

    bool FontRecordsExist = false;
    bool XFRecordsExist = false;

    int Row = -1, Column = -1, XFIndex = -1;  // the pending string cell

    // Per XF index whether its number format shows a date: -1 not yet
    // known. Cells of a sheet take turns among a few formats.
    std::vector<qint8> XFIsDate;
    // The sheet of CurrentSheetIndex once looked up.
    XLSWorkbook::TSheet *CurrentSheet = nullptr;
    int CurrentSheetFor = -1;

    // The shared strings, each by its index in the workbook's cell texts.
    std::vector<quint32> SST;
    // The formatting runs of the shared strings that have them, by index.
    QHash<quint32, QList<XLSRichString::TFileRun>> SSTRuns;
    std::vector<QByteArray> Formulas;  // 2 option bytes, then the tokens
    // Where formulas were read: (sheet << 24) | (row << 8) | column, so
    // that decoding visits those cells and not every cell.
    std::vector<quint64> FormulaCells;
    std::unique_ptr<XLSFormulaDecoder::TPtgParser> PtgParser;
    std::unique_ptr<XLSMsoDraw::TMSOData> MSOData;

    bool WindowFrozen = false;  // of the sheet being read
    // Per sheet, the cells already inside a merged area: a bit per cell
    // of each row that has one, so that a sheet with few merged cells
    // costs little.
    std::vector<QHash<quint16, std::array<quint64, (XLSBase::MaxColumn + 1) / 64>>> MergedCells;
    // The stream offset of each sheet's substream, as BOUNDSHEET gives it.
    std::vector<qint64> SheetOffsets;
    // Where each sheet's BOF was found, once the globals are read, and the
    // same in order.
    std::vector<qint64> SheetBOFs, SortedSheetBOFs;
    qint64 GlobalsEnd = -1;  // where the globals' EOF ends
    // Where the substreams of sheets begun or gone to begin: each is read
    // once, in whatever order the stream holds them.
    std::set<qint64> SheetStarts;
    // The substream of the sheet being read, from its BOF up to the next
    // sheet's, when it is read where its BOF was found (else -1), and
    // where its records run in step, once asked.
    qint64 SheetBegin = -1, SheetEnd = -1;
    std::unique_ptr<XLSRecordSteps::TRecordSteps> SheetSteps;
    // The records left out, each as "record at offset n: why".
    QStringList Skipped;
    // What was read otherwise than the records say and kept (a sheet
    // found away from its offset, a sheet kept under another name).
    QStringList Noted;
    // What the workbook holds that the library does not keep, and the
    // notice of it, made before the sheets left out go.
    XLSNotHeld::TNotHeld NotHeld;
    QString NotHeldNotice;
    qint64 MergedCellsLeft = MergedCellsBudget;
    // Per cell given a link of its own, (sheet << 24) | (row << 8) | column,
    // the place the next link over an area of its sheet took then: one
    // added later over the cell takes its place (ResolveCellLinks).
    QHash<quint64, qint64> CellLinks;
    // The last link record read, which a tooltip record after it belongs
    // to: its sheet (-1 for none), its cell range as the record gives it,
    // and where the link went (left out, to a cell of its own, over an area).
    struct TLastLink {
        int Sheet = -1;
        XLSHyperlink::TRecordCells Cells;
        enum { LeftOut, OwnLink, AreaLink } Kind = LeftOut;
    } LastLink;
};

TXLSReader::TXLSReader(XLSFile::TXLSFile *AXLSFile)
    : FXLSFile(AXLSFile), FWorkbook(AXLSFile->Workbook())
{
}

TXLSReader::~TXLSReader() = default;

qint64 TXLSReader::RecordOffset() const
{
    return S->RecordStart;
}

void TXLSReader::SkipRecord(const QString &why)
{
    S->Skipped << QStringLiteral("%1 at offset %2: %3").arg(RecordName(S->Record->RecNum),
                                                            QString::number(RecordOffset()), why);
}

void TXLSReader::WarnSkipped()
{
    if ((S->Skipped.isEmpty() && S->Noted.isEmpty()) || !OnMessage)
        return;
    const QString source =
        FSourceName.isEmpty() ? QStringLiteral("the workbook") : QStringLiteral("\"%1\"").arg(FSourceName);
    constexpr int Listed = 10;
    const auto list = [](QString &text, const QStringList &lines) {
        for (qsizetype i = 0; i < lines.size() && i < Listed; ++i)
            text += QLatin1Char('\n') + lines[i];
        if (lines.size() > Listed)
            text += QStringLiteral("\n...");
    };
    QString text;
    if (!S->Skipped.isEmpty()) {
        text = QStringLiteral("%1 record(s) of %2 could not be read and were left out:")
                   .arg(QString::number(S->Skipped.size()), source);
        list(text, S->Skipped);
    }
    if (!S->Noted.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("Read from %1 otherwise than its records say, and kept:").arg(source);
        list(text, S->Noted);
    }
    OnMessage(text, QStringLiteral("Reading workbook"), Mykpsmall::MB_OK | Mykpsmall::MB_ICONEXCLAMATION);
}

void TXLSReader::Fail(const QString &what) const
{
    const int recNum = S && S->Record ? S->Record->RecNum : 0;
    throw EXLSError::CreateFmt(XLSBase::EXLS_INVALIDRECORD,
                               RecordName(recNum) + QStringLiteral(": ") + what);
}

// ---------------------------------------------------------------- entry

void TXLSReader::ReadFromFile(const QString &AFileName, const QString &APassword,
                              const XLSBase::TReaderOptions &AOptions)
{
    FSourceName = AFileName;
    ReadGuarded(APassword, AOptions, [&] { return CFile::TCFile(CFile::cfCreateFromFile, AFileName); });
}

void TXLSReader::ReadFromStream(QIODevice *AStream, const QString &APassword,
                                const XLSBase::TReaderOptions &AOptions)
{
    if (!AStream)
        return;
    FSourceName.clear();
    ReadGuarded(APassword, AOptions, [&] { return CFile::TCFile(AStream); });
}

void TXLSReader::ReadGuarded(const QString &APassword, const XLSBase::TReaderOptions &AOptions,
                             const std::function<CFile::TCFile()> &openContainer)
{
    FOptions = AOptions;
    FPassword = APassword;
    FXLSFile->Clear();
    // The password is never kept; a failed read leaves an empty workbook,
    // not half of one.
    try {
        CFile::TCFile file = openContainer();
        Read(file);
    } catch (...) {
        FPassword.clear();
        FXLSFile->Clear();
        FWorkbook->SetProcessingState(XLSBase::psNothing);
        throw;
    }
    FPassword.clear();
}

int TXLSReader::GetFileVersion(const QString &AFileName)
{
    try {
        CFile::TCFile file(CFile::cfCreateFromFile, AFileName);
        return workbookStream(file) ? 8 : 0;
    } catch (const EXLSError &) {
        return 0;
    }
}

int TXLSReader::GetFileProtectionMethod(const QString &AFileName)
{
    CFile::TCFile file(CFile::cfCreateFromFile, AFileName);
    CFile::TCFileStream *stream = workbookStream(file);
    if (!stream)
        throw EXLSError::CreateFmt(XLSBase::EXLS_STREAMNOTFOUND, QStringLiteral("Workbook"));
    BiffStream::TBIFFStream biff(stream);
    biff.Reset();
    for (int i = 0; i < 5 && biff.ReadBIFFRecord(); ++i) {
        BiffStream::TBIFFRecord &r = biff.BIFFRecord();
        if (r.RecNum != rnFILEPASS)
            continue;
        const QByteArray &b = r.Data().Data();
        LeBytes::TLeReader body(b);
        if (b.size() < 54 || body.U16At(0) != 1 || body.U16At(4) != 1)
            return -1;
        XLSProtect::TMD5Digest digest;
        return XLSProtect::VerifyRC4Password(XLSProtect::WriteProtectDefaultPassword, b.mid(6, 16),
                                             b.mid(22, 16), b.mid(38, 16), digest)
                   ? 0
                   : 10;
    }
    return 0;
}

void TXLSReader::Read(CFile::TCFile &file)
{
    CFile::TCFileStream *stream = workbookStream(file);
    if (!stream)
        throw EXLSError::CreateFmt(XLSBase::EXLS_STREAMNOTFOUND, QStringLiteral("Workbook"));
    BiffStream::TBIFFStream biff(stream);
    S = std::make_unique<TState>();
    S->Stream = &biff;
    S->Record = &biff.BIFFRecord();
    S->MSOData = std::make_unique<XLSMsoDraw::TMSOData>();
    // The colours are the file's: its PALETTE record, else the default.
    FWorkbook->Settings().Palette = XLSFormat::DefaultPalette();
    FWorkbook->SetProcessingState(XLSBase::psReading);
    biff.Reset();
    ReadStream();
    Finish();
    FWorkbook->SetProcessingState(XLSBase::psDataFromFile);
    WarnSkipped();
    if (!S->NotHeldNotice.isEmpty() && OnMessage)
        OnMessage(S->NotHeldNotice, QStringLiteral("Reading workbook"),
                  Mykpsmall::MB_OK | Mykpsmall::MB_ICONINFORMATION);
    S.reset();
}

// ---------------------------------------------------------- record loop

void TXLSReader::ReadStream()
{
    // Every record takes at least its 4 header bytes. The reading moves
    // back only to a sheet's substream not begun before, which it reads up
    // to the next substream at most; going on in order, it starts from
    // the furthest place it has read; and within a sheet it picks up after
    // damage only further on each time. So the loop ends, having read no
    // part of the stream more than a few times.
    for (;;) {
        try {
            while (FetchRecord())
                DispatchRecord();
            break;
        } catch (const EXLSError &e) {
            if (!ResumeAfterDamage(e))
                throw;
        }
    }
    if (!S->SeenBOF)
        Fail(QStringLiteral("the stream holds no workbook"));
    if (S->BOFEOFCounter != 0)
        Fail(QStringLiteral("the stream ends inside a substream"));
    // A sheet the globals declare whose records never come: the stream was
    // cut before it, and the workbook is not whole.
    const XLSWorkbook::TSheets *sheets = FWorkbook->Sheets();
    if (S->GlobalSubstreamRead && S->CurrentSheetIndex < sheets->Count())
        throw EXLSError::CreateFmt(
            XLSBase::EXLS_INVALIDRECORD,
            QStringLiteral("BOUNDSHEET \"%1\": the stream ends before the records of this sheet (%2 of %3 sheets found)")
                .arg(XLSBase::TextInMessage(sheets->GetSheet(S->CurrentSheetIndex)->Name()), QString::number(S->CurrentSheetIndex),
                     QString::number(sheets->Count())));
}

bool TXLSReader::ResumeAfterDamage(const EXLSError &failure)
{
    // Only damage is read past. A wrong password, an error the caller's
    // options ask for (an unknown formula), or a failure in the globals,
    // which every sheet needs, ends the read.
    const int code = failure.ErrorCode();
    if (code == XLSBase::EXLS_ENCRYPTED ||
        (code == XLSBase::EXLS_UNKNOWNFORMULA && FOptions.RaiseErrorOnReadUnknownFormula) ||
        !S->GlobalSubstreamRead)
        return false;
    const XLSWorkbook::TSheets *sheets = FWorkbook->Sheets();
    const int sheet = S->CurrentSheetIndex;
    const bool inSheet = S->BOFEOFCounter > 0;
    const qint64 at = RecordOffset();
    const QString sheetName = sheet < sheets->Count() ? XLSBase::TextInMessage(sheets->GetSheet(sheet)->Name()) : QString();
    // Within the sheet: after the record when the records run in step from
    // its end (it alone is left out), else where they first run in step
    // after it (a length lied, and what it hid is left out).
    if (inSheet && S->SheetEnd >= 0 && at >= S->SheetBegin && at < S->SheetEnd) {
        const XLSRecordSteps::TRecordSteps &steps = SheetSteps();
        const qint64 end = at + 4 + S->Record->Size;
        if (end > S->ResumedAt && steps.InStep(end)) {
            S->Skipped << QStringLiteral("%1 at offset %2: %3")
                              .arg(RecordName(S->Record->RecNum), QString::number(at), failure.Message());
            ResumeAt(end);
            return true;
        }
        const qint64 next = steps.NextInStep(std::max(S->EarlierRecordStart, S->ResumedAt));
        if (next >= 0) {
            S->Skipped << QStringLiteral("the records of sheet \"%1\" at offset %2: %4 (a record's length there "
                                         "does not fit the records around it; the reading picked up at offset %3)")
                              .arg(sheetName, QString::number(at), QString::number(next), failure.Message());
            ResumeAt(next);
            return true;
        }
    }
    // At the next sheet's substream, wherever the stream holds it.
    const int next = inSheet ? sheet + 1 : sheet;
    if (next < sheets->Count() && GoToSheet(next)) {
        S->Skipped << QStringLiteral("%1 from offset %2 on: %3")
                          .arg(inSheet ? QStringLiteral("the records of sheet \"%1\"").arg(sheetName)
                                       : QStringLiteral("the records before sheet \"%1\"").arg(XLSBase::TextInMessage(sheets->GetSheet(next)->Name())),
                               QString::number(at), failure.Message());
        const qint64 offset = S->StreamOffset;
        ResumeAt(offset);
        S->BOFEOFCounter = 0;
        S->CurrentSheetIndex = next;
        return true;
    }
    // In the last sheet the damage costs the rest of that sheet, unless
    // the stream ends there: a stream cut short is no whole workbook.
    if (inSheet && next == sheets->Count() && !S->EndOfStream) {
        S->Skipped << QStringLiteral("the records of sheet \"%1\" from offset %2 on: %3")
                          .arg(sheetName, QString::number(at), failure.Message());
        S->BOFEOFCounter = 0;
        S->CurrentSheetIndex = next;
        S->RecordProcessed = true;
        S->FetchCount = 0;
        S->EndOfStream = true;
        S->Row = S->Column = S->XFIndex = -1;
        return true;
    }
    return false;
}

void TXLSReader::ResumeAt(qint64 offset)
{
    S->Stream->SeekRecord(offset);
    S->StreamOffset = offset;
    S->ResumedAt = offset;
    S->RecordProcessed = true;
    S->FetchCount = 0;
    S->EndOfStream = false;
    S->Row = S->Column = S->XFIndex = -1;
}

const XLSRecordSteps::TRecordSteps &TXLSReader::SheetSteps()
{
    if (!S->SheetSteps)
        S->SheetSteps = std::make_unique<XLSRecordSteps::TRecordSteps>(
            S->Stream->RawBytes(S->SheetBegin, S->SheetEnd), S->SheetBegin);
    return *S->SheetSteps;
}

bool TXLSReader::OnlyZerosInSheetFrom(qint64 offset)
{
    // The zero filling after a sheet is short; the sheet's own records
    // are judged only when there is more.
    if (S->SheetSteps)
        return S->SheetSteps->OnlyZerosFrom(offset);
    const QByteArray rest = S->Stream->RawBytes(offset, S->SheetEnd);
    return std::all_of(rest.cbegin(), rest.cend(), [](char b) { return b == 0; });
}

void TXLSReader::MarkSheetSubstream()
{
    S->SheetSteps.reset();
    S->SheetBegin = S->SheetEnd = -1;
    const qint64 at = RecordOffset();
    const size_t i = size_t(S->CurrentSheetIndex);
    if (i >= S->SheetBOFs.size() || S->SheetBOFs[i] != at)
        return;
    // Up to the next sheet's substream, or the end of the stream.
    const auto later = std::upper_bound(S->SortedSheetBOFs.cbegin(), S->SortedSheetBOFs.cend(), at);
    S->SheetBegin = at;
    S->SheetEnd = later == S->SortedSheetBOFs.cend() ? S->Stream->Size() : *later;
}

void TXLSReader::FindSheets()
{
    const std::vector<qint64> &said = S->SheetOffsets;
    const qint64 streamSize = S->Stream->Size();
    const XLSRecordSteps::TSheetStarts found = XLSRecordSteps::FindSheetStarts(
        said, S->GlobalsEnd, streamSize, [this](qint64 at, quint16 &num, quint16 &size) {
            const QByteArray h = S->Stream->RawBytes(at, at + 4);
            if (h.size() < 4)
                return false;
            LeBytes::TLeReader r(h);
            num = r.U16At(0);
            size = r.U16At(2);
            return true;
        });
    const XLSWorkbook::TSheets *sheets = FWorkbook->Sheets();
    const auto sheetName = [sheets](int i) { return XLSBase::TextInMessage(sheets->GetSheet(i)->Name()); };
    // What the first substream after which the sheet was looked for
    // follows, in the order of the sheets.
    const auto after = [&](int i) {
        return i > 0 ? QStringLiteral("the records of sheet \"%1\"").arg(sheetName(i - 1))
                     : QStringLiteral("the globals");
    };
    // A sheet whose substream cannot be told from another's is no sheet
    // to show another's records under: the workbook is refused.
    if (found.Missing >= 0) {
        const int i = found.Missing;
        const qint64 offset = said[size_t(i)];
        QString why;
        if (offset < S->GlobalsEnd && i != XLSRecordSteps::FirstPushedSheet(said, S->GlobalsEnd))
            why = QStringLiteral("no substream after %1 is left for this sheet").arg(after(i));
        else if (offset >= streamSize)
            why = QStringLiteral("the stream ends before offset %1 where this record puts the sheet's records, and "
                                 "no substream after %2 is left for it")
                      .arg(QString::number(offset), after(i));
        else
            why = QStringLiteral("no substream begins at offset %1 where this record puts the sheet's records, "
                                 "nor after the records of the sheet stored before it, and none after %2 is left "
                                 "for it")
                      .arg(QString::number(offset), after(i));
        throw EXLSError::CreateFmt(XLSBase::EXLS_INVALIDRECORD,
                                   QStringLiteral("BOUNDSHEET \"%1\": %2").arg(sheetName(i), why));
    }
    S->SheetBOFs = found.Starts;
    S->SortedSheetBOFs = found.Starts;
    std::sort(S->SortedSheetBOFs.begin(), S->SortedSheetBOFs.end());
    // A sheet found away from its offset is told, and how: by what is
    // stored before it, or as the substream after the sheet before it.
    // A sheet found at its offset, and one shifted as the sheet before it,
    // are not told.
    for (const XLSRecordSteps::TSheetShift &shift : XLSRecordSteps::SheetShifts(said, found, S->GlobalsEnd)) {
        const size_t i = size_t(shift.Sheet);
        const QString begins = QStringLiteral("sheet \"%1\" begins at offset %2")
                                   .arg(sheetName(shift.Sheet), QString::number(S->SheetBOFs[i]));
        if (shift.InSheetOrder) {
            S->Noted << QStringLiteral("%1, the first substream after %2; its BOUNDSHEET record puts it at offset "
                                       "%3, %4")
                            .arg(begins, after(shift.Sheet), QString::number(said[i]),
                                 said[i] >= streamSize
                                     ? QStringLiteral("past the end of the stream (%1 bytes)").arg(streamSize)
                                     : QStringLiteral("where no substream of its own begins"));
            continue;
        }
        const qint64 moved = S->SheetBOFs[i] - said[i];
        const QString where = QStringLiteral("%1 bytes %2 offset %3")
                                  .arg(QString::number(std::abs(moved)),
                                       moved < 0 ? QStringLiteral("before") : QStringLiteral("after"),
                                       QString::number(said[i]));
        const QString before = shift.Before >= 0 ? QStringLiteral("the records of sheet \"%1\", stored before it,")
                                                       .arg(sheetName(shift.Before))
                                                 : QStringLiteral("the globals, stored before it,");
        S->Noted << QStringLiteral("%1, %2 where its BOUNDSHEET record puts it: %3 are %4 bytes %5 than the "
                                   "BOUNDSHEET records say")
                        .arg(begins, where, before, QString::number(std::abs(shift.Bytes)),
                             shift.Bytes < 0 ? QStringLiteral("shorter") : QStringLiteral("longer"));
    }
}

bool TXLSReader::ResumeBeforeEOF()
{
    const qint64 at = RecordOffset();
    if (S->SheetEnd < 0 || at < S->SheetBegin || at + 4 >= S->SheetEnd)
        return false;
    if (OnlyZerosInSheetFrom(at + 4))
        return false;
    const XLSRecordSteps::TRecordSteps &steps = SheetSteps();
    qint64 next = steps.NextInStep(std::max(S->EarlierRecordStart, S->ResumedAt));
    if (next == at)
        next = steps.NextInStep(at);
    // Bytes after it that are no records lie between the substreams.
    if (next < 0)
        return false;
    S->Skipped << QStringLiteral("EOF at offset %1: it stands inside the records of sheet \"%2\", in the bytes of a "
                                 "record whose length lies; the reading picked up at offset %3")
                      .arg(QString::number(at), XLSBase::TextInMessage(Sheet().Name()), QString::number(next));
    ResumeAt(next);
    return true;
}

bool TXLSReader::GoToSheet(int index)
{
    if (index < 0 || size_t(index) >= S->SheetBOFs.size())
        return false;
    const qint64 offset = S->SheetBOFs[size_t(index)];
    if (S->SheetStarts.contains(offset))
        return false;
    S->SheetStarts.insert(offset);
    if (offset != S->StreamOffset) {
        S->Stream->SeekRecord(offset);
        S->StreamOffset = offset;
    }
    // The reading picks up after damage only further on in this sheet.
    S->ResumedAt = offset;
    return true;
}

bool TXLSReader::FetchRecord()
{
    if (!S->RecordProcessed) {
        if (S->FetchCount++ == 0)
            return true;  // a handler looked ahead: this record is next
        Fail(QStringLiteral("Error: BIFF record can not be processed"));
    }
    if (S->EndOfStream)
        return false;
    BiffStream::TBIFFRecord &r = *S->Record;
    r.RecNum = 0;
    r.Size = 0;
    S->EarlierRecordStart = S->PrevRecordStart;
    S->PrevRecordStart = S->RecordStart;
    S->RecordStart = S->StreamOffset;
    const bool read = S->Stream->ReadBIFFRecord();
    // Inside a sheet whose substream's end is known, a header is checked
    // against it: a length before it that lied shows here.
    const bool checked = S->GlobalSubstreamRead && S->BOFEOFCounter > 0 && S->SheetEnd >= 0;
    if (!read && r.RecNum == rnEOF) {
        // An EOF whose length runs past the end of the stream: it has no
        // body to lose.
        S->StreamOffset = S->Stream->Size();
    } else if (!read || r.RecNum == 0) {
        S->EndOfStream = true;
        // A header was read but its body is missing.
        if (r.RecNum != 0)
            Fail(QStringLiteral("the record is cut by the end of the stream"));
        // A sheet's records stop without their EOF: the stream is cut
        // there, or a length before lied (and the records it hid may
        // follow).
        if (checked && S->RecordStart <= S->SheetEnd)
            Fail(QStringLiteral("the records of the sheet stop at offset %1 without their EOF").arg(S->RecordStart));
        return false;
    } else {
        S->StreamOffset = S->RecordStart + 4 + r.Size;
        if (S->StreamOffset > S->Stream->Size()) {
            S->EndOfStream = true;
            Fail(QStringLiteral("the record is cut by the end of the stream"));
        }
    }
    S->ReadUpTo = std::max(S->ReadUpTo, S->StreamOffset);
    if (checked) {
        // A record longer than its fields is read (a cell whose record
        // lies longer keeps its value); where its length lied, the header
        // after it shows it.
        if (!XLSRecordSteps::KnownRecordNumber(quint16(r.RecNum)) || r.Size > XLSRecordSteps::MaxBody)
            Fail(QStringLiteral("a header that can be no record's (length %1)").arg(r.Size));
        if (S->RecordStart + 4 + (r.RecNum == rnEOF ? 0 : r.Size) > S->SheetEnd)
            Fail(QStringLiteral("the record runs past the end of its sheet's records at offset %1").arg(S->SheetEnd));
    }
    S->RecordProcessed = false;
    S->FetchCount = 0;
    if (OnProgress) {
        const qint64 size = S->Stream->Size();
        OnProgress(nullptr, size == 0 ? 1.0 : double(S->StreamOffset) / double(size));
    }
    return true;
}

bool TXLSReader::PeekContinue()
{
    S->RecordProcessed = true;
    if (!FetchRecord())
        return false;
    return S->Record->RecNum == rnCONTINUE;
}

XLSWorkbook::TSheet &TXLSReader::Sheet()
{
    if (S->CurrentSheet && S->CurrentSheetFor == S->CurrentSheetIndex)
        return *S->CurrentSheet;
    XLSWorkbook::TSheets *sheets = FWorkbook->Sheets();
    if (S->CurrentSheetIndex >= sheets->Count())
        Fail(QStringLiteral("the workbook holds more substreams than sheets"));
    S->CurrentSheet = sheets->GetSheet(S->CurrentSheetIndex);
    S->CurrentSheetFor = S->CurrentSheetIndex;
    return *S->CurrentSheet;
}

XLSFormulaDecoder::TPtgParser &TXLSReader::PtgParser()
{
    if (!S->PtgParser) {
        S->PtgParser = std::make_unique<XLSFormulaDecoder::TPtgParser>(FWorkbook->LinkTable());
        S->PtgParser->ListSeparator = FWorkbook->Settings().ListSeparator;
    }
    return *S->PtgParser;
}

void TXLSReader::DispatchRecord()
{
    BiffStream::TBIFFRecord &r = *S->Record;
    const int num = r.RecNum;
    if (!S->SeenBOF && num != rnBOF)
        Fail(QStringLiteral("the stream does not start with a BOF record"));
    // A handler that looks ahead leaves the next record unprocessed.
    S->RecordProcessed = true;
    // Records of substreams nested in a sheet (charts) belong to them;
    // between substreams nothing belongs anywhere.
    if (num != rnBOF && num != rnEOF &&
        (S->BOFEOFCounter > 1 || (S->BOFEOFCounter == 0 && S->GlobalSubstreamRead)))
        return;
    // Nothing of a sheet the workbook leaves out (a chart sheet) is read.
    if (num != rnBOF && num != rnEOF && S->GlobalSubstreamRead && S->NotHeld.LeftOut(S->CurrentSheetIndex))
        return;
    try {
        Handle(num);
    } catch (const EXLSError &e) {
        if (e.ErrorCode() == XLSBase::EXLS_INVALIDRECORD || e.ErrorCode() == XLSBase::EXLS_ENCRYPTED)
            throw;
        throw EXLSError(e.ErrorCode(), e.Message() + QStringLiteral(" Record %1 at offset %2.")
                                                         .arg(RecordName(num), QString::number(RecordOffset())));
    }
}

void TXLSReader::Handle(int num)
{
    BiffStream::TBIFFRecord &r = *S->Record;
    // The body as checked reads, made only by the cases that read it here
    // (the handlers make their own).
    const auto data = [&] { return TRecordData(num, r.Data().Data()); };
    const XLSBase::TReaderOptions &o = FOptions;
    switch (num) {
    case rnBOF: ReadBOF(); break;
    case rnEOF: ReadEOF(); break;
    case rnBOUNDSHEET: ReadBoundSheet(); break;
    case rnFILEPASS: ReadFilePass(); break;
    case rnFONT: ReadFont(); break;
    case rnFORMAT: ReadFormat(); break;
    case rnXF: ReadXF(); break;
    case rnPALETTE: ReadPalette(); break;
    case rnDATEMODE: FWorkbook->Settings().Date1904 = data().Word() == 1; break;
    case rnPROTECT:
        // A sheet's or the workbook's protection, which may come without a
        // password.
        if (S->GlobalSubstreamRead)
            Sheet().SetProtected(data().Word() != 0);
        else
            FWorkbook->SetProtected(data().Word() != 0);
        break;
    case rnPASSWORD:
        if (S->GlobalSubstreamRead)
            Sheet().SetProtectPasswordHash(data().Word());
        else
            FWorkbook->SetProtectPasswordHash(data().Word());
        break;
    case rnSST: ReadSST(); break;
    case rnNAME: ReadName(); break;
    case rnEXTERNSHEET: FWorkbook->LinkTable()->AddExternsheet(r.Data().Data()); break;
    case rnEXTERNNAME: ReadExternName(); break;
    case rnSUPBOOK: FWorkbook->LinkTable()->AddSupbook(r.Data().Data()); break;
    case rnXCT:
    case rnCRN:
        // The cached cells of another workbook, after its SUPBOOK.
        if (!S->GlobalSubstreamRead && !FWorkbook->LinkTable()->AddCachedRecord(quint16(num), r.Data().Data()))
            SkipRecord(QStringLiteral("cached cells that follow no other workbook's SUPBOOK record"));
        break;
    case rnMSODRAWINGGROUP:
        if (o.ReadDrawings)
            ReadDrawingGroup();
        break;
    case rnMSODRAWING:
        if (o.ReadDrawings)
            FeedDrawing([&] { S->MSOData->AddMSODrawingData(S->CurrentSheetIndex, r.Data().Data()); });
        break;
    case rnOBJ:
        if (o.ReadDrawings)
            ReadObj();
        break;
    case rnTXO:
        if (o.ReadDrawings)
            ReadTxo();
        break;
    case rnNOTE:
        if (o.ReadDrawings)
            FeedDrawing([&] { S->MSOData->AddCommentData(S->CurrentSheetIndex, r.Data().Data()); });
        break;
    case rnNUMBER: ReadNumber(); break;
    case rnRK: ReadRK(); break;
    case rnMULRK: ReadMulRK(); break;
    case rnLABEL: ReadLabel(); break;
    case rnRSTRING: ReadRString(); break;
    case rnLABELSST: ReadLabelSST(); break;
    case rnBOOLERR: ReadBoolErr(); break;
    case rnBLANK:
        if (o.ReadEmptyCells)
            ReadBlank();
        break;
    case rnMULBLANK:
        if (o.ReadEmptyCells)
            ReadMulBlank();
        break;
    case rnFORMULA: ReadFormula(); break;
    case rnSTRING: ReadString(); break;
    case rnSHRFMLA:
        if (o.ReadFormulas)
            PtgParser().SharedFormulas().AddSharedFormula(S->CurrentSheetIndex, r.Data().Data());
        break;
    case rnARRAY:
        if (o.ReadFormulas)
            PtgParser().SharedFormulas().AddArrayFormula(S->CurrentSheetIndex, r.Data().Data());
        break;
    case rnROW:
        if (o.ReadRowFormats)
            ReadRow();
        break;
    case rnCOLINFO:
        if (o.ReadColumnFormats)
            ReadColInfo();
        break;
    case rnMERGEDCELLS: ReadMergedCells(); break;
    case rnHLINK: ReadHyperlink(); break;
    case rnHLINKTOOLTIP: ReadHyperlinkTooltip(); break;
    case rnDV: ReadValidation(); break;
    case rnCONDFMT: S->NotHeld.AddConditionalFormat(S->CurrentSheetIndex, r.Data().Data()); break;
    case rnFEATHEADR:
        if (r.Size > 20) {
            TRecordData d = data();
            d.Skip(19);
            Sheet().SetProtectMode(d.Word());
        }
        break;
    case rnHEADER: ReadHeaderFooter(true); break;
    case rnFOOTER: ReadHeaderFooter(false); break;
    case rnSETUP: ReadSetup(); break;
    case rnWSBOOL: {
        const quint16 options = data().Word();
        XLSWorkbook::TPageSetup &ps = *Sheet().PageSetup();
        ps.RowGroupAtTop = !(options & 0x40);
        ps.ColumnGroupAtLeft = !(options & 0x80);
        ps.Zoom = !(options & 0x100);
        break;
    }
    case rnPRINTHEADERS: Sheet().PageSetup()->PrintRowColLabels = data().Word() == 1; break;
    case rnPRINTGRIDLINES: Sheet().PageSetup()->PrintGrid = data().Word() == 1; break;
    case rnHCENTER: Sheet().PageSetup()->CenterHorizontally = data().Word() == 1; break;
    case rnVCENTER: Sheet().PageSetup()->CenterVertically = data().Word() == 1; break;
    case rnTOPMARGIN: Sheet().PageSetup()->TopMargin = data().Double(); break;
    case rnBOTTOMMARGIN: Sheet().PageSetup()->BottomMargin = data().Double(); break;
    case rnLEFTMARGIN: Sheet().PageSetup()->LeftMargin = data().Double(); break;
    case rnRIGHTMARGIN: Sheet().PageSetup()->RightMargin = data().Double(); break;
    case rnWINDOW2: ReadWindow2(); break;
    case rnSCL: {
        TRecordData d = data();
        const quint16 numerator = d.Word();
        const quint16 denominator = d.Word();
        // The model keeps up to 255 per cent.
        if (denominator != 0)
            Sheet().WindowOptions.ZoomPercent =
                quint8(std::min<quint32>(quint32(numerator) * 100 / denominator, 255));
        break;
    }
    case rnPANE: ReadPane(); break;
    case rnFILTERMODE:
    case rnAUTOFILTERINFO:
    case rnAUTOFILTER:
        if (S->GlobalSubstreamRead)
            Sheet().AutoFilter.Records.emplace_back(quint16(num), r.Data().Data());
        break;
    default: break;
    }
}

// ---------------------------------------------------------- substreams

void TXLSReader::ReadBOF()
{
    TRecordData d(rnBOF, S->Record->Data().Data());
    // A sheet's substream is begun once, even when its BOF fails.
    if (S->BOFEOFCounter == 0 && S->GlobalSubstreamRead)
        S->SheetStarts.insert(RecordOffset());
    const quint16 version = d.Word();
    if (version != BIFF8Version)
        Fail(QStringLiteral("not a BIFF8 workbook (version 0x%1)").arg(version, 4, 16, QLatin1Char('0')));
    if (S->BOFEOFCounter == 1 && S->GlobalSubstreamRead) {
        // A chart sheet holds one chart, which some writers open with a
        // second BOF and close with one EOF: it nests nothing.
        if (S->NotHeld.LeftOut(S->CurrentSheetIndex))
            return;
        // A chart in a worksheet: a substream of its own, not kept.
        constexpr quint16 ChartSubstream = 0x0020;
        if (d.Left() >= 2 && d.Word() == ChartSubstream)
            S->NotHeld.AddChart(S->CurrentSheetIndex);
    }
    if (S->BOFEOFCounter == 0 && S->GlobalSubstreamRead) {
        Sheet();  // a sheet must be there for it
        S->WindowFrozen = false;
        MarkSheetSubstream();
    }
    S->SeenBOF = true;
    ++S->BOFEOFCounter;
}

void TXLSReader::ReadEOF()
{
    if (--S->BOFEOFCounter < 0)
        Fail(QStringLiteral("an EOF without its BOF"));
    if (S->BOFEOFCounter == 0) {
        if (!S->GlobalSubstreamRead) {
            // The format table is complete: cells made from here on start
            // with its default format.
            FWorkbook->XFTable()->UpdateDefaultIndex();
            S->GlobalsEnd = RecordOffset() + 4;
            // Before the globals count as read: a sheet not found refuses
            // the workbook, and is no damage to read past.
            FindSheets();
            S->GlobalSubstreamRead = true;
        } else {
            // An EOF that some record's bytes make, where the sheet's
            // records go on: the sheet is not at its end.
            if (ResumeBeforeEOF()) {
                ++S->BOFEOFCounter;
                return;
            }
            ++S->CurrentSheetIndex;
        }
        // The next substream is where that sheet's BOF was found, in
        // whatever order the stream holds them, and whatever an EOF whose
        // length lies or bytes between the substreams would make of the
        // stream. A sheet's substream read already (as another's) is not
        // given to it. After the last sheet, the reading goes on in order
        // from the furthest place it has read: what follows a sheet stored
        // before others was read already.
        if (GoToSheet(S->CurrentSheetIndex))
            return;
        if (S->CurrentSheetIndex < FWorkbook->Sheets()->Count())
            Fail(QStringLiteral("the records of sheet \"%1\" were read already as another sheet's")
                     .arg(XLSBase::TextInMessage(FWorkbook->Sheets()->GetSheet(S->CurrentSheetIndex)->Name())));
        if (S->StreamOffset < S->ReadUpTo) {
            S->Stream->SeekRecord(S->ReadUpTo);
            S->StreamOffset = S->ReadUpTo;
        }
    }
}

// ------------------------------------------------------------- globals

namespace {

// A name the sheets allow, made from one they refuse: each character no
// name holds, and an apostrophe at either end, becomes "_"; a number in
// brackets follows when the name is taken.
QString KeptSheetName(const XLSWorkbook::TSheets &sheets, const QString &name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString base = name;
    for (qsizetype i = 0; i < base.size(); ++i)
        if (forbidden.contains(base[i]) || ((i == 0 || i == base.size() - 1) && base[i] == u'\''))
            base[i] = u'_';
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Sheet");
    base = base.left(XLSWorkbook::MaxSheetName);
    QString kept = base;
    for (int n = 2; sheets.CheckSheetName(kept) != 0; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        kept = base.left(XLSWorkbook::MaxSheetName - suffix.size()) + suffix;
    }
    return kept;
}

}  // namespace

void TXLSReader::ReadBoundSheet()
{
    TRecordData d(rnBOUNDSHEET, S->Record->Data().Data());
    S->SheetOffsets.push_back(d.DWord());
    const quint16 options = d.Word();
    QString name = d.String8();
    // A name no sheet may bear (gnumeric names the sheet holding another
    // workbook's cells 'file:///.../other.xls'#Data), or one taken: the
    // sheet is kept under a name it may bear, and the user is told.
    if (!name.isEmpty() && FWorkbook->Sheets()->CheckSheetName(name) == XLSBase::EXLS_BADSHEETNAME) {
        const QString kept = KeptSheetName(*FWorkbook->Sheets(), name);
        S->Noted << QStringLiteral("BOUNDSHEET \"%1\": no sheet may bear this name; the sheet is kept under the "
                                   "name \"%2\"")
                        .arg(XLSBase::TextInMessage(name), XLSBase::TextInMessage(kept));
        name = kept;
    }
    S->NotHeld.SetSheetKind(FWorkbook->Sheets()->Count(), quint8(options >> 8));
    TSheet *sheet = FWorkbook->Sheets()->Add(name);
    FWorkbook->LinkTable()->LocalDocument()->AddSheetName(name);
    // Hidden (1) or very hidden (2); a value the format has not (3) hides.
    const quint8 visibility = options & 0x03;
    if (visibility != 0)
        sheet->SetVisibility(visibility == 2 ? XLSWorkbook::svVeryHidden : XLSWorkbook::svHidden);
    S->MergedCells.emplace_back();
}

void TXLSReader::ReadFilePass()
{
    TRecordData d(rnFILEPASS, S->Record->Data().Data());
    if (d.Word() != 1)
        throw EXLSError(XLSBase::EXLS_ENCRYPTED,
                        QStringLiteral("Error: data is protected, and this encryption type not supported."));
    d.Word();
    if (d.Word() != 1)
        throw EXLSError(XLSBase::EXLS_ENCRYPTED, QStringLiteral("Error: strong encryption not supported."));
    const QByteArray salt = d.Bytes(16);
    const QByteArray verifier = d.Bytes(16);
    const QByteArray verifierHash = d.Bytes(16);
    XLSProtect::TMD5Digest digest;
    if (!XLSProtect::VerifyRC4Password(FPassword, salt, verifier, verifierHash, digest) &&
        !XLSProtect::VerifyRC4Password(XLSProtect::WriteProtectDefaultPassword, salt, verifier,
                                       verifierHash, digest))
        throw EXLSError(XLSBase::EXLS_ENCRYPTED,
                        QStringLiteral("Error: file is protected, and password is invalid!"));
    S->Stream->SetBIFF8Encryption(digest);
}

void TXLSReader::ReadFont()
{
    XLSFont::TVirtualFontTable *fonts = FWorkbook->FontTable();
    if (!S->FontRecordsExist) {
        fonts->Clear();
        S->FontRecordsExist = true;
    }
    fonts->ClearBuffer();
    fonts->FFontData = XLSFont::ParseFontRecord(S->Record->Data().Data());
    fonts->SaveChangedBufferWithDuplicates();
}

void TXLSReader::ReadFormat()
{
    TRecordData d(rnFORMAT, S->Record->Data().Data());
    const quint16 code = d.Word();
    FWorkbook->FormatStrings()->AddFormatAndIfmt(d.String16(), code);
    S->XFIsDate.clear();
}

void TXLSReader::ReadXF()
{
    XLSFormatXF::TVirtualXFTable *xfs = FWorkbook->XFTable();
    if (!S->XFRecordsExist) {
        xfs->Clear();
        S->XFRecordsExist = true;
    }
    XLSFormatXF::TXFData xf = XLSFormatXF::ParseXFRecord(S->Record->Data().Data());
    xf.FontIndex = quint16(XLSFont::FileFontToFontIndex(xf.FontIndex));
    const qint64 format = FWorkbook->FormatStrings()->IndexOfIfmt(xf.FormatIndex);
    xf.FormatIndex = quint16(format < 0 ? 0 : format);
    // The merge bit is kept, so that the format of a merged cell reads back
    // as the one that was saved.
    const QByteArray &body = S->Record->Data().Data();
    xf.Merge = body.size() > 8 && (quint8(body[8]) & 0x20);
    xfs->ClearBuffer();
    xfs->FXFData = xf;
    xfs->SaveChangedBufferWithDuplicates();
    S->XFIsDate.clear();
}

void TXLSReader::ReadPalette()
{
    TRecordData d(rnPALETTE, S->Record->Data().Data());
    const quint16 count = d.Word();
    // Entries 1..56 of the file are the first entries of the workbook's
    // palette; the last two (automatic colours) stay.
    XLSFormat::TPalette &palette = FWorkbook->Settings().Palette;
    for (int i = 0; i < count && i < XLSFormat::PaletteSize - 2; ++i)
        palette[size_t(i)] = d.DWord() & 0x00FFFFFF;
}

void TXLSReader::ReadSST()
{
    TRecordData d(rnSST, S->Record->Data().Data(), 8);
    XLSWorkbook::TCellTexts &texts = *FWorkbook->CommonCellData()->CellTexts;
    while (PeekContinue())
        d.AddContinue(S->Record->Data().Data());
    while (!d.AtEnd()) {
        const quint16 count = d.Word();
        const quint8 flags = d.Byte();
        const quint16 runs = (flags & 0x08) ? d.Word() : 0;
        const quint32 extension = (flags & 0x04) ? d.DWord() : 0;
        QByteArray bytes;
        bool wide = false;
        d.Chars(count, flags, bytes, wide);
        // The formatting runs: start character and file font, 2 bytes each.
        QList<XLSRichString::TFileRun> fileRuns;
        for (quint16 k = 0; k < runs; ++k) {
            const quint16 start = d.Word();
            fileRuns.append({start, XLSFont::FileFontToFontIndex(d.Word())});
        }
        d.Skip(extension);
        if (!fileRuns.isEmpty())
            S->SSTRuns.insert(quint32(S->SST.size()), fileRuns);
        S->SST.push_back(texts.Intern(CharsToWide(bytes, wide)));
    }
}

void TXLSReader::FeedDrawing(const std::function<void()> &feed)
{
    // A drawing record that does not parse costs the shape it belongs to,
    // not the workbook nor the other shapes, and is told.
    try {
        feed();
    } catch (const EXLSError &e) {
        SkipRecord(e.Message());
    }
}

void TXLSReader::ReadDrawingGroup()
{
    QByteArray data = S->Record->Data().Data();
    // The group's data continues in CONTINUE and further MSODRAWINGGROUP
    // records.
    for (;;) {
        S->RecordProcessed = true;
        if (!FetchRecord())
            break;
        const int num = S->Record->RecNum;
        if (num != rnCONTINUE && num != rnMSODRAWINGGROUP)
            break;
        data += S->Record->Data().Data();
    }
    FeedDrawing([&] { S->MSOData->AddMSODrawingGroupData(data); });
}

void TXLSReader::ReadObj()
{
    // The object's kind: its first field, ftCmo, gives it. Pictures and
    // note boxes the drawing layer keeps; charts are told by their
    // substreams, and combo boxes are the arrows of an autofilter, which
    // its records stand for.
    const QByteArray &body = S->Record->Data().Data();
    if (body.size() >= 6 && LeBytes::TLeReader(body).U16At(0) == 0x15) {
        enum : quint16 { otChart = 5, otPicture = 8, otComboBox = 20, otNote = 25 };
        const quint16 kind = LeBytes::TLeReader(body).U16At(4);
        if (kind == otPicture)
            S->NotHeld.AddPictureSeen(S->CurrentSheetIndex);
        else if (kind != otChart && kind != otComboBox && kind != otNote)
            S->NotHeld.AddShape(S->CurrentSheetIndex);
    }
    FeedDrawing([this] { S->MSOData->AddDescribesObjectData(S->Record->Data().Data()); });
    // A CONTINUE after an OBJ carries drawing data.
    if (PeekContinue())
        S->Record->RecNum = rnMSODRAWING;
}

void TXLSReader::ReadTxo()
{
    const QByteArray body = S->Record->Data().Data();
    FeedDrawing([&] { S->MSOData->AddTextObjectData(body, 0); });
    LeBytes::TLeReader fields(body);
    const qint64 textChars = body.size() >= 14 ? fields.U16At(10) : 0;
    const qint64 runBytes = body.size() >= 14 ? fields.U16At(12) : 0;
    // The text runs on over as many CONTINUE records as it needs, each
    // opening with its own flags byte; the formatting runs follow in as many
    // as they need. A CONTINUE after them is drawing data.
    std::vector<QByteArray> text;
    qint64 chars = 0;
    while (chars < textChars) {
        if (!PeekContinue())
            return;
        const QByteArray &piece = S->Record->Data().Data();
        if (!piece.isEmpty())
            chars += (piece.size() - 1) / ((piece[0] & 1) ? 2 : 1);
        text.push_back(piece);
    }
    if (!text.empty())
        FeedDrawing([&] {
            TRecordData d(rnCONTINUE, text.front());
            for (size_t i = 1; i < text.size(); ++i)
                d.AddContinue(text[i]);
            QByteArray bytes;
            bool wide = false;
            d.Chars(quint32(textChars), d.Byte(), bytes, wide);
            S->MSOData->AddTextObjectData(XLSBase::WideToFlaggedChars(CharsToWide(bytes, wide)), 1);
        });
    QByteArray runs;
    while (runs.size() < runBytes) {
        if (!PeekContinue())
            return;
        runs += S->Record->Data().Data();
    }
    if (runBytes > 0)
        FeedDrawing([&] { S->MSOData->AddTextObjectData(runs, 2); });
    if (PeekContinue())
        S->Record->RecNum = rnMSODRAWING;
}

// ---------------------------------------------------------------- cells

bool TXLSReader::IsDateXF(int x)
{
    if (size_t(x) >= S->XFIsDate.size())
        S->XFIsDate.resize(size_t(x) + 1, -1);
    qint8 &known = S->XFIsDate[size_t(x)];
    if (known < 0) {
        const XLSFormatStr::TNumberFormat format =
            FWorkbook->FormatStrings()->GetFormat(FWorkbook->XFTable()->GetItem(x).FormatIndex);
        QString kind = XLSFormatStr::BuiltInFormatKind(format.ifmt);
        if (kind.isEmpty())
            kind = XLSFormatStr::FormatStringKind(format.FormatString);
        known = kind == QLatin1String("date") ? 1 : 0;
    }
    return known == 1;
}

QVariant TXLSReader::CellNumber(double serial, int x)
{
    if (x < 0 || x >= FWorkbook->XFTable()->Count() || !IsDateXF(x))
        return serial;
    // In the 1900 system a number below 1 is a time of day or a duration
    // (or the zero date), not a calendar day, and 60 is the 29 February
    // 1900 the system counts but no calendar has: its format shows it, the
    // value stays the number (and is saved again as it was). In the 1904
    // system 0 is 1904-01-01. Beyond the year 9999 a number stays a number.
    const bool date1904 = FWorkbook->Settings().Date1904;
    const double first = date1904 ? 0 : 1;
    const double end = date1904 ? 2958466 - 1462 : 2958466;
    if (!std::isfinite(serial) || serial < first || serial >= end ||
        (!date1904 && serial >= 60 && serial < 61))
        return serial;
    const qint64 days = qint64(std::floor(serial));
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Day 1 is 1900-01-01; from day 61 (1900-03-01) on, one day less.
        date = QDate(1899, 12, 31).addDays(days);
        if (days > 60)
            date = date.addDays(-1);
    }
    const qint64 msecs = std::llround((serial - double(days)) * 86400000.0);
    if (msecs == 0)
        return date;
    return QDateTime(date, QTime(0, 0)).addMSecs(msecs);
}

void TXLSReader::ApplyCellXF(TCell &cell, int x)
{
    if (x < 0 || x >= FWorkbook->XFTable()->Count())
        return;
    cell.SetXFTableIndex(x);
    if (XLSWorkbook::ValueKind(cell.Value()) != XLSWorkbook::TValueKind::Number)
        return;
    const double serial = cell.Value().toDouble();
    cell.SetValue(CellNumber(serial, x));
    if (XLSWorkbook::ValueKind(cell.Value()) == XLSWorkbook::TValueKind::Date)
        cell.SetReadSerial(serial);
}

void TXLSReader::PutCell(quint16 row, quint16 col, const QVariant &value, int x)
{
    const bool known = x >= 0 && x < FWorkbook->XFTable()->Count();
    Sheet().Cells()->SetCellValue(row, col, value, known ? x : -1);
}

void TXLSReader::PutNumber(quint16 row, quint16 col, double serial, int x)
{
    // Not a number, or an infinity: the format holds none in a cell (an
    // error value is a BOOLERR record), nor does the model.
    if (!std::isfinite(serial)) {
        SkipRecord(QStringLiteral("the cell in row %1, column %2 holds %3, which is no number of a cell; "
                                  "the cell is left out")
                       .arg(QString::number(row + 1), QString::number(col + 1), QString::number(serial)));
        return;
    }
    const bool known = x >= 0 && x < FWorkbook->XFTable()->Count();
    if (known && IsDateXF(x)) {
        const QVariant value = CellNumber(serial, x);
        PutCell(row, col, value, x);
        // A date keeps the number it was read from, for the next save.
        if (XLSWorkbook::ValueKind(value) == XLSWorkbook::TValueKind::Date)
            Sheet().Cells()->GetCell(row, col)->SetReadSerial(serial);
    } else
        Sheet().Cells()->SetCellNumber(row, col, serial, known ? x : -1);
}

void TXLSReader::ReadNumber()
{
    TRecordData d(rnNUMBER, S->Record->Data().Data());
    const quint16 row = d.Word(), col = d.Word(), xf = d.Word();
    PutNumber(row, col, d.Double(), xf);
}

void TXLSReader::ReadRK()
{
    TRecordData d(rnRK, S->Record->Data().Data());
    const quint16 row = d.Word(), col = d.Word(), xf = d.Word();
    PutNumber(row, col, DecodeRK(d.DWord()), xf);
}

void TXLSReader::ReadMulRK()
{
    TRecordData d(rnMULRK, S->Record->Data().Data());
    const quint16 row = d.Word();
    int col = d.Word();
    while (d.Left() > 6) {
        const quint16 xf = d.Word();
        const double value = DecodeRK(d.DWord());
        PutNumber(row, quint16(std::min(col, 0xFFFF)), value, xf);
        ++col;
    }
}

void TXLSReader::ReadLabel()
{
    TRecordData d(rnLABEL, S->Record->Data().Data());
    const quint16 row = d.Word(), col = d.Word(), xf = d.Word();
    PutCell(row, col, cellText(d), xf);
}

void TXLSReader::ReadRString()
{
    TRecordData d(rnRSTRING, S->Record->Data().Data());
    const quint16 row = d.Word(), col = d.Word(), xf = d.Word();
    const QString text = cellText(d);
    // The formatting runs: start character and file font, 2 bytes each.
    const quint16 count = d.Word();
    QList<XLSRichString::TFileRun> runs;
    for (quint16 k = 0; k < count; ++k) {
        const quint16 start = d.Word();
        runs.append({start, XLSFont::FileFontToFontIndex(d.Word())});
    }
    const bool known = xf < FWorkbook->XFTable()->Count();
    XLSWorkbook::TCellRef cell = Sheet().Cells()->GetCell(row, col);
    cell->SetValue(text);
    if (known)
        cell->SetXFTableIndex(xf);
    SetFileRuns(*cell, runs, text.size());
}

void TXLSReader::SetFileRuns(TCell &cell, QList<XLSRichString::TFileRun> runs, qint64 textLength)
{
    // A rich format adds to the cell's font: a run that takes away what
    // that font has (a plain run in a bold cell, as LibreOffice writes the
    // first run's font into the cell) needs a plain cell font under it,
    // and the text before the first run then keeps the cell's font by a
    // run of its own.
    const XLSFont::TVirtualFontTable &fonts = *FWorkbook->FontTable();
    const qint64 cellFont = cell.FontTableIndex();
    const XLSFont::TFontData base = fonts.GetItem(cellFont);
    const bool takesAway = std::any_of(runs.cbegin(), runs.cend(), [&](const XLSRichString::TFileRun &r) {
        const XLSFont::TFontData f = fonts.GetItem(r.FontIndex);
        return (base.Bold && !f.Bold) || (base.Italic && !f.Italic) || (base.Underline && !f.Underline) ||
               (base.UnderlineStyle != f.UnderlineStyle) || (base.SSStyle != f.SSStyle);
    });
    if (takesAway) {
        if (runs.isEmpty() || runs.first().Start > 0)
            runs.prepend({0, cellFont});
        cell.SetFontBold(false);
        cell.SetFontItalic(false);
        cell.SetFontUnderline(false);
        cell.SetFontUnderlineStyle(XLSFormat::xlFontUnderlineNone);
        cell.SetFontSSStyle(XLSFormat::xlFontSSNone);
    }
    cell.SetRichFormat(XLSRichString::FileRunsToRichFormat(runs, textLength, *FWorkbook->FontTable(),
                                                           FWorkbook->Settings(), cell.FontTableIndex()));
}

void TXLSReader::ReadLabelSST()
{
    TRecordData d(rnLABELSST, S->Record->Data().Data());
    const quint16 row = d.Word(), col = d.Word(), xf = d.Word();
    const quint32 index = d.DWord();
    if (index >= S->SST.size())
        Fail(QStringLiteral("shared string %1 of %2").arg(QString::number(index),
                                                          QString::number(S->SST.size())));
    const bool known = xf < FWorkbook->XFTable()->Count();
    Sheet().Cells()->SetCellText(row, col, S->SST[index], known ? xf : -1);
    // A text of several fonts: its runs become the cell's rich format, as
    // an RSTRING's do.
    const auto runs = S->SSTRuns.constFind(index);
    if (runs == S->SSTRuns.constEnd())
        return;
    SetFileRuns(*Sheet().Cells()->GetCell(row, col), *runs, FWorkbook->CellTexts().At(S->SST[index]).size());
}

void TXLSReader::ReadBoolErr()
{
    TRecordData d(rnBOOLERR, S->Record->Data().Data());
    const quint16 row = d.Word(), col = d.Word(), xf = d.Word();
    const quint16 value = d.Word();
    // An error value (#DIV/0! and the like) makes no cell.
    if (value <= 1) {
        XLSWorkbook::TCellRef cell = Sheet().Cells()->GetCell(row, col);
        cell->SetValue(value == 1);
        ApplyCellXF(*cell, xf);
    }
}

void TXLSReader::ReadBlank()
{
    TRecordData d(rnBLANK, S->Record->Data().Data());
    const quint16 row = d.Word(), col = d.Word(), xf = d.Word();
    if (xf < FWorkbook->XFTable()->Count() &&
        !XLSFormatXF::IsDefaultFormat(FWorkbook->XFTable()->GetItem(xf))) {
        XLSWorkbook::TCellRef cell = Sheet().Cells()->GetCell(row, col);
        ApplyCellXF(*cell, xf);
    }
}

void TXLSReader::ReadMulBlank()
{
    TRecordData d(rnMULBLANK, S->Record->Data().Data());
    const quint16 row = d.Word();
    int col = d.Word();
    while (d.Left() > 2) {
        const quint16 xf = d.Word();
        if (xf < FWorkbook->XFTable()->Count() &&
            !XLSFormatXF::IsDefaultFormat(FWorkbook->XFTable()->GetItem(xf))) {
            XLSWorkbook::TCellRef cell = Sheet().Cells()->GetCell(row, quint16(std::min(col, 0xFFFF)));
            ApplyCellXF(*cell, xf);
        }
        ++col;
    }
}

void TXLSReader::ReadFormula()
{
    TRecordData d(rnFORMULA, S->Record->Data().Data());
    const quint16 row = d.Word(), col = d.Word(), xf = d.Word();
    const QByteArray result = d.Bytes(8);
    LeBytes::TLeReader resultBytes(result);
    XLSWorkbook::TCellRef cell = Sheet().Cells()->GetCell(row, col);
    if (quint8(result[6]) == 0xFF && quint8(result[7]) == 0xFF) {
        switch (quint8(result[0])) {
        case 0:  // a string: its STRING record follows
            S->Row = row;
            S->Column = col;
            S->XFIndex = xf;
            break;
        case 1:
            cell->SetValue(quint8(result[2]) == 1);
            break;
        case 2:  // an error, kept as the formula's result
            cell->SetFormulaErrorResult(quint8(result[2]));
            break;
        default:
            break;
        }
    } else {
        cell->SetValue(resultBytes.F64());
    }
    ApplyCellXF(*cell, xf);
    if (FOptions.ReadFormulas) {
        // The options, then the token size, the tokens and the values of
        // their array constants, as the record holds them.
        const quint16 options = d.Word();
        d.Skip(4);
        const quint16 size = d.Word();
        if (size > d.Left()) {
            // A token count that runs past the record: the cell keeps its
            // value, without the formula.
            SkipRecord(QStringLiteral("its %1 bytes of formula tokens run past the record (%2 left); "
                                      "the cell keeps its value")
                           .arg(QString::number(size), QString::number(d.Left())));
            return;
        }
        QByteArray entry;
        entry.reserve(4 + d.Left());  // the two words and the rest of the record
        LeBytes::TLeWriter w(entry);
        w.U16(options);
        w.U16(size);
        entry += d.Bytes(size);
        entry += d.Bytes(d.Left());
        cell->SetFormula(QString::number(S->Formulas.size()));
        S->Formulas.push_back(entry);
        S->FormulaCells.push_back(quint64(S->CurrentSheetIndex) << 24 | quint32(row) << 8 | col);
    }
}

void TXLSReader::ReadString()
{
    if (S->Row < 0 || S->Column < 0 || S->XFIndex < 0)
        return;
    TRecordData d(rnSTRING, S->Record->Data().Data());
    const quint16 length = d.Word();
    QByteArray bytes;
    bool wide = false;
    if (length > 0) {
        const quint8 flags = d.Byte();
        // A long result continues in CONTINUE records.
        while (d.Left() < qint64(length) * ((flags & 1) ? 2 : 1) && PeekContinue())
            d.AddContinue(S->Record->Data().Data());
        d.Chars(length, flags, bytes, wide);
    }
    XLSWorkbook::TCellRef cell = Sheet().Cells()->GetCell(quint16(S->Row), quint16(S->Column));
    const QString text = CharsToWide(bytes, wide);
    cell->SetValue(text.isNull() ? QString(QLatin1String("")) : text);
    ApplyCellXF(*cell, S->XFIndex);
    S->Row = S->Column = S->XFIndex = -1;
}

// -------------------------------------------------------- rows, columns

void TXLSReader::ReadRow()
{
    TRecordData d(rnROW, S->Record->Data().Data());
    const quint16 index = d.Word();
    d.Skip(4);
    const quint16 twips = d.Word() & 0x7FFF;
    d.Skip(4);
    const quint16 options = d.Word();
    const quint16 xf = d.Word() & 0x0FFF;  // the high bits are flags
    TSheet &sheet = Sheet();
    XLSWorkbook::TRowRef row = sheet.Rows()->GetRow(index);
    row->SetHeight(twips / 20.0);
    if (options & 0x20)
        row->SetHidden(true);
    for (int i = 0; i < (options & 7); ++i)
        sheet.GroupRows(index, index);
    if (!(options & 0x40))
        row->AutoFit();
    if ((options & 0x80) && xf < FWorkbook->XFTable()->Count())
        row->SetXFTableIndex(xf);
}

void TXLSReader::ReadColInfo()
{
    TRecordData d(rnCOLINFO, S->Record->Data().Data());
    const quint16 first = d.Word();
    const quint16 last = std::min<quint16>(d.Word(), XLSBase::MaxColumn);
    const quint16 width = d.Word();
    const quint16 xf = d.Word();
    const quint16 options = d.Word();
    if (first > last)
        return;
    TSheet &sheet = Sheet();
    for (int c = first; c <= last; ++c) {
        XLSWorkbook::TColumnRef column = sheet.Columns()->GetColumn(quint16(c));
        column->SetWidth(XLSFormat::BIFFToColumnWidth(width));
        if (options & 1)
            column->SetHidden(true);
        if (xf < FWorkbook->XFTable()->Count())
            column->SetXFTableIndex(xf);
    }
    for (int i = 0; i < ((options >> 8) & 7); ++i)
        sheet.GroupColumns(quint8(first), quint8(last));
}

void TXLSReader::ReadMergedCells()
{
    TRecordData d(rnMERGEDCELLS, S->Record->Data().Data());
    d.Word();
    TSheet &sheet = Sheet();
    auto &taken = S->MergedCells[size_t(S->CurrentSheetIndex)];
    while (d.Left() >= 8) {
        const quint16 rowFrom = d.Word(), rowTo = d.Word();
        const quint16 colFrom = d.Word(), colTo = d.Word();
        if (rowFrom > rowTo || colFrom > colTo || colTo > XLSBase::MaxColumn)
            Fail(QStringLiteral("a merged area that is no rectangle of the sheet"));
        const qint64 area = qint64(rowTo - rowFrom + 1) * (colTo - colFrom + 1);
        if (area > S->MergedCellsLeft)
            Fail(QStringLiteral("merged areas cover more than %1 cells").arg(MergedCellsBudget));
        S->MergedCellsLeft -= area;
        for (int r = rowFrom; r <= rowTo; ++r) {
            auto &row = taken[quint16(r)];  // a new row starts with no bit set
            for (int c = colFrom; c <= colTo; ++c) {
                quint64 &word = row[size_t(c) / 64];
                if (word & (quint64(1) << (c % 64)))
                    Fail(QStringLiteral("merged areas overlap"));
                word |= quint64(1) << (c % 64);
            }
        }
        XLSWorkbook::TRange *range = sheet.Ranges()->Add();
        range->AddRect(rowFrom, rowTo, quint8(colFrom), quint8(colTo));
        // Overlaps are refused above, so the flags go on without the
        // range's own pairwise checks.
        range->SetMergedFlags(true);
    }
}

void TXLSReader::ReadHyperlink()
{
    S->LastLink = {S->CurrentSheetIndex, {}, TState::TLastLink::LeftOut};
    XLSHyperlink::THyperlinkRecord link;
    try {
        link = XLSHyperlink::ParseHyperlinkData(S->Record->Data().Data(), FWorkbook->Settings().CodePage);
    } catch (const EXLSError &e) {
        SkipRecord(e.Message());
        return;
    }
    S->LastLink.Cells = link;
    if (link.FirstRow > link.LastRow || link.FirstColumn > link.LastColumn || link.FirstColumn > XLSBase::MaxColumn)
        return;
    // A link with no target (its shown text alone) is no link a cell
    // holds: a save leaves it out, and the notice of that says so.
    if (link.Text.isEmpty()) {
        S->NotHeld.AddLinkWithoutTarget(S->CurrentSheetIndex);
        return;
    }
    // A link longer than one record holds (a damaged count of parent
    // folders puts up to 65,535 "..\" in front of its path) is left out.
    if (link.Text.size() > XLSHyperlink::MaxHyperlinkLength()) {
        SkipRecord(QStringLiteral("its link of %1 characters is longer than a link can be (%2)")
                       .arg(QString::number(link.Text.size()),
                            QString::number(XLSHyperlink::MaxHyperlinkLength())));
        return;
    }
    // A description that does not fit one record beside its link is left
    // out (the cell's text stays).
    const bool fits = link.Description.size() <= XLSHyperlink::MaxDescriptionBeside(link.Text.size());
    const QString description = fits ? XLSBase::WithoutLoneSurrogates(link.Description) : QString();
    const int lastColumn = std::min<int>(link.LastColumn, XLSBase::MaxColumn);
    XLSHyperlink::THyperlinkAreas *areas = Sheet().HyperlinkAreas();
    if (link.FirstRow == link.LastRow && link.FirstColumn == lastColumn) {
        // A link of one cell is the cell's own; it is all the cell takes
        // from the record: its format and value (none for a cell made for
        // the link) stay as the file gives them.
        const XLSWorkbook::TCellRef cell = Sheet().Cells()->GetCell(link.FirstRow, link.FirstColumn);
        cell->SetReadHyperlink(link.Text, link.LinkType, description);
        const quint64 at = quint64(S->CurrentSheetIndex) << 24 | quint32(link.FirstRow) << 8 |
                           link.FirstColumn;
        S->CellLinks.insert(at, areas->NextOrder());
        S->LastLink.Kind = TState::TLastLink::OwnLink;
        return;
    }
    // A link over more cells is kept once, over its area; it makes no cell.
    const XLSRects::TRangeRect rect{link.FirstRow, link.LastRow, quint8(link.FirstColumn),
                                    quint8(lastColumn), 0};
    areas->Add({rect, link.Text, link.LinkType, description, {}});
    S->LastLink.Kind = TState::TLastLink::AreaLink;
}

void TXLSReader::ReadHyperlinkTooltip()
{
    XLSHyperlink::TTooltipRecord tip;
    try {
        tip = XLSHyperlink::ParseTooltipData(S->Record->Data().Data());
    } catch (const EXLSError &e) {
        SkipRecord(e.Message());
        return;
    }
    // The tooltip of a link left out goes with it.
    const TState::TLastLink &link = S->LastLink;
    const bool sameSheet = link.Sheet == S->CurrentSheetIndex;
    if (sameSheet && link.Kind == TState::TLastLink::LeftOut)
        return;
    if (!sameSheet || link.Cells != tip) {
        SkipRecord(QStringLiteral("its tooltip over rows %1..%2, columns %3..%4 belongs to no link "
                                  "before it")
                       .arg(QString::number(tip.FirstRow), QString::number(tip.LastRow),
                            QString::number(tip.FirstColumn), QString::number(tip.LastColumn)));
        return;
    }
    if (tip.Text.size() > XLSHyperlink::MaxTooltipLength) {
        SkipRecord(QStringLiteral("its tooltip of %1 characters is longer than a tooltip can be (%2)")
                       .arg(QString::number(tip.Text.size()),
                            QString::number(XLSHyperlink::MaxTooltipLength)));
        return;
    }
    const QString text = XLSBase::WithoutLoneSurrogates(tip.Text);
    if (link.Kind == TState::TLastLink::OwnLink)
        Sheet().Cells()->GetCell(tip.FirstRow, tip.FirstColumn)->SetHyperlinkTooltip(text);
    else
        Sheet().HyperlinkAreas()->SetLastAddedTooltip(text);
}

void TXLSReader::ResolveCellLinks()
{
    for (auto it = S->CellLinks.cbegin(); it != S->CellLinks.cend(); ++it) {
        TSheet *sheet = FWorkbook->Sheets()->GetSheet(int(it.key() >> 24));
        const int row = int(it.key() >> 8 & 0xFFFF), col = int(it.key() & 0xFF);
        if (sheet->HyperlinkAreas()->OrderAt(row, col) >= it.value())
            sheet->Cells()->GetCell(row, col)->SetReadHyperlink(QString(), XLSHyperlink::hltAuto,
                                                                QString());
    }
}

void TXLSReader::ReadValidation()
{
    auto v = std::make_unique<XLSCellValidation::TCellValidation>();
    try {
        XLSCellValidation::ParseValidationData(S->Record->Data().Data(), *v, PtgParser(),
                                               FOptions.RaiseErrorOnReadUnknownFormula,
                                               S->CurrentSheetIndex);
    } catch (const EXLSError &e) {
        if (e.ErrorCode() == XLSBase::EXLS_UNKNOWNFORMULA && FOptions.RaiseErrorOnReadUnknownFormula)
            throw;
        SkipRecord(e.Message());
        return;
    }
    Sheet().CellValidations()->AddItem(std::move(v));
}

// ---------------------------------------------------------- page setup

void TXLSReader::ReadHeaderFooter(bool header)
{
    if (S->Record->Size == 0)
        return;
    TRecordData d(header ? rnHEADER : rnFOOTER, S->Record->Data().Data());
    const QString text = d.String16();
    // Sections open with &L, &C or &R; text before any of them is centred.
    QString parts[3];
    int section = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            const QChar next = text[i + 1].toUpper();
            const int to = next == QLatin1Char('L') ? 0 : next == QLatin1Char('C') ? 1
                         : next == QLatin1Char('R') ? 2 : -1;
            if (to >= 0) {
                section = to;
                ++i;
                continue;
            }
        }
        parts[section] += text[i];
    }
    XLSWorkbook::TPageSetup &ps = *Sheet().PageSetup();
    XLSWorkbook::THeaderFooterPart *target[3] = {
        header ? &ps.HeaderTextLeft : &ps.FooterTextLeft, header ? &ps.HeaderText : &ps.FooterText,
        header ? &ps.HeaderTextRight : &ps.FooterTextRight};
    // Kept as the file holds them, also past what the setters take.
    for (int i = 0; i < 3; ++i)
        target[i]->FText = parts[i];
}

void TXLSReader::ReadSetup()
{
    TRecordData d(rnSETUP, S->Record->Data().Data());
    XLSWorkbook::TPageSetup &ps = *Sheet().PageSetup();
    ps.PaperSize = XLSFormat::TXLPaperSize(d.Word() & 0xFF);
    // A scale outside what the setter takes (0 from writers that leave the
    // record's print settings undefined) keeps the default.
    const quint16 scale = d.Word();
    if (scale >= XLSWorkbook::TPageSetup::MinScale && scale <= XLSWorkbook::TPageSetup::MaxScale)
        ps.SetScale(scale);
    ps.StartPageNum = d.Word();
    ps.FitPagesWidth = d.Word();
    ps.FitPagesHeight = d.Word();
    const quint16 options = d.Word();
    ps.PrintPagesOrder = (options & 0x01) ? XLSFormat::xlOverDown : XLSFormat::xlDownOver;
    ps.Orientation = (options & 0x02) ? XLSFormat::xlPortrait : XLSFormat::xlLandscape;
    ps.BlackAndWhite = options & 0x08;
    ps.Draft = options & 0x10;
    if (!(options & 0x80))
        ps.StartPageNum = 65535;
    d.Skip(4);
    ps.HeaderMargin = d.Double();
    ps.FooterMargin = d.Double();
}

void TXLSReader::ReadWindow2()
{
    TRecordData d(rnWINDOW2, S->Record->Data().Data());
    const quint16 options = d.Word();
    XLSWorkbook::TSheetWindowOptions &wo = Sheet().WindowOptions;
    wo.DisplayGrids = options & 0x0002;
    wo.DisplayRowColHeaders = options & 0x0004;
    wo.DisplayZero = options & 0x0010;
    wo.DisplayRightToLeft = options & 0x0040;
    wo.PageBreakPreview = options & 0x0800;
    S->WindowFrozen = options & 0x0008;
}

void TXLSReader::ReadPane()
{
    TRecordData d(rnPANE, S->Record->Data().Data());
    const quint16 column = d.Word();
    const quint16 row = d.Word();
    // A split window without frozen panes keeps no freeze point.
    if (S->WindowFrozen)
        Sheet().Freeze(row, quint8(std::min<quint16>(column, XLSBase::MaxColumn)));
}

// ------------------------------------------------------------ finishing

void TXLSReader::Finish()
{
    ResolveCellLinks();
    ApplyDefinedNames();
    if (!S->Formulas.empty())
        DecodeFormulas();
    // The add-in functions the file's formulas call, so that they save again.
    const XLSLinkTable::TXLSLinkTable *links = FWorkbook->LinkTable();
    for (qint64 d = 0; d < links->DocumentsCount(); ++d)
        if (const XLSLinkTable::TXLSLinkDocument *doc = links->GetDocument(d); doc && doc->IsAddin())
            for (qint64 n = 0; n < doc->NamesCount(); ++n)
                if (!doc->GetName(n)->Name().isEmpty())
                    FWorkbook->AddinFunctions().insert(doc->GetName(n)->Name().toUpper());
    FWorkbook->XFTable()->UpdateDefaultIndex();
    FWorkbook->LinkTable()->ClearLocalDocumentData();
    if (FOptions.ReadDrawings)
        BuildDrawings();
    LeaveOutSheetsNotHeld();
}

void TXLSReader::LeaveOutSheetsNotHeld()
{
    XLSWorkbook::TSheets *sheets = FWorkbook->Sheets();
    const QStringList lines =
        S->NotHeld.Lines([sheets](int i) {
            return i < sheets->Count() ? XLSBase::TextInMessage(sheets->GetSheet(i)->Name()) : QString();
        });
    if (!lines.isEmpty())
        S->NotHeldNotice = QStringLiteral("%1 holds what this library does not keep; a save leaves it out:\n")
                               .arg(FSourceName.isEmpty() ? QStringLiteral("The workbook")
                                                          : QStringLiteral("\"%1\"").arg(FSourceName)) +
                           lines.join(u'\n');
    // Formulas are text by now: one naming a sheet left out names a
    // deleted sheet.
    for (int i = sheets->Count() - 1; i >= 0; --i)
        if (S->NotHeld.LeftOut(i))
            sheets->Delete(i);
}

namespace {

// What leaving a name out costs, for the warning.
QString NameLeftOut() { return QStringLiteral("formulas using it keep their values alone"); }

}  // namespace

void TXLSReader::ReadName()
{
    // A name whose record cannot be read (a kind of name the workbook does
    // not keep, or text and formula past the record's end) stays in the
    // table without text, so that the names after it keep their numbers.
    XLSLinkTable::TXLSLinkTable *links = FWorkbook->LinkTable();
    const qint64 index = links->AddName(S->Record->Data().Data());
    if (links->LocalDocument()->GetName(index)->Name().isEmpty())
        SkipRecord(QStringLiteral("the name could not be read (damaged, or of a kind this library does "
                                  "not keep); ") +
                   NameLeftOut());
}

void TXLSReader::ReadExternName()
{
    // A name of an add-in or another workbook that no formula could name
    // (a character no name holds: damaged) would make every save fail: the
    // formulas calling it keep their values, as for a name left out.
    XLSLinkTable::TXLSLinkTable *links = FWorkbook->LinkTable();
    links->AddExternname(S->Record->Data().Data());
    XLSLinkTable::TXLSLinkDocument *document = links->GetDocument(links->DocumentsCount() - 1);
    XLSLinkTable::TXLSLinkName *name = document->GetName(document->NamesCount() - 1);
    if (const QString why = XLSLinkTable::WhyNotDefinedName(name->Name()); !why.isEmpty()) {
        SkipRecord(QStringLiteral("the name \"%1\" cannot be named in a formula (%2); formulas calling it keep "
                                  "their values alone")
                       .arg(XLSBase::TextInMessage(name->Name()), why));
        name->SetName(QString());
    }
}

void TXLSReader::ApplyDefinedNames()
{
    XLSLinkTable::TXLSLinkDocument *local = FWorkbook->LinkTable()->LocalDocument();
    XLSWorkbook::TSheets *sheets = FWorkbook->Sheets();
    for (qint64 i = 0; i < local->NamesCount(); ++i) {
        XLSLinkTable::TXLSLinkName *name = local->GetName(i);
        // A function's name stays in the link table alone, for the
        // formulas that call it.
        if (name->IsFunction())
            continue;
        const bool userName = name->BuiltInName() == XLSLinkTable::binNoName && !name->Name().isEmpty();
        // The sheet whose own name it is, or -1 for the workbook's.
        const int scope = name->Scope() < sheets->Count() ? name->Scope() : -1;
        // A name the workbook cannot hold is left out, and without its
        // text formulas using it cannot name it: they keep their values.
        const auto leaveOut = [&](const QString &why) {
            S->Skipped << QStringLiteral("NAME %1: %2; %3").arg(XLSBase::TextInMessage(name->Name()), why, NameLeftOut());
            name->SetName(QString());
        };
        if (userName && FWorkbook->HasDefinedName(name->Name(), scope)) {
            // A name held twice in one scope: the workbook holds it once.
            const QString shown = XLSBase::TextInMessage(name->Name());
            S->Skipped << (scope < 0 ? QStringLiteral("NAME %1: the workbook has this name already").arg(shown)
                                     : QStringLiteral("NAME %1: the sheet \"%2\" has this name already")
                                           .arg(shown, XLSBase::TextInMessage(sheets->GetSheet(scope)->Name())));
            continue;
        }
        // A name the workbook cannot hold (one that reads as a cell) would
        // make every save fail.
        if (const QString why = XLSLinkTable::WhyNotDefinedName(name->Name()); userName && !why.isEmpty()) {
            leaveOut(why);
            continue;
        }
        // A name that is more than areas of one sheet, or a sheet's own
        // name over another sheet's cells, is kept as its formula.
        if (userName && (!name->AreaOnly() || (scope >= 0 && scope != name->SheetIndex()))) {
            if (!AddFormulaName(*name, scope))
                leaveOut(QStringLiteral("its formula could not be read"));
            continue;
        }
        // The built-in names the sheets keep need cells of a sheet; one
        // that is a lone error constant (gnumeric's #REF! for none) holds
        // nothing to keep.
        const bool kept = name->BuiltInName() == XLSLinkTable::binPrintArea ||
                          name->BuiltInName() == XLSLinkTable::binPrintTitles ||
                          name->BuiltInName() == XLSLinkTable::binFilterDatabase;
        const bool nothing = name->Formula().size() == 2 && quint8(name->Formula()[0]) == 0x1C;
        if (kept && !nothing && (name->SheetIndex() >= sheets->Count() || name->Area().RectsCount() == 0))
            S->Skipped << QStringLiteral("NAME %1 of %2: its formula names no cells of a sheet")
                              .arg(XLSBase::TextInMessage(name->Name()), scope < 0 ? QStringLiteral("the workbook")
                                                                 : QStringLiteral("the sheet \"%1\"")
                                                                       .arg(XLSBase::TextInMessage(sheets->GetSheet(scope)->Name())));
        if (name->SheetIndex() >= sheets->Count())
            continue;
        TSheet *sheet = sheets->GetSheet(name->SheetIndex());
        const XLSRects::TRangeRects &area = name->Area();
        switch (name->BuiltInName()) {
        case XLSLinkTable::binPrintArea:
            sheet->PageSetup()->PrintArea().AddRangeRects(area);
            break;
        case XLSLinkTable::binPrintTitles:
            for (qint64 k = 0; k < area.RectsCount(); ++k) {
                const XLSRects::TRangeRect r = area.GetRect(k);
                // Whole rows or whole columns, in either order.
                if (r.ColumnFrom == 0 && r.ColumnTo == XLSBase::MaxColumn)
                    sheet->PageSetup()->PrintTitleRows(r.RowFrom, r.RowTo);
                else
                    sheet->PageSetup()->PrintTitleColumns(r.ColumnFrom, r.ColumnTo);
            }
            break;
        case XLSLinkTable::binFilterDatabase:
            sheet->AutoFilter.Area.AddRangeRects(area);
            break;
        case XLSLinkTable::binNoName: {
            if (!userName)
                break;
            XLSWorkbook::TRange *range = sheet->Ranges()->Add();
            range->AddRangeRects(area);
            range->SetLocal(scope >= 0);
            range->SetName(name->Name());
            break;
        }
        default:
            break;
        }
    }
    // An autofilter is written with the area its name gives it: without
    // one, its records are left out.
    for (int i = 0; i < sheets->Count(); ++i) {
        XLSWorkbook::TSheetAutoFilter &filter = sheets->GetSheet(i)->AutoFilter;
        if (filter.Area.RectsCount() == 0 && !filter.Records.empty()) {
            S->Skipped << QStringLiteral("the autofilter of the sheet \"%1\": it has no _FilterDatabase name "
                                         "to give its cells")
                              .arg(XLSBase::TextInMessage(sheets->GetSheet(i)->Name()));
            filter.Records.clear();
        }
    }
}

bool TXLSReader::AddFormulaName(const XLSLinkTable::TXLSLinkName &name, int scope)
{
    // A name whose formula is more than areas of a sheet (a constant, a
    // calculation, cells of a deleted sheet): its text, for formulas that
    // use it and the next save. A name without a formula defines nothing.
    if (!FOptions.ReadFormulas || name.Formula().isEmpty())
        return true;
    XLSFormulaDecoder::TPtgParser &parser = PtgParser();
    try {
        if (parser.Parse(scope, 0, 0, 0, name.Formula(), name.FormulaExtra()) != 0)
            return false;
    } catch (const EXLSError &) {
        return false;
    }
    FWorkbook->FormulaNames().push_back({name.Name(), parser.Expression(), scope});
    return true;
}

void TXLSReader::DecodeFormulas()
{
    XLSFormulaDecoder::TPtgParser &parser = PtgParser();
    XLSWorkbook::TSheets *sheets = FWorkbook->Sheets();
    // In order of sheets, rows and columns, each place once.
    std::vector<quint64> &places = S->FormulaCells;
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (const quint64 place : places) {
        const int s = int(place >> 24);
        TCell *cell = sheets->GetSheet(s)->Cells()->FindCell(int(place >> 8) & 0xFFFF, int(place & 0xFF));
        const QString placeholder = cell ? cell->Formula() : QString();
        if (placeholder.isEmpty())
            continue;
        bool known = false;
        const qulonglong at = placeholder.toULongLong(&known);
        QString text;
        try {
            if (known && at < S->Formulas.size()) {
                const QByteArray &entry = S->Formulas[at];
                LeBytes::TLeReader e(entry);
                const quint16 options = e.U16();
                const quint16 size = entry.size() >= 4 ? e.U16() : 0;
                known = parser.Parse(s, cell->Row(), cell->Col(), options, entry.mid(4, size),
                                     entry.mid(4 + size)) == 0;
                text = parser.Expression();
                if (const XLSFormulaDecoder::TXLSSharedFormula *a = parser.ArrayFormula(); a && known) {
                    text = QStringLiteral("{=") + text + u'}';
                    XLSRects::TRangeRect area;
                    area.RowFrom = a->rwFirst;
                    area.RowTo = a->rwLast;
                    area.ColumnFrom = a->colFirst;
                    area.ColumnTo = a->colLast;
                    cell->SetArrayFormulaArea(area);
                }
            } else {
                known = false;
            }
        } catch (const EXLSError &) {
            if (FOptions.RaiseErrorOnReadUnknownFormula)
                throw;
            known = false;
        }
        if (!known && FOptions.RaiseErrorOnReadUnknownFormula)
            throw EXLSError(XLSBase::EXLS_UNKNOWNFORMULA);
        cell->SetFormula(known ? text : QString());
        // A formula read as no text is kept as its tokens where another
        // save can write them as they stand; otherwise the cell keeps its
        // value alone.
        if (!known && at < S->Formulas.size()) {
            const QByteArray &entry = S->Formulas[at];
            const qint64 size = entry.size() >= 4 ? LeBytes::TLeReader(entry).U16At(2) : -1;
            if (size > 0 && 4 + size <= entry.size() && XLSFormulaDecoder::TokensStandAlone(entry.mid(4, size)))
                cell->SetFormulaTokens(entry.mid(2));
        }
    }
}

namespace {

// The sizes in pixels of a sheet's rows or columns as shown, kept for the
// ones that differ from the default size only, with their differences
// summed in order, so that a span of any length is measured in one step.
// Past the sheet's last row or column, where a note box may run, every one
// counts at the default size.
class TSpanSizes {
public:
    TSpanSizes(const XLSWorkbook::TCustomRowCols &items, int defaultSize,
               const std::function<int(int)> &sizeOf)
        : FDefault(defaultSize)
    {
        for (qint64 i = 0; i < items.Count(); ++i) {
            const int index = items.Item(i)->Index();
            if (const int size = sizeOf(index); size != defaultSize)
                FOthers.push_back({index, size, 0});
        }
        std::sort(FOthers.begin(), FOthers.end(),
                  [](const TOther &a, const TOther &b) { return a.Index < b.Index; });
        qint64 before = 0;
        for (TOther &o : FOthers) {
            o.DifferenceBefore = before;
            before += o.Size - FDefault;
        }
        FDifference = before;
    }

    int Size(int index) const
    {
        const auto at = find(index);
        return at != FOthers.end() && at->Index == index ? at->Size : FDefault;
    }

    // The sizes of from..to-1 summed.
    qint64 Span(int from, int to) const
    {
        return qint64(to - from) * FDefault + differenceBefore(to) - differenceBefore(from);
    }

private:
    struct TOther {
        int Index;
        int Size;
        qint64 DifferenceBefore;  // of the ones before it
    };

    std::vector<TOther>::const_iterator find(int index) const
    {
        return std::lower_bound(FOthers.begin(), FOthers.end(), index,
                                [](const TOther &o, int i) { return o.Index < i; });
    }
    qint64 differenceBefore(int index) const
    {
        const auto at = find(index);
        return at == FOthers.end() ? FDifference : at->DifferenceBefore;
    }

    int FDefault;
    std::vector<TOther> FOthers;
    qint64 FDifference = 0;
};

}  // namespace

void TXLSReader::BuildDrawings()
{
    XLSMsoDraw::TMSOData &mso = *S->MSOData;
    mso.DeleteUnconfirmedShapes();
    XLSWorkbook::TSheets *sheets = FWorkbook->Sheets();
    // The rows and columns of the sheet measured last: the shapes come
    // sheet by sheet.
    int measured = -1;
    std::optional<TSpanSizes> rows, columns;
    for (int i = 0; i < mso.ShapesCount(); ++i) {
        const XLSMsoDraw::TMSOShape *shape = mso.GetShape(i);
        if (shape->SheetIndex < 0 || shape->SheetIndex >= sheets->Count())
            continue;
        TSheet *sheet = sheets->GetSheet(shape->SheetIndex);
        const auto *note = dynamic_cast<const XLSMsoDraw::TMSOShapeComment *>(shape);
        XLSMsoDraw::TMSOClientAnchor a = shape->Anchor;
        // A note's box drawn from the row or column before its cell starts
        // at row or column -1 (0xFFFF) for a note in the first row or
        // column: the box then starts at the sheet's edge. Beside a cell
        // of the last rows or columns it runs past the sheet (from or to
        // column 256, or from row 65534 to a row 65536 on, which the
        // anchor's 16 bits wrap to row 2): an end before a start in the
        // last rows, within a note box's reach, lies past the sheet, where
        // rows and columns count at the default size for the box's size.
        // Any other end before its start is damage, which costs the note
        // its box's size only: the note belongs to the cell its NOTE
        // record names either way. A picture that does not fit the sheet
        // is left out.
        if (note) {
            if (a.RowFrom == 0xFFFF && a.RowTo < a.RowFrom)
                a.RowFrom = a.RowFromAddition = 0;
            if (a.ColumnFrom == 0xFFFF && a.ColumnTo < a.ColumnFrom)
                a.ColumnFrom = a.ColumnFromAddition = 0;
            constexpr int NoteBoxReach = 256;  // rows or columns
            if (a.RowTo < a.RowFrom && a.RowTo + 0x10000 - a.RowFrom <= NoteBoxReach)
                a.RowTo += 0x10000;
            if (a.ColumnTo < a.ColumnFrom && a.ColumnTo + 0x10000 - a.ColumnFrom <= NoteBoxReach)
                a.ColumnTo += 0x10000;
            // A note box no NOTE record names holds no note (a NOTE that
            // named no box was told of).
            if (note->LinkedToRow < 0)
                continue;
            if (!XLSBase::IsValidRow(note->LinkedToRow) ||
                !XLSBase::IsValidColumn(note->LinkedToColumn)) {
                S->Skipped << QStringLiteral(
                                  "the note on %1 of sheet \"%2\": its cell lies outside the sheet")
                                  .arg(XLSMsoDraw::NoteCellName(note->LinkedToRow,
                                                                note->LinkedToColumn),
                                       XLSBase::TextInMessage(sheet->Name()));
                continue;
            }
        }
        const int lastColumn = note ? 0x1FFFF : XLSBase::MaxColumn;
        const int lastRow = note ? 0x1FFFF : XLSBase::MaxRow;
        const bool fits = a.ColumnFrom >= 0 && a.ColumnFrom <= a.ColumnTo &&
                          a.ColumnTo <= lastColumn && a.RowFrom >= 0 && a.RowFrom <= a.RowTo &&
                          a.RowTo <= lastRow;
        if (!fits && !note)
            continue;
        // Measured from the rows and columns stored, without making any.
        if (shape->SheetIndex != measured) {
            measured = shape->SheetIndex;
            rows.emplace(*sheet->Rows(), XLSFormat::DefaultRowHeightPx,
                         [sheet](int r) { return sheet->Rows()->VisibleHeightPx(r); });
            columns.emplace(*sheet->Columns(), XLSFormat::DefaultColumnWidthPx,
                            [sheet](int c) { return sheet->Columns()->VisibleWidthPx(c); });
        }
        int left = 0, top = 0;
        int width = XLSCellComment::DefaultCommentWidthPx,
            height = XLSCellComment::DefaultCommentHeightPx;
        if (fits) {
            left =
                XLSMsoDraw::ColumnOffsetToPixels(a.ColumnFromAddition, columns->Size(a.ColumnFrom));
            top = XLSMsoDraw::RowOffsetToPixels(a.RowFromAddition, rows->Size(a.RowFrom));
            width = std::max<int>(
                1, XLSMsoDraw::ColumnOffsetToPixels(a.ColumnToAddition, columns->Size(a.ColumnTo)) -
                       left + int(columns->Span(a.ColumnFrom, a.ColumnTo)));
            height = std::max<int>(
                1, XLSMsoDraw::RowOffsetToPixels(a.RowToAddition, rows->Size(a.RowTo)) - top +
                       int(rows->Span(a.RowFrom, a.RowTo)));
        } else {
            S->Skipped
                << QStringLiteral(
                       "the box of the note on %1 of sheet \"%2\": it ends before it starts, "
                       "so the note has a box of the default size")
                       .arg(XLSMsoDraw::NoteCellName(note->LinkedToRow, note->LinkedToColumn),
                            XLSBase::TextInMessage(sheet->Name()));
        }

        if (const auto *image = dynamic_cast<const XLSMsoDraw::TMSOShapeImage *>(shape)) {
            if (image->BLIPID < 1 || image->BLIPID > mso.BLIPCount())
                continue;
            const XLSMsoDraw::TMSOBLIP *blip = mso.GetBLIP(image->BLIPID - 1);
            sheet->Images()->AddStretchFromStreamPx(blip->ImageData(), 0, blip->ImageData().Size(),
                                                    a.ColumnFrom, a.RowFrom, left, top, width, height);
            S->NotHeld.AddPictureKept(shape->SheetIndex);
        } else if (note) {
            const XLSCellComment::TCellCommentRef comment =
                sheet->CellComments()->GetComment(note->LinkedToRow, note->LinkedToColumn);
            comment->SetText(XLSBase::WithoutLoneSurrogates(note->Text));
            comment->SetAuthor(XLSBase::WithoutLoneSurrogates(note->Author));
            comment->SetWidthPx(quint16(std::min(width, 0xFFFF)));
            comment->SetHeightPx(quint16(std::min(height, 0xFFFF)));
            comment->SetShown(note->Shown);
            // Text-object runs: start character, file font, 4 bytes unused.
            LeBytes::TLeReader runs(note->RichFormat);
            QList<XLSRichString::TFileRun> fileRuns;
            for (qint64 at = 0; at + 8 <= runs.Size(); at += 8)
                fileRuns.append({runs.U16At(at), XLSFont::FileFontToFontIndex(runs.U16At(at + 2))});
            comment->SetRichFormat(XLSRichString::FileRunsToRichFormat(
                fileRuns, note->Text.size(), *FWorkbook->FontTable(), FWorkbook->Settings()));
        }
    }
}

}  // namespace XLSReader
