#pragma once
// Every language the system knows, by English name, for the user to choose
// his own languages from.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace language_detailsU {

struct TMyLangRec {
    QString name;
    std::uint32_t lcid = 0;
    bool installed = false;
};

class TQVLanguages {
public:
    // Builds the list from the system's installed locales.
    TQVLanguages();

    std::vector<std::uint32_t> all_LCIDS;
    // Sorted language names, each with its record.
    QStringList ListOfAllNames;
    QHash<QString, TMyLangRec> records;
    bool Modified = false;

    int AllLanguagesCount() const { return int(ListOfAllNames.size()); }
    void RemoveFromAvailable(const QString &languageName);
};

// The one list of the controller, made on first use.
TQVLanguages &QVLanguages();

}  // namespace language_detailsU
