#include "XLSTextOutput.h"

#include "CFile.h"
#include "CFileFormat.h"
#include "XLSBase.h"

#include <QSaveFile>

namespace XLSTextOutput {

void WriteBytes(QIODevice *stream, const QByteArray &bytes)
{
    if (!stream)
        throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_FILEIO, QStringLiteral("Can not write: no stream"));
    if (!CFileFormat::WriteAll(*stream, bytes))
        throw XLSBase::EXLSError::CreateFmt(
            XLSBase::EXLS_FILEIO, QStringLiteral("Can not write the stream: %1").arg(stream->errorString()));
}

void SaveToFile(const QString &fileName, const std::function<void(QIODevice *)> &write)
{
    CFile::RequireSaveTarget(fileName, CFile::ECFILE_CREATE_DOCFILE);
    QSaveFile file(fileName);
    auto fail = [&] {
        throw XLSBase::EXLSError::CreateFmt(
            XLSBase::EXLS_FILEIO,
            QStringLiteral("Can not write the file %1: %2").arg(fileName, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    write(&file);
    if (!file.flush() || !file.commit())
        fail();
}

}  // namespace XLSTextOutput
