/*
 * Parses a signed 32-bit integer by hand, one UTF-16 unit at a time, and returns false at the
 * first unit that is not a digit of the chosen base, leaving *value untouched.
 */
#include "int_conversion.h"

namespace int_conversion {

bool TryStrToInt(QStringView text, qint32 *value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, blanks only, or a bare sign, "$" or "0x" with no digits after it all fail here.
    if (i >= n)
        return false;
    // The limit is checked after each digit. Decimal allows 2147483647, or 2147483648 after a
    // minus sign. Hexadecimal allows up to $FFFFFFFF whatever the sign.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > limit)
            return false;
    }
    // Negation is done in unsigned arithmetic and wraps. "-2147483648" gives the bits 0x80000000,
    // the lowest qint32, and "-$1" gives -1.
    const quint32 bits = negative ? quint32(0u - quint32(v)) : quint32(v);
    *value = qint32(bits);
    return true;
}

}  // namespace int_conversion
