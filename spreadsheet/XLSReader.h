#pragma once
// Fills the workbook of a file front from a BIFF8 file: opens the compound
// file, reads the stream "Workbook" record by record (decrypting it when it
// is protected with the format's RC4 scheme), hands every record to its
// handler and, after the last record, turns the collected names, formulas
// and drawings into model objects.
//
// Every field is read through checked reads: a record shorter than its
// fields, a count or index past the data, a record cut by the end of the
// stream or more substreams than sheets raise EXLSError naming the record.
// A record that describes something beside the cells (a data validation,
// a hyperlink) and cannot be understood is left out instead. In a sheet,
// such a failure, or a header that cannot be a record (a length before it
// lied), costs only what the damage hides: the reading picks up where the
// records run in step again. After a read that left anything out,
// OnMessage is told what, once. A chart or module sheet is read over and
// left out of the workbook; what a save will not keep is told once too.

#include "XLSBase.h"
#include "XLSProtect.h"
#include "XLSRichString.h"
#include "qvmessageevent.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace BiffStream {
class TBIFFStream;
class TBIFFRecord;
}
namespace CFile {
class TCFile;
}
namespace XLSFile {
class TXLSFile;
}
namespace XLSFormulaDecoder {
class TPtgParser;
}
namespace XLSLinkTable {
class TXLSLinkName;
}
namespace XLSMsoDraw {
class TMSOData;
}
namespace XLSRecordSteps {
class TRecordSteps;
}
namespace XLSWorkbook {
class TWorkbook;
class TSheet;
class TCell;
}

namespace XLSReader {

// The number of an RK value: a signed 30-bit integer or the high 32 bits of
// a double, divided by 100 when bit 0 is set.
double DecodeRK(quint32 rk);

class TXLSReader {
public:
    explicit TXLSReader(XLSFile::TXLSFile *AXLSFile);
    ~TXLSReader();
    TXLSReader(const TXLSReader &) = delete;
    TXLSReader &operator=(const TXLSReader &) = delete;

    // Clears the workbook and reads the file into it. A failure raises
    // EXLSError and leaves the workbook without sheets.
    void ReadFromFile(const QString &AFileName, const QString &APassword,
                      const XLSBase::TReaderOptions &AOptions);
    // The same from a stream (read from its start); nothing at all without
    // a stream.
    void ReadFromStream(QIODevice *AStream, const QString &APassword,
                        const XLSBase::TReaderOptions &AOptions);

    // 8 for a compound file holding a stream "Workbook", else 0.
    static int GetFileVersion(const QString &AFileName);
    // 0 for a plain file or one encrypted with the format's default
    // password, 10 when another password is needed, -1 for an encryption
    // this library cannot read. Raises for a file that does not open or has
    // no stream "Workbook".
    static int GetFileProtectionMethod(const QString &AFileName);

    XLSBase::TProgressEvent OnProgress;
    // The warning about records left out (caption "Reading workbook",
    // MB_OK | MB_ICONEXCLAMATION), then the notice of what the workbook
    // holds that the library does not keep (the same caption,
    // MB_OK | MB_ICONINFORMATION); unassigned, nothing is told.
    Mykpsmall::TMessageEvent OnMessage;

private:
    struct TState;

    void Read(CFile::TCFile &file);
    // Reads the container openContainer gives, clearing the password and,
    // on failure, the workbook whatever happens.
    void ReadGuarded(const QString &APassword, const XLSBase::TReaderOptions &AOptions,
                     const std::function<CFile::TCFile()> &openContainer);
    void ReadStream();
    // After a failure inside the sheets, the reading goes on: after the
    // record when the records run in step from its end, else where they
    // first run in step again in its sheet, else at the next sheet's
    // substream, and in the last sheet the rest of it is left out. What is
    // left out is noted for the warning. False when the failure is no
    // damage (a wrong password, an error the options ask for), lies in the
    // globals, or the stream is cut short.
    bool ResumeAfterDamage(const XLSBase::EXLSError &failure);
    // Reads on from offset, with no record in hand.
    void ResumeAt(qint64 offset);
    // Where the records of the sheet substream being read run in step.
    const XLSRecordSteps::TRecordSteps &SheetSteps();
    // Whether the sheet substream being read holds only zero bytes from
    // offset on.
    bool OnlyZerosInSheetFrom(qint64 offset);
    // At a sheet's BOF: its substream, up to the next sheet's, when the BOF
    // is the one found for the sheet.
    void MarkSheetSubstream();
    // Once the globals are read: matches each sheet to the BOF its
    // substream begins with (XLSRecordSteps::FindSheetStarts), notes each
    // found away from its BOUNDSHEET offset for the warning, naming what is
    // stored before it, and refuses the workbook when a sheet has none.
    void FindSheets();
    // At the EOF that would end the sheet: when the sheet's records go on
    // after it in step, it is some record's bytes and the reading picks up
    // there (true).
    bool ResumeBeforeEOF();
    // Moves the reading to the substream found for sheet index, before or
    // after the reading, when no sheet has begun there (each substream is
    // read once, so the reading ends); false otherwise.
    bool GoToSheet(int index);
    bool FetchRecord();
    bool PeekContinue();
    void DispatchRecord();
    void Handle(int num);
    void Finish();

    // Record handlers.
    void ReadBOF();
    void ReadEOF();
    void ReadBoundSheet();
    void ReadFilePass();
    void ReadFont();
    void ReadFormat();
    void ReadXF();
    void ReadPalette();
    void ReadSST();
    // Hands drawing data to the drawing layer.
    void FeedDrawing(const std::function<void()> &feed);
    void ReadDrawingGroup();
    void ReadObj();
    void ReadTxo();
    void ReadNumber();
    void ReadRK();
    void ReadMulRK();
    void ReadLabel();
    void ReadRString();
    // Gives a text cell the formatting runs a file holds for its text.
    void SetFileRuns(XLSWorkbook::TCell &cell, QList<XLSRichString::TFileRun> runs, qint64 textLength);
    void ReadLabelSST();
    void ReadBoolErr();
    void ReadBlank();
    void ReadMulBlank();
    void ReadFormula();
    void ReadString();
    void ReadName();
    void ReadExternName();
    void ReadRow();
    void ReadColInfo();
    void ReadMergedCells();
    void ReadHyperlink();
    // A link's tooltip, after the link's own record.
    void ReadHyperlinkTooltip();
    // A cell's own link read before a link over an area holding the cell
    // gives way to it, as the later record holds.
    void ResolveCellLinks();
    void ReadValidation();
    void ReadHeaderFooter(bool header);
    void ReadSetup();
    void ReadWindow2();
    void ReadPane();

    // Whether the number format of XF x shows a date or time (x valid).
    bool IsDateXF(int x);
    // A number read under XF x: a date when the format shows one and the
    // number is a calendar day of the format, else the number.
    QVariant CellNumber(double serial, int x);
    // A read value stored at row, col with XF x (ignored when not in the
    // table), without a cell object.
    void PutCell(quint16 row, quint16 col, const QVariant &value, int x);
    // The same for a number read under XF x, a date when CellNumber makes
    // it one.
    void PutNumber(quint16 row, quint16 col, double serial, int x);
    void ApplyCellXF(XLSWorkbook::TCell &cell, int x);
    void ApplyDefinedNames();
    void DecodeFormulas();
    // Keeps a name as its formula's text, belonging to sheet scope (-1:
    // the workbook); false when the formula cannot be read.
    bool AddFormulaName(const XLSLinkTable::TXLSLinkName &name, int scope);
    void BuildDrawings();
    // Makes the notice of what the workbook holds that the library does
    // not keep, then deletes the sheets it leaves out.
    void LeaveOutSheetsNotHeld();

    XLSWorkbook::TSheet &Sheet();
    XLSFormulaDecoder::TPtgParser &PtgParser();
    // An error about the current record.
    [[noreturn]] void Fail(const QString &what) const;
    // The stream offset of the current record's header.
    qint64 RecordOffset() const;
    // Leaves the current record out, noting why for the warning.
    void SkipRecord(const QString &why);
    void WarnSkipped();

    XLSFile::TXLSFile *FXLSFile;
    XLSWorkbook::TWorkbook *FWorkbook;
    XLSBase::TReaderOptions FOptions;
    QString FPassword;
    QString FSourceName;  // the file, or empty for a stream
    std::unique_ptr<TState> S;
};

}  // namespace XLSReader
