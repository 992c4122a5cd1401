#pragma once
// Small file helpers for the tests of the file units.

#include <QByteArray>
#include <QString>

namespace filetest {

// The whole file, or empty when it cannot be read.
QByteArray readWholeFile(const QString &path);
// Writes the bytes, making missing folders; false on failure.
bool writeWholeFile(const QString &path, const QByteArray &bytes);
// Writes the bytes to a file of that name in the test's scratch folder and
// returns its path.
QString scratchFile(const QString &name, const QByteArray &bytes);

}  // namespace filetest
