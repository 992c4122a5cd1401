/*
 * Small text helpers for byte sizes, number ranges, settings strings, p values, trimming and line
 * splitting; each works on its arguments alone, with no shared state.
 */
#include "My_string_functions.h"

#include "qvresourcestrings.h"

#include <QRegularExpression>
#include <QStringList>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace My_string_functions {

QString ValueToByteStr(quint64 bytes)
{
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return qvlocalizer::Text(qvresourcestrings::_QVBytes).arg(bytes);
    // Divides by 1024 up to three more times, capped at TB: 1536 gives "1.5 KB" and 3221225472
    // gives "3.0 GB".
    double v = double(bytes) / 1024;
    int u = 0;
    while (v >= 1024 && u < 3)
        v /= 1024, ++u;
    return QString::number(v, 'f', 1) + u' ' + QLatin1String(units[u]);
}

bool ConvertStringToRangeOfBoolean(const QString &text, QList<bool> &wanted)
{
    const qsizetype n = wanted.size();
    bool any = false;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        const qsizetype dash = t.indexOf(u'-');
        bool ok1 = true, ok2 = true;
        qint64 from, to;
        if (dash < 0) {
            from = to = t.toLongLong(&ok1);
        } else {
            // A leading dash starts the range at 1, a trailing dash runs it to the last index, and
            // reversed bounds are swapped. With 10 flags, "-3" sets 1 to 3 and "7-" sets 7 to 9.
            from = dash == 0 ? 1 : t.left(dash).trimmed().toLongLong(&ok1);
            const QString end = t.mid(dash + 1).trimmed();
            to = end.isEmpty() ? n - 1 : end.toLongLong(&ok2);
        }
        if (!ok1 || !ok2)
            return false;
        if (from > to)
            std::swap(from, to);
        // Numbers are used directly as indexes and clamped to 0..n-1, so an out-of-range part sets
        // nothing but still counts. A bad number returns false even though earlier parts are
        // already set.
        for (qint64 i = std::max<qint64>(from, 0); i <= std::min<qint64>(to, n - 1); ++i)
            wanted[i] = true;
        any = true;
    }
    return any;
}

// ---- settings pages: word characters as the user types them ----

QString QVFormattedWorkStringToReadableString(const QString &work, char16_t separator)
{
    QStringList parts;
    for (const QChar c : work) {
        // Control characters, space, '#' itself and 127 become '#' plus the decimal code, so a tab
        // reads "#9" and a '#' reads "#35", which keeps the text reversible.
        if (c.unicode() <= 32 || c == u'#' || c.unicode() == 127)
            parts << u'#' + QString::number(c.unicode());
        else
            parts << QString(c);
    }
    return parts.join(QChar(separator));
}

QString QVFormattedReadableStringToWorkString(const QString &readable)
{
    QString out;
    for (const QString &token : readable.split(QRegularExpression(QStringLiteral("[ \\t]+")),
                                               Qt::SkipEmptyParts)) {
        bool ok = false;
        // A token is a code only when '#' is followed by a number from 1 to 65535; "#" alone or
        // "#x" is kept as typed. Tokens are joined without separators.
        const uint code = token.size() > 1 && token[0] == u'#' ? token.mid(1).toUInt(&ok) : 0;
        if (ok && code > 0 && code <= 0xFFFF)
            out += QChar(char16_t(code));
        else
            out += token;
    }
    return out;
}

QString PValueStr(float p)
{
    const double v = double(p);
    int decimals = 0;
    // The fewest decimals that give back the same single-precision value.
    while (decimals < 15 && std::isfinite(v) &&
           float(std::round(v * std::pow(10.0, decimals)) / std::pow(10.0, decimals)) != p)
        ++decimals;
    // For 0.05f the loop stops at 2 decimals, because 0.05 rounded to two places converts back to
    // the same float. Infinity and NaN leave decimals at 0, and the user's locale picks the
    // decimal mark.
    return QLocale().toString(v, 'f', decimals);
}

QStringView TrimBlanks(QStringView text)
{
    qsizetype from = 0, to = text.size();
    // Every character up to U+0020 counts as blank, control characters included; the result is a
    // view into text.
    while (from < to && text[from].unicode() <= 0x20)
        ++from;
    while (to > from && text[to - 1].unicode() <= 0x20)
        --to;
    return text.sliced(from, to - from);
}

QList<QStringView> SplitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.sliced(start, i - start);
        // CR LF counts as one break, and a lone CR or LF as one each. The final slice is always
        // added, so "a\n" gives "a" and an empty last line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.sliced(start);
    return lines;
}

}  // namespace My_string_functions
