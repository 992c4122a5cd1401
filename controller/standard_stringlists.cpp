#include "standard_stringlists.h"

#include "qvcodepages.h"

#include <QFile>
#include <QSaveFile>

namespace standard_stringlists {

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
    // Only the suite reads these lists: UTF-8, so that no name or address
    // outside the system's code page is lost.
    return SaveTextLines(fileName, out, File_utils::TTextEncoding::Utf8WithSignature);
}

QString TStandardStringlist::StandardSyntaxAdvice()
{
    return QStringLiteral("; Use ; or [ to start a comment line");
}

}  // namespace standard_stringlists
