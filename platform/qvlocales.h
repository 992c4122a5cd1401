#pragma once
// The installed languages of the system (what the platform's list of
// installed locales gives on Windows), taken from ICU's locale data.

#include <QList>
#include <QString>

#include <cstdint>

namespace qvplatform {

struct InstalledLocale {
    std::uint32_t lcid;       // Windows locale identifier
    QString englishLanguage;  // the language's English name ("French")
    QString name;             // ICU's locale name ("fr_CA")
};

// Every locale ICU knows that has a Windows locale identifier, in ICU's order.
QList<InstalledLocale> InstalledLocales();
// The locale identifier of the user's default locale (0 when it has none).
std::uint32_t UserDefaultLCID();
// ICU's name of the locale of a locale identifier ("tr_TR" for 0x041F);
// empty when the identifier names none.
QString LocaleNameFromLCID(std::uint32_t lcid);
// The English name of the country or region of a locale identifier
// ("Canada" for 0x0C0C); empty when the identifier names none.
QString CountryFromLCID(std::uint32_t lcid);

}  // namespace qvplatform
