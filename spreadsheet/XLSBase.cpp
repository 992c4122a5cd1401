/*
 * Gathers the library's shared helpers: error messages and EXLSError construction, checks that
 * throw for bad rows, columns, lengths, record sizes and lone surrogates, text conversion between
 * code pages and UTF-16, and editing of named parts in packed cell data. Messages are indexed by
 * TXLSErrorCode, and a %s in one takes CreateFmt's argument. Case conversion uses 256-entry tables
 * built by round-tripping each byte through a code page, with one code page cached at a time. Cell
 * data parts are stored as marker, key, marker, value, marker, and one finder serves both reading
 * and replacing.
 */
#include "XLSBase.h"

#include "LeBytes.h"
#include "qvcodepages.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace XLSBase {

// ---------------------------------------------------------------- errors

QString XLSErrorMessage(TXLSErrorCode code)
{
    // The entries are indexed by the numeric error code, so their order must follow TXLSErrorCode;
    // a code outside the array gives an empty message.
    static const char *const messages[] = {
        "",
        "Buffer size is too small.",
        "Stream not found: %s. File format is not Excel 97 or higher.",
        "Invalid cell value or type.",
        "Invalid cell property value.",
        "Invalid row or column number.",
        "Invalid or duplicated sheet name.",
        "Sheet name must have a length 1..31.",
        "Invalid formula.",
        "Invalid function in formula: %s.",
        "String constants in formula must have a length 0..255.",
        "Invalid range name: %s.",
        "There are no sheets in the workbook.",
        "Formula not recognized.",
        "Invalid data. Error in link table.",
        "Invalid data. Error in drawing stream.",
        "Invalid data. Error in hyperlink.",
        "%s",
        "List index out of bounds: %s.",
        "Invalid picture: %s.",
        "Value too long for the file format: %s.",
        "Invalid date or date before 1900-01-01: %s.",
        "Protection password must have 0-15 characters.",
        "Invalid argument: %s.",
        "Invalid data. Error in record %s.",
        "The file is encrypted and cannot be read.",
    };
    const int i = static_cast<int>(code);
    if (i < 0 || i >= int(std::size(messages)))
        return {};
    return QString::fromLatin1(messages[i]);
}

EXLSError::EXLSError(TXLSErrorCode code) : EXLSError(code, XLSErrorMessage(code)) {}

EXLSError::EXLSError(TXLSErrorCode code, const QString &message)
    : EQvError(message), FErrorCode(code)
{
}

EXLSError EXLSError::CreateFmt(TXLSErrorCode code, const QString &arg)
{
    QString m = XLSErrorMessage(code);
    // Only the first %s is replaced; a message without one keeps its text and drops arg.
    const qsizetype at = m.indexOf(QLatin1String("%s"));
    if (at >= 0)
        m.replace(at, 2, arg);
    return EXLSError(code, m);
}

EXLSError EXLSError::CreateWithText(TXLSErrorCode code, const QString &text)
{
    // The text follows the standard message after one space.
    return EXLSError(code, XLSErrorMessage(code) + QLatin1Char(' ') + text);
}

// ------------------------------------------------- library-wide settings

void RequireRow(qint64 row, const char *what)
{
    // The message names what, the value and the allowed range after the standard EXLS_BADROWCOL
    // text.
    if (!IsValidRow(row))
        throw EXLSError::CreateWithText(EXLS_BADROWCOL, QStringLiteral("%1 %2 (rows 0..%3)")
                                                            .arg(QLatin1String(what), QString::number(row),
                                                                 QString::number(MaxRow)));
}

void RequireColumn(qint64 column, const char *what)
{
    if (!IsValidColumn(column))
        throw EXLSError::CreateWithText(EXLS_BADROWCOL, QStringLiteral("%1 %2 (columns 0..%3)")
                                                            .arg(QLatin1String(what), QString::number(column),
                                                                 QString::number(MaxColumn)));
}

void RequireLength(const QString &text, qint64 most, const char *what)
{
    if (text.size() <= most)
        return;
    // Long text shows only its first 24 characters and an ellipsis, so the message stays short
    // whatever the text's size.
    constexpr int Shown = 24;
    const QString start = text.size() > Shown ? text.left(Shown) + QChar(0x2026) : text;
    throw EXLSError::CreateFmt(EXLS_VALUETOOLONG,
                               QStringLiteral("%1 \"%2\" of %3 characters (at most %4)")
                                   .arg(QLatin1String(what), start, QString::number(text.size()),
                                        QString::number(most)));
}

qsizetype LoneSurrogateAt(QStringView text)
{
    // Returns the index of the first unpaired surrogate, or -1. A high surrogate followed by a low
    // one is skipped as a pair, and a low surrogate with no high one before it is returned, so a,
    // U+D800, b gives 1.
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0xD800 || c > 0xDFFF)
            continue;
        if (c <= 0xDBFF && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;  // a whole pair
        else
            return i;
    }
    return -1;
}

void RequireWellFormed(const QString &text, const char *what)
{
    const qsizetype at = LoneSurrogateAt(text);
    if (at < 0)
        return;
    constexpr int Shown = 24;
    // The quoted start is cleaned first so the message itself holds no lone surrogate; the
    // position shown counts from 1.
    const QString clean = WithoutLoneSurrogates(text);
    const QString start = clean.size() > Shown ? clean.left(Shown) + QChar(0x2026) : clean;
    throw EXLSError::CreateWithText(EXLS_BADCELLVALUE,
                                    QStringLiteral("The %1 \"%2\" holds the lone surrogate U+%3 at "
                                                   "character %4.")
                                        .arg(QLatin1String(what), start,
                                             QString::number(text[at].unicode(), 16).rightJustified(4, QLatin1Char('0')),
                                             QString::number(at + 1)));
}

QString WithoutLoneSurrogates(const QString &text)
{
    qsizetype at = LoneSurrogateAt(text);
    if (at < 0)
        return text;
    QString out = text;
    // Each search restarts just after the last replacement in the changed string; U+FFFD is not a
    // surrogate, so it is never found again.
    while (at >= 0) {
        out[at] = QChar::ReplacementCharacter;
        const qsizetype next = LoneSurrogateAt(QStringView(out).mid(at + 1));
        at = next < 0 ? -1 : at + 1 + next;
    }
    return out;
}

namespace {

// Whether a message shows c of text at i by its code.
bool ShownByCode(QStringView text, qsizetype i)
{
    // Control characters, line and paragraph separators and directional formatting characters are
    // shown by code, as are surrogates that are not part of a pair.
    const char16_t c = text[i].unicode();
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C)
        return true;
    if (c < 0xD800 || c > 0xDFFF)
        return false;
    // A high surrogate needs a low one after it, and a low surrogate needs a high one before it.
    if (c <= 0xDBFF)
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    return i == 0 || !text[i - 1].isHighSurrogate();
}

}  // namespace

QString TextInMessage(const QString &text)
{
    // Text with nothing to escape is returned as it is, without building a copy.
    qsizetype i = 0;
    while (i < text.size() && !ShownByCode(text, i))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!ShownByCode(text, i)) {
            out += text[i];
            continue;
        }
        switch (c) {
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            out += (c < 0x100 ? QLatin1String("\\x") : QLatin1String("\\u")) +
                   QString::number(uint(c), 16).toUpper().rightJustified(c < 0x100 ? 2 : 4, QLatin1Char('0'));
        }
    }
    return out;
}

void RequireRecordBody(quint16 number, qint64 size)
{
    // The record number is shown as four hex digits.
    if (size > MaxRecordBody)
        throw EXLSError::CreateFmt(EXLS_VALUETOOLONG,
                                   QStringLiteral("record 0x%1 of %2 bytes (at most %3)")
                                       .arg(QString::number(number, 16).rightJustified(4, QLatin1Char('0')),
                                            QString::number(size), QString::number(MaxRecordBody)));
}

QChar DefaultListSeparator()
{
    // Where the locale's decimal point is a comma, lists are separated by semicolons, and
    // otherwise by commas.
    return QLocale().decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

// ------------------------------------------------------ text conversions

namespace {

QString decode(int codePage, const QByteArray &text)
{
    return qvcodepages::ToUnicode(text, codePage);
}

QByteArray encode(int codePage, const char16_t *text, qint64 length)
{
    // A non-positive length gives empty bytes without calling the conversion.
    if (length <= 0)
        return {};
    // A character the code page lacks becomes "?", as the system's own
    // conversion writes it.
    return qvcodepages::FromUnicode(QString::fromUtf16(text, length), codePage);
}

// Code pages in which one character may take more than one byte.
bool isMultiByteCodePage(int codePage)
{
    // For these code pages the case tables fall back to 1252, because a byte table cannot describe
    // them.
    switch (codePage) {
    case 932: case 936: case 949: case 950: case 1361: case 54936:
    case 1200: case 1201: case 65001:
        return true;
    default:
        return false;
    }
}

// Upper and lower case of each byte value by the ANSI rule of a single-byte
// code page; bytes whose case partner is not one byte stay as they are.
struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

CaseTables buildCaseTables(int codePage)
{
    CaseTables t;
    for (int b = 0; b < 256; ++b) {
        // Every byte starts as its own partner, so byte 0 and bytes without a one-byte partner map
        // to themselves.
        t.upper[b] = t.lower[b] = static_cast<unsigned char>(b);
    }
    for (int b = 1; b < 256; ++b) {
        const QString ch = decode(codePage, QByteArray(1, char(b)));
        // A byte that does not decode to exactly one UTF-16 unit is left alone.
        if (ch.size() != 1)
            continue;
        const QString up = ch.toUpper();
        const QString lo = ch.toLower();
        const QByteArray ub = encode(codePage, reinterpret_cast<const char16_t *>(up.utf16()), up.size());
        const QByteArray lb = encode(codePage, reinterpret_cast<const char16_t *>(lo.utf16()), lo.size());
        // A partner is taken only when it encodes to one byte that decodes back to the same case
        // form, so a substituted "?" never becomes a partner; byte 0x61 gets the upper partner
        // 0x41.
        if (ub.size() == 1 && decode(codePage, ub) == up)
            t.upper[b] = static_cast<unsigned char>(ub[0]);
        if (lb.size() == 1 && decode(codePage, lb) == lo)
            t.lower[b] = static_cast<unsigned char>(lb[0]);
    }
    return t;
}

// The case tables of a code page when it is a single-byte one, else of
// windows-1252.
const CaseTables &ansiCaseTables(int cp)
{
    // There is one cache slot: a call with another code page rebuilds the tables in place, so the
    // returned reference stays valid but its content follows the latest code page asked for.
    static int cachedFor = -1;
    static CaseTables tables;
    // Multi-byte and unavailable code pages use the 1252 tables.
    if (isMultiByteCodePage(cp) || !qvcodepages::IsCodePageAvailable(cp))
        cp = 1252;
    if (cachedFor != cp) {
        tables = buildCaseTables(cp);
        cachedFor = cp;
    }
    return tables;
}

}  // namespace

qint64 CodePageToWideBuffer(const QByteArray &text, char16_t *buffer, qint64 bufUnits, int codePage)
{
    // Writes at most bufUnits - 1 units plus a terminating zero and returns the number of units
    // written; bufUnits 4 and the text hello give hel and 3.
    if (!buffer || bufUnits <= 0)
        return 0;
    const QString w = CodePageToWide(text, codePage);
    const qint64 n = std::min<qint64>(w.size(), bufUnits - 1);
    for (qint64 i = 0; i < n; ++i)
        buffer[i] = w.at(i).unicode();
    buffer[n] = 0;
    return n;
}

QByteArray WideToCodePage(const QString &text, int codePage)
{
    return encode(codePage, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

QByteArray WideToCodePage(const char16_t *text, qint64 length, int codePage)
{
    // A null text gives empty bytes, whatever the length.
    if (!text)
        return {};
    return encode(codePage, text, length);
}

QString CodePageToWide(const QByteArray &text, int codePage)
{
    return decode(codePage, text);
}

QByteArray CodePageToWideBytes(const QByteArray &text, int codePage)
{
    return WideToBytes(CodePageToWide(text, codePage));
}

QByteArray WideBytesToCodePage(const QByteArray &bytes, int codePage)
{
    return WideToCodePage(BytesToWide(bytes), codePage);
}

QByteArray AnsiToWideBytes(const QByteArray &text)
{
    // Each byte becomes the low byte of a little-endian UTF-16 unit with a zero high byte, so
    // bytes are read as Latin-1 whatever the code page.
    QByteArray out(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        out[2 * i] = text[i];
    return out;
}

QByteArray WideToBytes(const QString &text)
{
    return LeBytes::Utf16Bytes(text);
}

QString BytesToWide(QByteArrayView bytes)
{
    return LeBytes::Utf16Text(bytes);
}

bool IsSingleByteUTF16(const QByteArray &bytes)
{
    // Checks only the odd bytes, which are the high halves of little-endian units; empty input
    // gives true.
    for (qsizetype i = 1; i < bytes.size(); i += 2) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

QByteArray WideToFlaggedChars(const QString &text)
{
    // The one-byte form is chosen when every unit fits in a byte, so abc becomes 00 61 62 63,
    // while text with any unit above 0xFF gets flag 01 and two bytes per unit.
    bool narrow = true;
    for (QChar c : text) {
        if (c.unicode() > 0xFF) {
            narrow = false;
            break;
        }
    }
    QByteArray out;
    if (narrow) {
        out.reserve(text.size() + 1);
        out.append('\0');
        for (QChar c : text)
            out.append(char(c.unicode()));
    } else {
        out.reserve(text.size() * 2 + 1);
        out.append('\1');
        out.append(WideToBytes(text));
    }
    return out;
}

QByteArray AnsiToFlaggedChars(const QByteArray &text, int codePage)
{
    return WideToFlaggedChars(CodePageToWide(text, codePage));
}

void FlaggedBytesToWide(const QByteArray &flagged, QString &target)
{
    if (flagged.isEmpty())
        return;
    // Empty input, or a first byte other than 0 or 1, leaves target unchanged.
    if (flagged[0] == '\1')
        target = BytesToWide(flagged.mid(1));
    else if (flagged[0] == '\0')
        target = QString::fromLatin1(flagged.mid(1));
}

QString WideStringReplaceAll(const QString &text, const QString &pattern, const QString &replacement)
{
    // An empty pattern would match everywhere, so the text is returned unchanged.
    if (pattern.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(pattern, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        // The search resumes after each match, so matches never overlap: in aaa, replacing aa with
        // b gives ba.
        from = at + pattern.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString WideLowerCase(const QString &text, int codePage)
{
    const CaseTables &t = ansiCaseTables(codePage);
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out.at(i).unicode();
        // Only units below 256 are mapped, each looked up as if it were a byte of the code page.
        if (u < 256)
            out[i] = QChar(char16_t(t.lower[u]));
    }
    return out;
}

QByteArray AnsiUpperCaseEach(const QByteArray &text, int codePage)
{
    const CaseTables &t = ansiCaseTables(codePage);
    QByteArray out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        // Zero bytes are kept as they are.
        if (b != 0)
            out[i] = char(t.upper[b]);
    }
    return out;
}

// --------------------------------------------------- packed cell parts

const QByteArray CellDataPartMarker("\xFF\x00\xFF\x63", 4);

namespace {

// Where needle first stands in data at or after from, or -1. Cell data are
// short and the marker opens with a byte text rarely holds, so a scan for
// the first byte beats a general search.
qsizetype FindBytes(QByteArrayView data, QByteArrayView needle, qsizetype from)
{
    // A from past the end finds npos and so returns -1.
    const size_t at = std::string_view(data.data(), size_t(data.size()))
                          .find(std::string_view(needle.data(), size_t(needle.size())), size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

// Where the opening of the part named key (marker, key, marker) first
// stands in data, or -1: the first marker that key and a marker follow.
// Asked several times a formula cell, of a few dozen bytes.
qsizetype FindPartOpening(QByteArrayView data, QByteArrayView key)
{
    static_assert(sizeof(quint32) == 4);
    Q_ASSERT(CellDataPartMarker.size() == 4);
    quint32 marker = 0;
    std::memcpy(&marker, CellDataPartMarker.constData(), 4);
    const auto markerAt = [&data](qsizetype at) {
        quint32 word = 0;
        // memcpy reads a four-byte word at any offset, whether aligned or not.
        std::memcpy(&word, data.data() + at, 4);
        return word;
    };
    // An opening needs two markers and the key, 8 + key.size() bytes, so memchr looks only at
    // starts where that many bytes remain.
    const qsizetype need = 8 + key.size();
    const char *p = data.data();
    for (qsizetype at = 0; at + need <= data.size();) {
        const void *next = std::memchr(p + at, CellDataPartMarker[0], size_t(data.size() - need - at + 1));
        if (!next)
            return -1;
        at = static_cast<const char *>(next) - p;
        // A match needs the marker, the key and a second marker right after it; otherwise the
        // search moves on by one byte, so an opening inside an earlier candidate is still found.
        if (markerAt(at) == marker && markerAt(at + 4 + key.size()) == marker &&
            std::equal(key.begin(), key.end(), p + at + 4))
            return at;
        ++at;
    }
    return -1;
}

// The bounds of the part named key in data: where its opening starts and
// its value starts and ends (the closing marker, or -1 without one); false
// when data holds no such part.
bool FindPart(QByteArrayView data, QByteArrayView key, qsizetype &at, qsizetype &valueFrom,
              qsizetype &close)
{
    at = FindPartOpening(data, key);
    if (at < 0)
        return false;
    // The value starts after marker, key and marker, and the first marker after valueFrom ends it.
    valueFrom = at + 2 * CellDataPartMarker.size() + key.size();
    close = FindBytes(data, CellDataPartMarker, valueFrom);
    return true;
}

}  // namespace

QByteArrayView CellDataPartView(const QByteArray &data, QByteArrayView key)
{
    qsizetype at = 0, valueFrom = 0, close = 0;
    // A part without a closing marker counts as absent here.
    if (!FindPart(data, key, at, valueFrom, close) || close < 0)
        return {};
    return QByteArrayView(data).sliced(valueFrom, close - valueFrom);
}

QByteArray GetCellDataPart(const QByteArray &data, const QByteArray &key)
{
    const QByteArrayView part = CellDataPartView(data, key);
    // A part found, even an empty one, is a piece of data as mid gives it.
    return part.data() ? data.mid(part.data() - data.constData(), part.size()) : QByteArray();
}

void SetCellDataPart(QByteArray &data, const QByteArray &key, QByteArrayView value)
{
    qsizetype at = data.size(), valueFrom = 0, close = 0;
    // A value without its closing marker runs to the end: what stood before
    // it is kept and the new part put in its place. A new part goes last.
    qsizetype partEnd = data.size();
    // Setting key K to v in empty data gives marker, K, marker, v, marker, 14 bytes in all.
    if (FindPart(data, key, at, valueFrom, close) && close >= 0)
        partEnd = close + CellDataPartMarker.size();
    else if (at < 0)
        at = data.size();
    // An empty value removes the old part with its closing marker, or does nothing when there was
    // no part, since at and partEnd are then both data.size().
    if (value.isEmpty()) {
        data.remove(at, partEnd - at);
        return;
    }
    // The part: its opening, the value and a closing marker, copied into
    // place with what followed the old part after it.
    const QByteArray tail = data.mid(partEnd);
    data.resize(at + 3 * CellDataPartMarker.size() + key.size() + value.size() + tail.size());
    char *to = data.data() + at;
    for (const QByteArrayView piece : {QByteArrayView(CellDataPartMarker), QByteArrayView(key),
                                       QByteArrayView(CellDataPartMarker), QByteArrayView(value),
                                       QByteArrayView(CellDataPartMarker), QByteArrayView(tail)}) {
        // Empty pieces skip memcpy, since an empty view may have a null data pointer.
        if (!piece.isEmpty())
            std::memcpy(to, piece.data(), size_t(piece.size()));
        to += piece.size();
    }
}

}  // namespace XLSBase
