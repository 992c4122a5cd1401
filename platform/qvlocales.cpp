/*
 * Maps between Windows locale identifiers and ICU locales through ICU's C API: the installed list
 * keeps only ICU locales that have an identifier, and the country lookup goes through the
 * identifier's ICU name.
 */
#include "qvlocales.h"

#include <unicode/uloc.h>

namespace qvplatform {

QList<InstalledLocale> InstalledLocales()
{
    QList<InstalledLocale> out;
    const int32_t count = uloc_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        const char *locale = uloc_getAvailable(i);
        const uint32_t lcid = uloc_getLCID(locale);
        // Locales without a Windows identifier are skipped.
        if (lcid == 0)
            continue;
        UChar buffer[128];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = uloc_getDisplayLanguage(locale, "en", buffer, 128, &status);
        if (U_FAILURE(status) || n <= 0)
            continue;
        // The length is capped at 127 UChars, so the copy stays inside the 128-unit buffer.
        out.append({lcid, QString(reinterpret_cast<const QChar *>(buffer), qMin(n, 127)),
                    QString::fromLatin1(locale)});
    }
    return out;
}

std::uint32_t UserDefaultLCID() { return uloc_getLCID(uloc_getDefault()); }

QString LocaleNameFromLCID(std::uint32_t lcid)
{
    // Zero never names a locale, so ICU is not asked.
    if (lcid == 0)
        return {};
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLocaleForLCID(lcid, locale, ULOC_FULLNAME_CAPACITY, &status);
    if (U_FAILURE(status))
        return {};
    return QString::fromLatin1(locale);
}

QString CountryFromLCID(std::uint32_t lcid)
{
    // An empty name, from zero or an unknown identifier, ends the lookup with an empty result.
    const QByteArray locale = LocaleNameFromLCID(lcid).toLatin1();
    if (locale.isEmpty())
        return {};
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = uloc_getDisplayCountry(locale.constData(), "en", buffer, 128, &status);
    if (U_FAILURE(status) || n <= 0)
        return {};
    return QString(reinterpret_cast<const QChar *>(buffer), qMin(n, 127));
}

}  // namespace qvplatform
