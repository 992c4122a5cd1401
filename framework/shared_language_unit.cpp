#include "shared_language_unit.h"

#include "fixed_text.h"

#include <iterator>

namespace shared_language_unit {

QString TLangDetailsHolder::LanguageName() const
{
    return fixed_text::Read(data.language_name, int(std::size(data.language_name)));
}

bool TLangDetailsHolder::SaveToStream(QIODevice &stream) const
{
    return stream.write(reinterpret_cast<const char *>(&data), sizeof data) == qint64(sizeof data);
}

bool TLangDetailsHolder::ReadFromStream(QIODevice &stream)
{
    Wdef::fixed_lang_details_rec32 read;
    if (stream.read(reinterpret_cast<char *>(&read), sizeof read) != qint64(sizeof read))
        return false;
    data = read;
    return true;
}

bool TLangDetailsHolder::SetAllowables(const QString &s)
{
    // The ten units and the unit after them, which ends them.
    char16_t units[11] = {};
    fixed_text::Write(units, 11, s.left(10));
    std::copy(units, units + 10, data.extra_symbols);
    data.extra_symbols_end = 0;
    return true;
}

bool TLangDetailsHolder::SetWinFontName(const QString &name)
{
    fixed_text::Write(data.font.name, int(std::size(data.font.name)), name);
    return true;
}

bool TLangDetailsHolder::SetWinFontSize(quint8 size)
{
    data.font.size = size;
    return true;
}

bool TLangDetailsHolder::SetCustomLanguage(bool custom)
{
    data.custom_language = custom;
    return true;
}

bool TLangDetailsHolder::SetPreference(quint8 preference)
{
    data.preference = preference;
    return true;
}

bool TLangDetailsHolder::SetHyphenBreaks(bool breaks)
{
    data.hyphen_breaks = breaks;
    return true;
}

}  // namespace shared_language_unit
