#pragma once
// Turns the workbook of a file front into a BIFF8 file: a compound file with
// one stream "Workbook" holding the globals substream and one worksheet
// substream per sheet, optionally encrypted with the format's RC4 scheme.
//
// A file is written through a temporary file renamed over the target, so a
// failed save leaves an existing file as it was. The records of a large
// plain workbook go to it as they are made (only the globals and a few
// megabytes are held); an encrypted one, or one saved to a stream, is built
// whole in memory first. Both give the same bytes.

#include "XLSBase.h"
#include "XLSProtect.h"
#include "XLSWorkbook.h"

#include "LeBytes.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QIODevice;

namespace XLSFile {
class TXLSFile;
}
namespace XLSFormula {
class TXLSFormulaParser;
}
namespace XLSLinkTable {
class TXLSLinkTable;
}
namespace XLSMsoDraw {
class TMSOData;
}

namespace XLSWriter {

// Record bodies built in one byte buffer, little-endian.
class TRecordBuffer {
public:
    // The bytes written and still held (the buffer is cut to them).
    QByteArray &Data();
    // All bytes written, those sent to the sink included.
    qint64 Size() const { return FSent + FSize; }
    void Reserve(qint64 size);

    // Bytes held past SpillSize may go out to device, from offset at on,
    // at the writer's call of Spill (between records); a patch of bytes
    // already sent waits for FinishSink. name is the file's, for errors.
    static constexpr qint64 SpillSize = 1 << 20;
    void SetSink(QIODevice *device, qint64 at, const QString &name);
    bool HasSink() const { return FSink != nullptr; }
    // Throws the file's error (CFile::ECFileError) when the device refuses
    // the bytes: the rest of the save is not piled up in memory.
    void Spill();
    // Whether any bytes went out to the sink.
    bool Spilled() const { return FSent > 0; }
    // Sends the rest, applies the waiting patches and leaves the device at
    // the end of the bytes; false when the device refused a write or seek.
    bool FinishSink();

    void Byte(quint8 v);
    void Word(quint16 v);
    void DWord(quint32 v);
    void Double(double v);
    void Bytes(QByteArrayView b);
    // Text as UTF-16LE code units, without a count.
    void Utf16(QStringView text);
    // A whole record: number, body size, body.
    void Record(quint16 number, QByteArrayView body);
    // A record whose body follows: returns the offset of its size field,
    // which EndRecord fills in.
    qint64 BeginRecord(quint16 number);
    void EndRecord(qint64 sizeAt);
    void PatchDWord(qint64 at, quint32 v);
    // A writer at the end of the written bytes; the count bytes it is to
    // write count as written.
    LeBytes::TLeWriter Append(qint64 count);

private:

    bool Send();

    // Grown ahead of the bytes written, which end at FSize.
    QByteArray FData;
    qint64 FSize = 0;
    QIODevice *FSink = nullptr;
    QString FSinkName;
    qint64 FSinkAt = 0;
    qint64 FSent = 0;
    bool FSinkFailed = false;
    std::vector<std::pair<qint64, quint32>> FPatches;
};

class TXLSWriter {
public:
    // Prepares the workbook's link table: sheet names, defined names of named
    // ranges, print areas and print titles, and everything the formulas and
    // validations refer to. A formula or validation that does not compile
    // raises here.
    explicit TXLSWriter(XLSFile::TXLSFile *AXLSFile);
    // Clears the workbook's link table again.
    ~TXLSWriter();
    TXLSWriter(const TXLSWriter &) = delete;
    TXLSWriter &operator=(const TXLSWriter &) = delete;

    // A protected workbook is encrypted with the format's default password.
    void SaveAs(const QString &AFileName);
    // An empty password writes the file plain.
    void SaveAsProtected(const QString &AFileName, const QString &APassword);
    // Never switches to the default password.
    void SaveToStream(QIODevice *AStream);
    void SaveToStreamProtected(QIODevice *AStream, const QString &APassword);

    XLSBase::TProgressEvent OnProgress;

private:
    void PrepareLinkTable();
    void ResetLinkTable() noexcept;
    QByteArray BuildWorkbookStream(const QString &APassword);
    // The records of the workbook stream into out.
    void WriteWorkbookStream(TRecordBuffer &out, const QString &APassword);
    // The whole plain file to a device that can seek (the file name), its
    // large workbook stream sent out as it is written; false when the
    // device failed at the end, the file's error when it failed before.
    bool WriteFileStreamed(QIODevice &device, const QString &name);
    // The compound file around a workbook stream, written to device.
    static bool WriteFile(const QByteArray &stream, QIODevice &device);
    void Progress(double rate);
    // Numbers the formats cells, rows and columns use, and their fonts, in
    // the order they are written; other formats and fonts are left out.
    void PlanFormats();
    // The file's number of a table format, and of a table font (numbered
    // on first use: fonts of rich text runs join while those are built).
    quint16 FileXF(int tableIndex) const;
    quint16 FileFont(qint64 tableIndex);
    void BuildSST();
    void BuildMSOData();
    void WriteGlobals(TRecordBuffer &out, const QString &APassword);
    void WriteSheet(TRecordBuffer &out, int index);
    void WritePageSetup(TRecordBuffer &out, const XLSWorkbook::TSheet &sheet);
    void WriteSheetProtection(TRecordBuffer &out, const XLSWorkbook::TSheet &sheet);
    void WriteColumnsAndRows(TRecordBuffer &out, const XLSWorkbook::TSheet &sheet);
    void WriteWindow(TRecordBuffer &out, const XLSWorkbook::TSheet &sheet, int index);
    // The HLINK records of a sheet: one per link over an area, then one per
    // rectangle of cells holding the same link of their own.
    void WriteHyperlinks(TRecordBuffer &out, const XLSWorkbook::TSheet &sheet);
    void WriteCell(TRecordBuffer &out, const XLSWorkbook::TCell &cell, quint32 sstIndex);
    void WriteStoredValue(TRecordBuffer &out, const XLSWorkbook::TCells::TStoredValue &value);
    // The SST entry of a text cell the slot does not describe alone.
    quint32 SSTIndexOf(const XLSWorkbook::TCell &cell, QHash<QByteArray, quint32> &known);
    quint32 SSTIndexOfText(quint32 text);
    // A formula cell's records; a refusal names the cell (and its formula).
    void WriteFormulaCell(TRecordBuffer &out, const XLSWorkbook::TCell &cell, quint16 xf);
    void WriteFormulaRecords(TRecordBuffer &out, const XLSWorkbook::TCell &cell, quint16 xf);
    [[noreturn]] static void RethrowForCell(const XLSBase::EXLSError &e, const XLSWorkbook::TSheet &sheet,
                                            const XLSWorkbook::TCell &cell);
    void WriteSST(TRecordBuffer &out);
    QByteArray Encrypt(const QByteArray &plain) const;

    XLSFile::TXLSFile *FXLSFile;
    XLSWorkbook::TWorkbook *FWorkbook;
    XLSLinkTable::TXLSLinkTable *FLinkTable;
    // The other workbooks of the table as read, given back when the save
    // ends.
    std::vector<XLSLinkTable::TXLSReadDocument> FReadDocuments;
    std::unique_ptr<XLSFormula::TXLSFormulaParser> FFormulaParser;
    std::unique_ptr<XLSMsoDraw::TMSOData> FMSOData;
    // The shared strings in index order: a plain cell text by its index in
    // the workbook's cell texts, or, with OtherEntry set, an entry of
    // FSSTOther (rich text, 8-bit text, a text not in the table).
    static constexpr quint32 OtherEntry = 0x80000000u;
    std::vector<quint32> FSST;
    std::vector<QByteArray> FSSTOther;
    // One more than the SST index of each cell text, 0 for none.
    std::vector<quint32> FTextSST;
    // Per sheet, the SST index of every text cell (no formula) whose slot
    // does not tell all, in the order of the stored cells.
    std::vector<std::vector<quint32>> FSSTIndex;
    std::vector<qint64> FSheetsOffsets;
    XLSProtect::TMD5Digest FBIFF8EncryptionDigest;
    int FDefaultXFCount = 0;
    // The file number of each table format (-1: not written), and the
    // table fonts written in file order with the place of each.
    std::vector<int> FFileXF;
    std::vector<qint64> FFontsWritten;
    QHash<qint64, int> FFontPlace;
    double FProgressRate = 0;
    double FProgressForOneCell = 0;
    // Per sheet, the array formulas by their top-left cell (row << 8 |
    // column): the area each spans. A cell of an array formula whose area
    // is not among them is written as an array formula of its own.
    std::vector<QHash<quint32, XLSRects::TRangeRect>> FArrayAreas;
    // Per sheet, the tokens and extra data of each formula (not an array
    // formula) as the compile that fills the link table made them, by
    // cell (row << 8 | column): the link table only grows after it, so
    // they are what writing the cell would compile again. Taken when the
    // cell is written.
    std::vector<QHash<quint32, std::pair<QByteArray, QByteArray>>> FCompiled;
    int FSheetWritten = 0;
};

// The format's serial day number of a date, the fraction of the day kept:
// in the 1900 date system (with its phantom 29 February 1900) or, with
// date1904, in the 1904 one (days since 1904-01-01).
double DateToSerial(const QVariant &value, bool date1904 = false);

}  // namespace XLSWriter
