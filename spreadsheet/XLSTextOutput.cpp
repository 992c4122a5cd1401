#include "XLSTextOutput.h"

#include "XLSBase.h"

#include <QSaveFile>

namespace XLSTextOutput {

void WriteBytes(QIODevice *stream, const QByteArray &bytes)
{
    if (!stream || stream->write(bytes) != bytes.size())
        throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_CANNOTWRITE, QStringLiteral("(stream)"));
}

void SaveToFile(const QString &fileName, const std::function<void(QIODevice *)> &write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_CANNOTWRITE, fileName);
    write(&file);
    if (!file.commit())
        throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_CANNOTWRITE, fileName);
}

}  // namespace XLSTextOutput
