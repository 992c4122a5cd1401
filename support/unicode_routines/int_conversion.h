#pragma once
// The suite's conversion of a text to a 32-bit integer, as its number
// fields and colour texts expect it: optional leading blanks, an optional
// sign, then decimal digits, or "$" or "0x" and hexadecimal digits. Nothing
// may follow the digits. Decimal values must fit in 32 bits; hexadecimal
// ones may use all 32 bits (above $7FFFFFFF they read as negative).

#include <QStringView>

namespace int_conversion {

bool TryStrToInt(QStringView text, qint32 *value);

}  // namespace int_conversion
