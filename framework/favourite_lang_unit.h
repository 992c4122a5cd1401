#pragma once
// The user's languages and their file "language_choices.ini": one section
// per language, named after the language for a system language and
// "Custom Language n" for one the user defined.

#include "Inifileu2.h"
#include "shared_language_unit.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace favourite_lang_unit {

// Values of the record's preference byte.
enum lang_preference_type : quint8 {
    lp_not_installed = 0,
    lp_available = 1,
    lp_alternative = 2,
    lp_main = 3
};

class TFavouriteLangs {
public:
    int Count() const { return int(fItems.size()); }
    int Add(const Wdef::fixed_lang_details_rec32 &details);
    void Clear() { fItems.clear(); }
    void Delete(int index);
    int IndexOf(const QString &languageName) const;
    void AddToFavourites(const Wdef::fixed_lang_details_rec32 &details);
    void RemoveFromFavourites(const Wdef::fixed_lang_details_rec32 &details);
    // A copy of entry i; zeros outside the list.
    Wdef::fixed_lang_details_rec32 GetLangDetails(int index) const;
    void PutLangDetails(int index, const Wdef::fixed_lang_details_rec32 &details);
    quint8 GetPreference(int index) const;
    // At most one main language: making one main makes the former main one
    // an alternative.
    void SetLanguagePreference(int index, quint8 value);

    // Loads every language of the file, ordered by language name: the
    // system languages named in allNames and every user-defined one. False
    // (and the list untouched) when the file is missing or cannot be read
    // (Inifileu2::TMyMemIniFile::ReadProblem, then also in ReadProblem).
    bool ReadAllFavouritesFromFile(const QString &fileName, const QStringList &allNames);
    QString ReadProblem() const { return fReadProblem; }
    // Rewrites the file (through a temporary file); user-defined languages
    // are numbered 1, 2, ... in list order. False when it could not be
    // written, or when the file there cannot be read (it is left as it is).
    bool SaveAllFavouritesToFile(const QString &fileName) const;

    static bool ReadLanguageSection(const QString &section, const Inifileu2::TMyMemIniFile &ini,
                                    Wdef::fixed_lang_details_rec32 &details);
    static bool WriteLanguageSection(const QString &section, Inifileu2::TMyMemIniFile &ini,
                                     const Wdef::fixed_lang_details_rec32 &details);

private:
    std::vector<std::unique_ptr<shared_language_unit::TLangDetailsHolder>> fItems;
    QString fReadProblem;
};

}  // namespace favourite_lang_unit
