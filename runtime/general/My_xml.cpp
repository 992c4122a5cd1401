#include "My_xml.h"

namespace My_xml {

QString LegalXMLElementTypeNamefromString(const QString &text)
{
    QString name;
    name.reserve(text.size() + 1);
    for (QChar c : text) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                        (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
        name += ok ? c : u'_';
    }
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        name.prepend(u'_');
    return name;
}

namespace {

// Characters below 128 that go out as they are: ASCII from space up, other than
// the five XML specials, and TAB, LF and CR.
constexpr bool PlainAscii(char16_t c)
{
    if (c >= 0x20 && c <= 0x7F)
        return c != u'<' && c != u'>' && c != u'&' && c != u'\'' && c != u'"';
    return c == 0x9 || c == 0xA || c == 0xD;
}

struct TPlainTable {
    bool plain[128];
    constexpr TPlainTable() : plain()
    {
        for (char16_t c = 0; c < 128; ++c)
            plain[c] = PlainAscii(c);
    }
};
constexpr TPlainTable Plain;

// Appends "&#N;" for the code point.
void AppendReference(QString &out, char32_t c)
{
    char16_t ref[16];
    char16_t *end = ref + 16, *p = end;
    *--p = u';';
    do {
        *--p = char16_t(u'0' + c % 10);
        c /= 10;
    } while (c);
    *--p = u'#';
    *--p = u'&';
    out.append(reinterpret_cast<const QChar *>(p), end - p);
}

}  // namespace

QStringView Escaped(QStringView text, QString &scratch)
{
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    const char16_t *p = begin;
    while (p < end && *p < 128 && Plain.plain[*p])
        ++p;
    if (p == end)
        return text;
    scratch.truncate(0);
    scratch.append(reinterpret_cast<const QChar *>(begin), p - begin);
    AppendEscaped(scratch, text.sliced(p - begin));
    return scratch;
}

void AppendEscaped(QString &out, QStringView text)
{
    // One pass: runs of plain characters are appended whole, every other
    // character is escaped or left out where it stands.
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    const char16_t *run = p;
    while (p < end) {
        const char16_t u = *p;
        if (u < 128 && Plain.plain[u]) {
            ++p;
            continue;
        }
        if (p > run)
            out.append(reinterpret_cast<const QChar *>(run), p - run);
        char32_t c = u;
        ++p;
        if (QChar::isHighSurrogate(u)) {
            if (p < end && QChar::isLowSurrogate(*p)) {
                c = QChar::surrogateToUcs4(u, *p);
                ++p;
            } else {
                c = 0;  // an unpaired half is left out
            }
        } else if (QChar::isLowSurrogate(u)) {
            c = 0;
        }
        run = p;
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            continue;  // forbidden in XML (TAB, LF and CR are plain)
        AppendReference(out, c);
    }
    if (p > run)
        out.append(reinterpret_cast<const QChar *>(run), p - run);
}

}  // namespace My_xml
