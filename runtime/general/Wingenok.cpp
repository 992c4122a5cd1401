/*
 * Holds the suite's general helpers. They find the free room on the disk holding a path, ask
 * whether to go on when that room is short, and keep one program-wide number format taken from the
 * system locale. They also change letter case by a language's rules and write integers with
 * thousands separators, which CountText uses to put a count into an interface text.
 */
#include "Wingenok.h"

#include "My_string_functions.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "qvlocales.h"
#include "qvresourcestrings.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

namespace Wingenok {

const QString WideNumbersStr = QStringLiteral("0123456789");

qint64 FreeDiskSpace(const QString &path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    // Walks up to the nearest ancestor that exists, so a file or folder not yet created still
    // gives its drive's room; the walk stops at the root, whose parent is itself.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QStorageInfo info(existing);
    return info.isValid() ? info.bytesAvailable() : -1;
}

bool ProceedIfLittleDiskSpace(const QString &path, qint64 needed,
                              const Mykpsmall::TMessageEvent &askGoOn)
{
    const qint64 free = FreeDiskSpace(path);
    // When the room is unknown (-1) or large enough, the caller goes on without being asked.
    if (free < 0 || free >= needed)
        return true;
    // The room is said as people read it ("69.4 GB"), not in bytes.
    return askGoOn && askGoOn(qvlocalizer::Text(qvresourcestrings::_QVLittleDiskSpace)
                                  .arg(path, My_string_functions::ValueToByteStr(quint64(free))),
                              Qvane_error_dlgs::Caption(),
                              Mykpsmall::MB_YESNO | Mykpsmall::MB_ICONEXCLAMATION) == Mykpsmall::mrYes;
}

}  // namespace Wingenok

namespace Wingenok {

TFormatSettings &Myformatsettings()
{
    // The lambda runs only on the first call; changes made through the returned reference last for
    // the rest of the run.
    static TFormatSettings settings = [] {
        TFormatSettings s;
        const QLocale locale = QLocale::system();
        // Only the first character of each locale separator is kept; an empty one leaves the
        // default ',' or '.'.
        if (!locale.groupSeparator().isEmpty())
            s.ThousandSeparator = locale.groupSeparator().at(0);
        if (!locale.decimalPoint().isEmpty())
            s.DecimalSeparator = locale.decimalPoint().at(0);
        return s;
    }();
    return settings;
}

namespace {
QLocale LocaleOf(quint32 lcid)
{
    const QString name = qvplatform::LocaleNameFromLCID(lcid);
    // A locale identifier with no name falls back to the system locale.
    return name.isEmpty() ? QLocale::system() : QLocale(name);
}
}  // namespace

QString Uppercase(const QString &text, quint32 lcid) { return LocaleOf(lcid).toUpper(text); }
QString Lowercase(const QString &text, quint32 lcid) { return LocaleOf(lcid).toLower(text); }

QString IntToDecStr(qint64 value, const TFormatSettings &settings)
{
    // Through the unsigned magnitude, so the smallest 64-bit value works too.
    const bool negative = value < 0;
    // Unsigned negation wraps modulo 2^64, so -9223372036854775808 gives the magnitude
    // 9223372036854775808, which a qint64 cannot hold.
    const quint64 magnitude = negative ? 0 - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative)
        out += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before digit i when the digits left are a multiple of three. For
        // "1234567" that is before i = 1 and i = 4, giving "1,234,567". A null separator writes no
        // groups.
        if (i > 0 && (digits.size() - i) % 3 == 0 && !settings.ThousandSeparator.isNull())
            out += settings.ThousandSeparator;
        out += digits.at(i);
    }
    return out;
}

QString CountText(const qvlocalizer::TResourceString &one, const qvlocalizer::TResourceString &more,
                  qint64 count)
{
    // For a count of 1, one's text is returned as it stands, with no placeholder filled.
    return count == 1 ? qvlocalizer::Text(one) : qvlocalizer::Text(more).arg(IntToDecStr(count));
}

}  // namespace Wingenok
