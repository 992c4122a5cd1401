#pragma once
// General helpers: the suite's digit string, disk space, number texts.

#include "Mykpsmall.h"

#include <QString>

namespace qvlocalizer {
struct TResourceString;
}

namespace Wingenok {

// The digits the suite reads in numbers it finds in text.
extern const QString WideNumbersStr;

// Free bytes on the file system holding path (or its nearest existing
// parent), -1 when unknown.
qint64 FreeDiskSpace(const QString &path);
// True when at least `needed` bytes are free at path (or the room cannot be
// told), or when the owner's answer to the question whether to go on
// anyway (Yes and No, caption "Quorvane Tools") is Yes. With nobody to ask,
// false.
bool ProceedIfLittleDiskSpace(const QString &path, qint64 needed,
                              const Mykpsmall::TMessageEvent &askGoOn);

}  // namespace Wingenok

namespace Wingenok {

// The suite's number format: the separators of the user's locale.
struct TFormatSettings {
    QChar ThousandSeparator = u',';
    QChar DecimalSeparator = u'.';
};
// Taken from the system locale at first use; programs and tests may change it.
TFormatSettings &Myformatsettings();

// Letter case by the rules of a language (a Windows locale identifier, as
// a language's "sort as" field holds it): Turkish dotted and dotless i,
// for one. An unknown identifier (or 0) takes the system's locale.
QString Uppercase(const QString &text, quint32 lcid);
QString Lowercase(const QString &text, quint32 lcid);

// Decimal text with a thousands separator between groups of three digits
// ("-1,234,567").
QString IntToDecStr(qint64 value, const TFormatSettings &settings = Myformatsettings());

// A text that changes with a count, in the interface language: one's text
// when count is 1, else more's with its %1 filled by the count as
// IntToDecStr writes it ("1 file", "1,234 files"). Further placeholders are
// left for the caller.
QString CountText(const qvlocalizer::TResourceString &one, const qvlocalizer::TResourceString &more,
                  qint64 count);

}  // namespace Wingenok
