#pragma once
// General helpers: the suite's digit string, disk space.

#include <QString>

namespace Wingenok {

// The digits the suite reads in numbers it finds in text.
extern const QString WideNumbersStr;

// Free bytes on the file system holding path (or its nearest existing
// parent), -1 when unknown.
qint64 FreeDiskSpace(const QString &path);
// True when at least `needed` bytes are free at path, or when the user
// chooses to go on although they are not.
bool ProceedIfLittleDiskSpace(const QString &path, qint64 needed);

}  // namespace Wingenok
