/*
 * Sends the text writers' output bytes to a stream, or to a file through QSaveFile, and turns each
 * failure into an EXLS_FILEIO error. The error names the target and the system's reason.
 */
#include "XLSTextOutput.h"

#include "CFile.h"
#include "LeBytes.h"
#include "XLSBase.h"

#include <QFileDevice>
#include <QSaveFile>

namespace XLSTextOutput {

void WriteBytes(QIODevice *stream, const QByteArray &bytes)
{
    // A null stream fails at once, before any byte is written.
    if (!stream)
        throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_FILEIO, QStringLiteral("Can not write: no stream"));
    if (LeBytes::WriteAll(*stream, bytes))
        return;
    // A file names itself; a buffered one tells the system's reason only
    // when its buffer is written out again.
    QString target = QStringLiteral("the stream");
    QString reason = stream->errorString();
    if (auto *file = qobject_cast<QFileDevice *>(stream)) {
        if (!file->fileName().isEmpty())
            target = QStringLiteral("the file ") + file->fileName();
        if (!file->flush())
            reason = file->errorString();
    }
    throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_FILEIO,
                                        QStringLiteral("Can not write %1: %2").arg(target, reason));
}

void SaveToFile(const QString &fileName, const std::function<void(QIODevice *)> &write)
{
    // Runs before the save file is opened, so a target that is refused here leaves no temporary
    // file behind.
    CFile::RequireSaveTarget(fileName, CFile::ECFILE_CREATE_DOCFILE);
    QSaveFile file(fileName);
    auto fail = [&] {
        throw XLSBase::EXLSError::CreateFmt(
            XLSBase::EXLS_FILEIO,
            QStringLiteral("Can not write the file %1: %2").arg(fileName, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // If write throws, the QSaveFile is never committed, so its destructor discards the temporary
    // file and the target stays as it was.
    write(&file);
    // The flush pushes buffered bytes into the temporary file, and commit then renames it over
    // fileName; either failure is reported with errorString.
    if (!file.flush() || !file.commit())
        fail();
}

}  // namespace XLSTextOutput
