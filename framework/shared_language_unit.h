#pragma once
// The holder of one language record, the form in which a language travels
// between the programs of the suite.

#include "Wdef.h"

#include <QIODevice>
#include <QString>

namespace shared_language_unit {

class TLangDetailsHolder {
public:
    explicit TLangDetailsHolder(const Wdef::fixed_lang_details_rec32 &details) : data(details) {}

    Wdef::fixed_lang_details_rec32 data;

    QString LanguageName() const;
    // The record's 1040 bytes exactly.
    bool SaveToStream(QIODevice &stream) const;
    bool ReadFromStream(QIODevice &stream);

    // Extra word characters: at most ten.
    bool SetAllowables(const QString &s);
    // At most 100 characters.
    bool SetWinFontName(const QString &name);
    bool SetWinFontSize(quint8 size);
    bool SetCustomLanguage(bool custom);
    bool SetPreference(quint8 preference);
    bool SetHyphenBreaks(bool breaks);
};

}  // namespace shared_language_unit
