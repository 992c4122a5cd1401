/*
 * Builds, on first use, one list of the system's installed languages by English name: each name
 * gets one record, whose identifier is the user's default when both share a primary language;
 * every identifier is still kept in all_LCIDS. Names are sorted once built.
 */
#include "language_detailsU.h"

#include "Logging_utilities.h"
#include "qvlocales.h"

namespace language_detailsU {

namespace {

// Windows locale identifiers keep the primary language in the low 10 bits.
bool samePrimaryLanguage(std::uint32_t a, std::uint32_t b) { return (a & 0x3FF) == (b & 0x3FF); }

}  // namespace

TQVLanguages::TQVLanguages()
{
    Logging_utilities::LogIfKeeping(QStringLiteral("system languages: "));
    const std::uint32_t userDefault = qvplatform::UserDefaultLCID();
    for (const qvplatform::InstalledLocale &locale : qvplatform::InstalledLocales()) {
        all_LCIDS.push_back(locale.lcid);
        // A repeated name keeps its first record.
        if (records.contains(locale.englishLanguage))
            continue;
        // For example, default 0x0809 and locale 0x0409 share primary 0x09, so 0x0809 is stored.
        const std::uint32_t lcid =
            samePrimaryLanguage(userDefault, locale.lcid) ? userDefault : locale.lcid;
        records.insert(locale.englishLanguage, {locale.englishLanguage, lcid, true});
        ListOfAllNames << locale.englishLanguage;
        Logging_utilities::LogIfKeeping(u'\t' + locale.englishLanguage);
    }
    ListOfAllNames.sort();
    Modified = false;
}

void TQVLanguages::RemoveFromAvailable(const QString &languageName)
{
    // The record goes only when the name was listed.
    if (ListOfAllNames.removeOne(languageName))
        records.remove(languageName);
}

TQVLanguages &QVLanguages()
{
    static TQVLanguages languages;
    return languages;
}

}  // namespace language_detailsU
