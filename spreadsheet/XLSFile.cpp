/*
 * Front object over one workbook: each save or open builds a TXLSWriter or TXLSReader for that one
 * call and passes it this object and the progress callback, and a reader also gets the message
 * callback and the reader options held here. The code page and the list separator live in the
 * workbook's settings, so they belong to the workbook rather than to this object.
 */
#include "XLSFile.h"

#include "qvcodepages.h"

#include "XLSReader.h"
#include "XLSWorkbook.h"
#include "XLSWriter.h"

namespace XLSFile {

TXLSFile::TXLSFile()
    : FWorkbook(std::make_unique<XLSWorkbook::TWorkbook>(1))
{
    // Reader defaults: read everything, and leave unknown formulas empty instead of raising.
    FReaderOptions.ReadEmptyCells = true;
    FReaderOptions.ReadRowFormats = true;
    FReaderOptions.ReadColumnFormats = true;
    FReaderOptions.ReadFormulas = true;
    FReaderOptions.RaiseErrorOnReadUnknownFormula = false;
    FReaderOptions.ReadDrawings = true;
    // A new file front takes the system's ANSI code page.
    FWorkbook->Settings().CodePage = qvcodepages::AnsiCodePage();
}

TXLSFile::~TXLSFile() = default;

int TXLSFile::CodePage() const
{
    return FWorkbook->Settings().CodePage;
}

void TXLSFile::SetCodePage(int value)
{
    FWorkbook->Settings().CodePage = value;
}

QChar TXLSFile::ListSeparator() const
{
    return FWorkbook->Settings().ListSeparator;
}

void TXLSFile::SetListSeparator(QChar value)
{
    FWorkbook->Settings().ListSeparator = value;
}

void TXLSFile::SaveAsProtected(const QString &AFileName, const QString &APassword)
{
    XLSWriter::TXLSWriter writer(this);
    writer.OnProgress = OnProgress;
    // An empty password takes the plain SaveAs path; the stream save below passes its password on
    // even when it is empty.
    if (APassword.isEmpty())
        writer.SaveAs(AFileName);
    else
        writer.SaveAsProtected(AFileName, APassword);
}

void TXLSFile::SaveToStreamProtected(QIODevice *AStream, const QString &APassword)
{
    XLSWriter::TXLSWriter writer(this);
    writer.OnProgress = OnProgress;
    writer.SaveToStreamProtected(AStream, APassword);
}

void TXLSFile::OpenProtectedFile(const QString &AFileName, const QString &APassword)
{
    XLSReader::TXLSReader reader(this);
    reader.OnProgress = OnProgress;
    reader.OnMessage = OnMessage;
    reader.ReadFromFile(AFileName, APassword, FReaderOptions);
    // Set only when the read returned without raising.
    FDataFromFile = true;
}

void TXLSFile::OpenProtectedStream(QIODevice *AStream, const QString &APassword)
{
    // Without a stream nothing was read: the workbook is not one from a
    // file (its format table lacks the fixed records a saved file needs).
    if (!AStream)
        return;
    XLSReader::TXLSReader reader(this);
    reader.OnProgress = OnProgress;
    reader.OnMessage = OnMessage;
    reader.ReadFromStream(AStream, APassword, FReaderOptions);
    FDataFromFile = true;
}

void TXLSFile::Clear()
{
    FWorkbook->Clear();
    // A cleared workbook no longer counts as read from a file.
    FDataFromFile = false;
}

}  // namespace XLSFile
