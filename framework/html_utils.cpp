/*
 * Loads character entities: reading clears the list, then reads through the base class, whose
 * entries arrive at AddIfFormatOK. That splits each line at the first tab, else the first blank,
 * and stores the entity with its character code. EntityRecList gives one shared list.
 */
#include "html_utils.h"

#include "My_string_functions.h"

namespace html_utils {

bool TEntityRecList::LoadedFromFile(const QString &fileName)
{
    Clear();
    return TSimpleUserTextFileReader::LoadedFromFile(fileName);
}

void TEntityRecList::AddIfFormatOK(const QString &entry)
{
    qsizetype k = entry.indexOf(u'\t');
    if (k < 0)
        k = entry.indexOf(u' ');
    // k is 0-based here: at least one character before it.
    if (k < 1 || !entry.startsWith(u'&'))
        return;
    TEntity_rec rec;
    rec.p = entry.left(k);
    const QString rest = My_string_functions::TrimBlanks(QStringView(entry).sliced(k + 1)).toString();
    bool isNumber = false;
    // "&lt; $3C" reads hex and gives 60, and "&amp;\t38" gives 38. For "&amp; &", which is not a
    // number, the code is that of '&', which is 38.
    const int value = rest.startsWith(u'$') ? rest.mid(1).toInt(&isNumber, 16) : rest.toInt(&isNumber);
    rec.n = isNumber ? value : (rest.isEmpty() ? 0 : rest[0].unicode());
    items.push_back(std::make_unique<TEntityRecHolder>(rec));
}

TEntityRecList &EntityRecList()
{
    static TEntityRecList list;
    return list;
}

}  // namespace html_utils
