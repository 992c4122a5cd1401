#pragma once
// Zero-terminated UTF-16 texts in fixed-size record fields.

#include <QString>

namespace fixed_text {

// The text up to the first zero unit (or the whole field).
QString Read(const char16_t *field, int capacity);
// Zero-fills the field, then copies at most capacity - 1 units of text.
void Write(char16_t *field, int capacity, const QString &text);

}  // namespace fixed_text
