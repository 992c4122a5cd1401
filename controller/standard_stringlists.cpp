#include "standard_stringlists.h"

#include "qvcodepages.h"

#include <QFile>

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
    return SaveTextLines(fileName, out, SaveEncoding);
}

QString TStandardStringlist::StandardSyntaxAdvice()
{
    return QStringLiteral("; Use ; or [ to start a comment line");
}

}  // namespace standard_stringlists
