#pragma once
// General helpers: the suite's digit string, disk space, number texts.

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

namespace Wingenok {

// The suite's number format: the separators of the user's locale.
struct TFormatSettings {
    QChar ThousandSeparator = u',';
    QChar DecimalSeparator = u'.';
};
// Taken from the system locale at first use; programs and tests may change it.
TFormatSettings &Myformatsettings();

// Decimal text with a thousands separator between groups of three digits
// ("-1,234,567").
QString IntToDecStr(qint64 value, const TFormatSettings &settings = Myformatsettings());

}  // namespace Wingenok
