/*
 * Reads and writes whole files for the tests, creating a file's missing folders before writing it,
 * and places named files in the test's scratch folder.
 */
#include "helper_files.h"

#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace filetest {

QByteArray readWholeFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString scratchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(qvtest::scratchDir()).filePath(name);
    // The write's result is ignored, so the path is returned even when the write fails.
    writeWholeFile(path, bytes);
    return path;
}

}  // namespace filetest
