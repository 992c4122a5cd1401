#include "standard_stringlists.h"

#include "qvcodepages.h"

#include <QFile>
#include <QSaveFile>

namespace standard_stringlists {

bool LoadTextLines(const QString &fileName, QStringList &lines)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = qvcodepages::ToUnicode(bytes.mid(2), qvcodepages::CP_UTF16LE);
    else if (bytes.startsWith("\xFE\xFF"))
        text = qvcodepages::ToUnicode(bytes.mid(2), qvcodepages::CP_UTF16BE);
    else
        text = qvcodepages::ToUnicode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    lines = text.split(u'\n');
    // A final line break does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

bool SaveTextLines(const QString &fileName, const QStringList &lines, TTextEncoding encoding)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    f.write(encoding == TTextEncoding::Utf8WithSignature ? "\xEF\xBB\xBF" + text.toUtf8()
                                                         : qvcodepages::FromUnicode(text));
    return f.commit();
}

void TStandardStringlist::LoadFromFile(const QString &fileName)
{
    QStringList lines;
    if (!LoadTextLines(fileName, lines))
        return;
    clear();
    for (const QString &l : lines)
        if (!l.isEmpty() && !l.startsWith(u';') && !l.startsWith(u'['))
            append(l);
}

bool TStandardStringlist::SaveToFile(const QString &fileName) const
{
    if (isEmpty())
        return true;
    QStringList out{QStringLiteral("; QUORVANE TOOLS"), Header};
    out += *this;
    return SaveTextLines(fileName, out);
}

QString TStandardStringlist::StandardSyntaxAdvice()
{
    return QStringLiteral("; Use ; or [ to start a comment line");
}

}  // namespace standard_stringlists
