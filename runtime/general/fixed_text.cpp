#include "fixed_text.h"

#include <algorithm>
#include <cstring>

namespace fixed_text {

QString Read(const char16_t *field, int capacity)
{
    int n = 0;
    while (n < capacity && field[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar *>(field), n);
}

void Write(char16_t *field, int capacity, const QString &text)
{
    std::memset(field, 0, sizeof(char16_t) * capacity);
    int n = std::min<int>(text.size(), capacity - 1);
    // A cut never leaves the first half of a surrogate pair behind.
    if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate())
        --n;
    std::memcpy(field, text.utf16(), sizeof(char16_t) * n);
}

}  // namespace fixed_text
