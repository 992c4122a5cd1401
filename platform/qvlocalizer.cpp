#include "qvlocalizer.h"

#include <QDir>

namespace qvlocalizer {

void TKLocalizerOnFly::Init(const QString &folder, const QString &program)
{
    FFolder = folder;
    FLanguages.clear();
    const QString prefix = program + u'.';
    const QStringList files =
        QDir(folder).entryList({prefix + QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // "<program>.<language>.lng": the language is what lies between.
        const QString language = file.mid(prefix.size()).chopped(4);
        if (!language.isEmpty() && !language.contains(u'.'))
            FLanguages.append(language);
    }
}

TKLocalizerOnFly &Localizer()
{
    static TKLocalizerOnFly localizer;
    return localizer;
}

}  // namespace qvlocalizer
