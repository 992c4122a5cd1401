#include "XLSFile.h"

#include "XLSReader.h"
#include "XLSWorkbook.h"
#include "XLSWriter.h"

namespace XLSFile {

TXLSFile::TXLSFile()
    : FWorkbook(std::make_unique<XLSWorkbook::TWorkbook>(1)),
      FCodePage(XLSBase::WorkbookCodePage),
      FListSeparator(XLSBase::ListSeparator)
{
    FReaderOptions.ReadEmptyCells = true;
    FReaderOptions.ReadRowFormats = true;
    FReaderOptions.ReadColumnFormats = true;
    FReaderOptions.ReadFormulas = true;
    FReaderOptions.RaiseErrorOnReadUnknownFormula = false;
    FReaderOptions.ReadDrawings = true;
}

TXLSFile::~TXLSFile() = default;

void TXLSFile::SetCodePage(int value)
{
    FCodePage = value;
    XLSBase::WorkbookCodePage = value;
}

void TXLSFile::SetListSeparator(QChar value)
{
    FListSeparator = value;
    XLSBase::ListSeparator = value;
}

void TXLSFile::SaveAsProtected(const QString &AFileName, const QString &APassword)
{
    XLSWriter::TXLSWriter writer(this);
    writer.OnProgress = OnProgress;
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
    reader.ReadFromFile(AFileName, APassword, FReaderOptions);
    FDataFromFile = true;
}

void TXLSFile::OpenProtectedStream(QIODevice *AStream, const QString &APassword)
{
    XLSReader::TXLSReader reader(this);
    reader.OnProgress = OnProgress;
    reader.ReadFromStream(AStream, APassword, FReaderOptions);
    FDataFromFile = true;
}

void TXLSFile::Clear()
{
    FWorkbook->Clear();
    FDataFromFile = false;
}

}  // namespace XLSFile
