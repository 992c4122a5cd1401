#pragma once
// The output side shared by the HTML and text writers: bytes to a stream,
// and a file written through a temporary file renamed over the target, so
// a failed write leaves an existing file as it was. A failure raises
// EXLSError EXLS_FILEIO naming the file and the reason.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace XLSTextOutput {

void WriteBytes(QIODevice *stream, const QByteArray &bytes);

// Creates (or replaces) fileName with what write puts into the stream.
void SaveToFile(const QString &fileName, const std::function<void(QIODevice *)> &write);

}  // namespace XLSTextOutput
