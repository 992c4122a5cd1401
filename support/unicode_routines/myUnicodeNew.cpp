/*
 * Provides the suite's Unicode helpers. Character-type lookup and text-extent measuring go through
 * two reassignable function pointers, bound to Qt-based defaults and cleared when the program
 * ends. Heap copies of 8- and 16-bit zero-terminated strings are made with new[] and released
 * through the matching Delete functions. QString converts to and from the fixed search_word_type32
 * buffer, and character references written as {CHR(n)} or #n are expanded in place.
 */
#include "myUnicodeNew.h"

#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "Wingenok.h"
#include "int_conversion.h"
#include "qvchartypes.h"
#include "qvcodepages.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <cstring>

namespace myUnicodeNew {

const std::array<QString, 3> tag_parameters = {
    QStringLiteral(" /colour=\""),
    QStringLiteral(" /description \""),
    QStringLiteral(" /play media"),
};

namespace {

// Type words of each byte value of an 8-bit code page, built once per page.
const std::array<quint16, 256> &byteTypes(int codePage, quint32 flags)
{
    static QHash<quint64, std::array<quint16, 256>> cache;
    // The key is the code page shifted left 8 bits, OR'd with the type flags.
    const quint64 key = (quint64(quint32(codePage)) << 8) | flags;
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::array<quint16, 256> table{};
        for (int b = 0; b < 256; ++b) {
            const QString u = qvcodepages::ToUnicode(QByteArray(1, char(b)), codePage);
            // A byte that decodes to more or fewer than one unit, or a high byte that decodes to
            // U+FFFD, keeps type 0.
            if (u.size() == 1 && !(b >= 0x80 && u[0] == QChar(0xFFFD)))
                table[b] = qvchartypes::TypeOf(u[0].unicode(), flags);
        }
        it = cache.insert(key, table);
    }
    return *it;
}

bool defaultGetStringType(bool is_Unicode, quint32 Locale, quint32 Flags, const void *Source,
                          int Length, QList<quint16> &Buffer)
{
    // A negative length, a null source with content, or any flag other than the three CT types
    // fails before the buffer is touched.
    if (Length < 0 || (Length > 0 && !Source))
        return false;
    if (Flags != qvchartypes::CT_CTYPE1 && Flags != qvchartypes::CT_CTYPE2
        && Flags != qvchartypes::CT_CTYPE3)
        return false;
    // The buffer only grows, so callers read just the first Length entries.
    if (Buffer.size() < Length)
        Buffer.resize(Length);
    if (is_Unicode)
        return qvchartypes::GetStringTypeW(Flags, static_cast<const char16_t *>(Source), Length,
                                           Buffer.data());
    // For 8-bit text, the locale gives its ANSI code page, and each byte is looked up in that
    // page's cached table.
    const auto &table = byteTypes(qvcodepages::AnsiCodePageOfLocale(Locale), Flags);
    const auto *bytes = static_cast<const unsigned char *>(Source);
    quint16 *out = Buffer.data();
    for (int i = 0; i < Length; ++i)
        out[i] = table[bytes[i]];
    return true;
}

QFontMetricsF metricsOf(QPainter *DC)
{
    // Metrics follow the painter's device when it has one. Otherwise they use its font, or the
    // application font without a painter.
    if (DC && DC->device())
        return QFontMetricsF(DC->font(), DC->device());
    return QFontMetricsF(DC ? DC->font() : QGuiApplication::font());
}

bool defaultGetTextExtentExPoint(QPainter *DC, const char16_t *lpszStr, int cchString,
                                 int nMaxExtent, int *lpnFit, QList<int> &alpDX, QSize *lpSize)
{
    if (cchString < 0 || (cchString > 0 && !lpszStr))
        return false;
    const QString text = QString::fromUtf16(lpszStr, cchString);
    const QFontMetricsF fm = metricsOf(DC);
    // The whole text is laid out as one unwrapped line, so extents include kerning and shaping
    // across units.
    QTextLayout layout(text, DC ? DC->font() : QGuiApplication::font(),
                       DC ? DC->device() : nullptr);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    alpDX.resize(cchString);
    int fit = 0;
    for (int i = 0; i < cchString; ++i) {
        // Each entry is the rounded-up cursor x after unit i, a running extent. fit counts only
        // leading units within nMaxExtent: extents 7, 14, 21 against a maximum of 15 give fit 2.
        const int x = qCeil(line.isValid() ? line.cursorToX(i + 1) : 0.0);
        alpDX[i] = x;
        if (x <= nMaxExtent && fit == i)
            fit = i + 1;
    }
    if (lpnFit)
        *lpnFit = fit;
    if (lpSize)
        *lpSize = QSize(cchString > 0 ? alpDX.last() : 0, qCeil(fm.height()));
    return true;
}

template <typename Ch>
Ch *copyOf(const Ch *source, qint64 count)
{
    if (!source)
        return nullptr;
    count = std::max<qint64>(count, 0);
    // Allocates count+1 units and terminates them with zero, so a negative count gives an empty
    // string. The caller owns the result and releases it with delete[].
    Ch *p = new Ch[count + 1];
    std::memcpy(p, source, count * sizeof(Ch));
    p[count] = 0;
    return p;
}

template <typename Ch>
qint64 zeroTerminatedLength(const Ch *s, qint64 maximum)
{
    qint64 n = 0;
    // Stops at maximum even without a terminator, so source need not be zero-terminated.
    while (n < maximum && s[n])
        ++n;
    return n;
}

// A code that names a character: not 0, not a surrogate, within Unicode.
bool isCharacterCode(qint64 n) { return n > 0 && n <= 0x10FFFF && (n < 0xD800 || n > 0xDFFF); }

QString characterOf(qint32 n)
{
    const char32_t c = char32_t(n);
    // A code above U+FFFF becomes two UTF-16 units.
    return QString::fromUcs4(&c, 1);
}

}  // namespace

// Both pointers start bound to the defaults above and may be rebound by callers.
TGetStringFunc MyGetStringTypeEx = defaultGetStringType;
TGetTextExtentExPointWFunc MyGetTextExtentExPointW = defaultGetTextExtentExPoint;

namespace {
// At unload: unbinds both procedures and notes it in the log.
struct UnitEnd {
    // Runs during static destruction, after which both pointers are null.
    ~UnitEnd()
    {
        MyGetStringTypeEx = nullptr;
        MyGetTextExtentExPointW = nullptr;
        Logging_utilities::LogIfKeeping(QStringLiteral("quit myUnicodeNew, "));
    }
} unitEnd;
}  // namespace

char *NewLenPAnsichar(const char *source, qint64 count) { return copyOf(source, count); }
char16_t *NewLenPWidechar(const char16_t *source, qint64 count) { return copyOf(source, count); }

char *StrNewLen(const char *source, qint64 maximum)
{
    return source ? copyOf(source, zeroTerminatedLength(source, maximum)) : nullptr;
}

char16_t *StrNewWLen(const char16_t *source, qint64 maximum)
{
    return source ? copyOf(source, zeroTerminatedLength(source, maximum)) : nullptr;
}

char *NewPchar(const char *source) { return StrNewLen(source, INT64_MAX); }
char16_t *NewPWideChar(const char16_t *source) { return StrNewWLen(source, INT64_MAX); }
void DeletePchar(char *p) { delete[] p; }
void DeletePWideChar(char16_t *p) { delete[] p; }

search_word_type32 StringToSearch_word_type32(const QString &s)
{
    search_word_type32 buffer{};
    qsizetype n = std::min<qsizetype>(s.size(), SearchWordUnits);
    // Drops the high surrogate too when the limit would split a pair, and the rest of the buffer
    // stays zero.
    if (n == SearchWordUnits && n < s.size() && s[n - 1].isHighSurrogate()
        && s[n].isLowSurrogate())
        --n;
    std::copy_n(reinterpret_cast<const char16_t *>(s.utf16()), n, buffer.begin());
    return buffer;
}

search_word_type32 AnsiStringToSearch_word_type32(const QByteArray &s)
{
    return StringToSearch_word_type32(qvcodepages::ToUnicode(s));
}

QString StringFromSearch_word_type32(const search_word_type32 &buffer)
{
    // Reads up to the first zero unit, or the whole buffer when none is zero.
    const auto end = std::find(buffer.begin(), buffer.end(), char16_t(0));
    return QString::fromUtf16(buffer.data(), end - buffer.begin());
}

QByteArray AnsiStringFromSearch_word_type32(const search_word_type32 &buffer)
{
    return qvcodepages::FromUnicode(StringFromSearch_word_type32(buffer));
}

qsizetype StrScanIndex(const QString &s, QChar ch, qsizetype start)
{
    // Positions are 1-based, and the result is 0 when ch is absent. A start of 1 or less searches
    // from the first character, so "abc", 'b', 1 gives 2.
    if (start > s.size())
        return 0;
    return s.indexOf(ch, std::max<qsizetype>(start, 1) - 1) + 1;
}

QString ExpandTabbedWideString(const QString &s, int n)
{
    QString blanks(std::max(n, 0), u' ');
    QString out = s;
    // Each tab becomes exactly n blanks, not a move to a tab stop, and a negative n deletes the
    // tabs.
    return out.replace(u'\t', blanks);
}

bool IsHashOrBrace(QChar ch) { return ch == u'#' || ch == u'{'; }
bool IsHashSymbol(QChar ch) { return ch == QChar(0x1B); }

void FillWChar(char16_t *buffer, qint64 byteCount, char16_t ch)
{
    // byteCount is in bytes, so an odd last byte is left unfilled.
    if (buffer && byteCount > 1)
        std::fill_n(buffer, byteCount / 2, ch);
}

int MyFormatValidNumberStr(QString &s)
{
    // The result is the last code substituted, or -1 when none was.
    int result = -1;

    // Braced form "{CHR(n)}": every replacement shortens the text and every
    // form left in place moves the search on, so the loop always ends.
    qsizetype from = 0;
    for (;;) {
        Mykpsmall::MyYieldProcess();
        const qsizetype open = s.indexOf(u"{CHR(", from, Qt::CaseInsensitive);
        if (open < 0)
            break;
        const qsizetype close = s.indexOf(u")}", open + 5);
        if (close < 0)
            break;
        qint32 n = 0;
        // TryStrToInt also takes blanks, signs, "$" and "0x", so "{CHR($41)}" becomes "A". Codes
        // that are zero, surrogates or above U+10FFFF leave the text unchanged.
        if (int_conversion::TryStrToInt(QStringView(s).mid(open + 5, close - open - 5), &n)
            && isCharacterCode(n)) {
            s.replace(open, close + 2 - open, characterOf(n));
            result = n;
            from = open;
        } else {
            from = open + 1;
        }
    }

    // Hash form "#n" with n a run of the suite's digits.
    from = 0;
    for (;;) {
        Mykpsmall::MyYieldProcess();
        const qsizetype hash = s.indexOf(u'#', from);
        if (hash < 0)
            break;
        qsizetype end = hash + 1;
        // The run ends at the first unit not in Wingenok::WideNumbersStr. A "#" followed by no
        // such unit, or by a run TryStrToInt rejects, stays as it is.
        while (end < s.size() && Wingenok::WideNumbersStr.contains(s[end]))
            ++end;
        qint32 n = 0;
        if (end > hash + 1
            && int_conversion::TryStrToInt(QStringView(s).mid(hash + 1, end - hash - 1), &n)
            && isCharacterCode(n)) {
            s.replace(hash, end - hash, characterOf(n));
            result = n;
        }
        // Past the new character too, so a reference to "#" is not read again.
        from = hash + 1;
    }
    return result;
}

QSize GetTextExtentW(QPainter *DC, const QString &text, int count)
{
    // A zero or negative count gives an empty size. Otherwise the width is the rounded-up advance
    // of the first count units and the height is the font height.
    if (count <= 0)
        return {};
    const QFontMetricsF fm = metricsOf(DC);
    const QString part = text.left(count);
    return QSize(qCeil(fm.horizontalAdvance(part)), qCeil(fm.height()));
}

}  // namespace myUnicodeNew
