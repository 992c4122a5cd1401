#pragma once
// The object through which a program uses the workbook library: it owns one
// workbook, holds the reading options, sets the workbook's text settings
// (code page and list separator), and saves the workbook as a BIFF8 file
// and opens one.

#include "XLSBase.h"
#include "qvmessageevent.h"

#include <QString>

#include <memory>

class QIODevice;

namespace XLSWorkbook {
class TWorkbook;
}

namespace XLSFile {

class TXLSFile {
public:
    // A workbook of one sheet named "Sheet1".
    TXLSFile();
    ~TXLSFile();
    TXLSFile(const TXLSFile &) = delete;
    TXLSFile &operator=(const TXLSFile &) = delete;

    XLSWorkbook::TWorkbook *Workbook() const { return FWorkbook.get(); }
    bool DataFromFile() const { return FDataFromFile; }

    XLSBase::TProgressEvent OnProgress;
    // Told once after an open that left records out (which, and why); the
    // workbook holds the rest. Told once, after that, what the workbook
    // holds that this library does not keep and a save leaves out (charts,
    // shapes, conditional formats, chart sheets; a line per sheet).
    // Unassigned, nothing is told.
    Mykpsmall::TMessageEvent OnMessage;

    bool ReadEmptyCells() const { return FReaderOptions.ReadEmptyCells; }
    void SetReadEmptyCells(bool v) { FReaderOptions.ReadEmptyCells = v; }
    bool ReadRowFormats() const { return FReaderOptions.ReadRowFormats; }
    void SetReadRowFormats(bool v) { FReaderOptions.ReadRowFormats = v; }
    bool ReadColumnFormats() const { return FReaderOptions.ReadColumnFormats; }
    void SetReadColumnFormats(bool v) { FReaderOptions.ReadColumnFormats = v; }
    bool ReadFormulas() const { return FReaderOptions.ReadFormulas; }
    void SetReadFormulas(bool v) { FReaderOptions.ReadFormulas = v; }
    bool RaiseErrorOnReadUnknownFormula() const { return FReaderOptions.RaiseErrorOnReadUnknownFormula; }
    void SetRaiseErrorOnReadUnknownFormula(bool v) { FReaderOptions.RaiseErrorOnReadUnknownFormula = v; }
    bool ReadDrawings() const { return FReaderOptions.ReadDrawings; }
    void SetReadDrawings(bool v) { FReaderOptions.ReadDrawings = v; }
    const XLSBase::TReaderOptions &ReaderOptions() const { return FReaderOptions; }

    // The code page of every conversion between the workbook's byte text
    // and wide text; this workbook's own, other workbooks keep theirs. A new
    // file front starts with the system's ANSI code page.
    int CodePage() const;
    void SetCodePage(int value);
    // The separator of the workbook's range lists; its own, like the code
    // page.
    QChar ListSeparator() const;
    void SetListSeparator(QChar value);

    // Saves through a temporary file renamed over the target; a failure
    // leaves an existing file as it was. A protected workbook is encrypted
    // with the format's default password.
    void SaveAs(const QString &AFileName) { SaveAsProtected(AFileName, QString()); }
    // A non-empty password encrypts the file with it (at most 15
    // characters).
    void SaveAsProtected(const QString &AFileName, const QString &APassword);
    void SaveToStream(QIODevice *AStream) { SaveToStreamProtected(AStream, QString()); }
    void SaveToStreamProtected(QIODevice *AStream, const QString &APassword);

    // Replaces the workbook with the one read from a BIFF8 file; a file
    // encrypted with the format's RC4 scheme opens with APassword or with
    // the format's default password. A failure raises EXLSError and leaves
    // a workbook without sheets.
    void OpenFile(const QString &AFileName) { OpenProtectedFile(AFileName, QString()); }
    void OpenProtectedFile(const QString &AFileName, const QString &APassword);
    // The same from a stream, read from its start. Without a stream the
    // workbook stays as it is.
    void OpenStream(QIODevice *AStream) { OpenProtectedStream(AStream, QString()); }
    void OpenProtectedStream(QIODevice *AStream, const QString &APassword);

    // A workbook without sheets (it cannot be saved until one is added).
    void Clear();

private:
    std::unique_ptr<XLSWorkbook::TWorkbook> FWorkbook;
    XLSBase::TReaderOptions FReaderOptions;
    bool FDataFromFile = false;
};

}  // namespace XLSFile
