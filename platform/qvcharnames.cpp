/*
 * Looks up a code point's Unicode name through ICU; codes past U+10FFFF, codes without a name and
 * failed lookups give an empty string.
 */
#include "qvcharnames.h"

#include <unicode/uchar.h>

namespace qvcharnames {

QString CardinalToUnicodeName(quint32 code)
{
    if (code > 0x10FFFF)
        return {};
    char buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_charName(UChar32(code), U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
    if (U_FAILURE(status) || n <= 0)
        return {};
    return QString::fromLatin1(buffer, n);
}

}  // namespace qvcharnames
