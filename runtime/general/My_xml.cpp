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

void AppendEscaped(QString &out, const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
                ++i;
            } else {
                continue;
            }
        } else if (QChar::isLowSurrogate(c)) {
            continue;
        }
        if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || c == 0xFFFE || c == 0xFFFF)
            continue;
        if (c > 127 || c == u'<' || c == u'>' || c == u'&' || c == u'\'' || c == u'"') {
            out += QStringLiteral("&#");
            out += QString::number(quint32(c));
            out += u';';
        } else {
            out += QChar(char16_t(c));
        }
    }
}

}  // namespace My_xml
