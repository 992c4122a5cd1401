/*
 * Holds the user's favourite languages as fixed-size language records and reads or writes them as
 * sections of an ini file. Reading gathers every numbered custom section and each known system
 * language that has a section, sorts them by language name and loads each name once through
 * ReadLanguageSection. Saving numbers the custom sections again from 1 in list order. It builds
 * the text in a fresh in-memory ini and passes it to the real file only when that file can be
 * read. Setting a language as main first demotes every current main language to alternative.
 */
#include "favourite_lang_unit.h"

#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "fixed_text.h"
#include "myUnicodeNew.h"
#include "qvcodepages.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace favourite_lang_unit {

using Wdef::fixed_lang_details_rec32;

namespace {

// Prefix of the user's sections. Saving appends 1, 2 and so on, while reading accepts any number.
const QString kCustom = QStringLiteral("Custom Language ");
// Indexed by the preference values, so its order must follow them. Writing clamps to lp_main, so
// lp_main is the highest index.
const QString kPreferenceWords[] = {
    QStringLiteral("language not installed in system"), QStringLiteral("available language"),
    QStringLiteral("alternative language"), QStringLiteral("main language")};

QString nameOf(const fixed_lang_details_rec32 &d)
{
    return fixed_text::Read(d.language_name, int(std::size(d.language_name)));
}

// Control characters are written as {CHR(n)} so the ini line stays whole.
QString readableSymbols(const QString &work)
{
    QString out;
    for (QChar c : work)
        out += c.unicode() < 32 ? QStringLiteral("{CHR(%1)}").arg(c.unicode()) : QString(c);
    return out;
}

QString workSymbols(const QString &readable)
{
    QString s = readable;
    myUnicodeNew::MyFormatValidNumberStr(s);
    return s;
}

// Short string fields: a length byte, then at most 128 bytes.
QString readShort(const quint8 (&field)[129], int codepage)
{
    return qvcodepages::ToUnicode(reinterpret_cast<const char *>(field + 1),
                                  std::min<int>(field[0], 128), codepage);
}

void writeShort(quint8 (&field)[129], const QString &text, int codepage)
{
    // Zero-filling first leaves no stale bytes from a longer earlier text. A 130-byte encoding
    // keeps 128 bytes with length byte 128.
    const QByteArray bytes = qvcodepages::FromUnicode(text, codepage).left(128);
    std::fill(std::begin(field), std::end(field), 0);
    field[0] = quint8(bytes.size());
    std::copy(bytes.begin(), bytes.end(), field + 1);
}

}  // namespace

// Returns the new item's index. It does no duplicate check; AddToFavourites does that.
int TFavouriteLangs::Add(const fixed_lang_details_rec32 &details)
{
    fItems.push_back(std::make_unique<shared_language_unit::TLangDetailsHolder>(details));
    return Count() - 1;
}

// An out-of-range index, including the -1 from a failed IndexOf, does nothing.
void TFavouriteLangs::Delete(int index)
{
    if (index >= 0 && index < Count())
        fItems.erase(fItems.begin() + index);
}

// Exact, case-sensitive comparison. It returns the first match or -1.
int TFavouriteLangs::IndexOf(const QString &languageName) const
{
    for (int i = 0; i < Count(); ++i)
        if (fItems[i]->LanguageName() == languageName)
            return i;
    return -1;
}

void TFavouriteLangs::AddToFavourites(const fixed_lang_details_rec32 &details)
{
    if (IndexOf(nameOf(details)) < 0)
        Add(details);
}

void TFavouriteLangs::RemoveFromFavourites(const fixed_lang_details_rec32 &details)
{
    Delete(IndexOf(nameOf(details)));
}

fixed_lang_details_rec32 TFavouriteLangs::GetLangDetails(int index) const
{
    // An out-of-range index gives a value-initialised record, so GetPreference then returns 0.
    if (index < 0 || index >= Count())
        return fixed_lang_details_rec32{};
    return fItems[index]->data;
}

void TFavouriteLangs::PutLangDetails(int index, const fixed_lang_details_rec32 &details)
{
    if (index >= 0 && index < Count())
        fItems[index]->data = details;
}

quint8 TFavouriteLangs::GetPreference(int index) const { return GetLangDetails(index).preference; }

void TFavouriteLangs::SetLanguagePreference(int index, quint8 value)
{
    // Every main language is demoted even when index is out of range. In that case no item is main
    // afterwards.
    if (value == lp_main)
        for (auto &item : fItems)
            if (item->data.preference == lp_main)
                item->SetPreference(lp_alternative);
    if (index >= 0 && index < Count())
        fItems[index]->SetPreference(value);
}

bool TFavouriteLangs::ReadLanguageSection(const QString &section,
                                          const Inifileu2::TMyMemIniFile &ini,
                                          fixed_lang_details_rec32 &d)
{
    // A missing section returns false and leaves d as it was. Otherwise d is reset, and each
    // absent key takes the default shown.
    if (!ini.SectionExists(section))
        return false;
    d = fixed_lang_details_rec32{};
    auto str = [&](const char *key, const QString &def) {
        return ini.ReadString(section, QLatin1String(key), def);
    };
    auto num = [&](const char *key, int def) { return ini.ReadInteger(section, QLatin1String(key), def); };
    auto flag = [&](const char *key) { return ini.ReadBool(section, QLatin1String(key), false); };
    auto clamp16 = [](int v) { return quint16(std::clamp(v, 0, 0xFFFF)); };
    auto clamp8 = [](int v) { return quint8(std::clamp(v, 0, 0xFF)); };

    // Only the first 50 characters of the name are kept.
    const QString name = str("language name", QString()).left(50);
    Logging_utilities::LogIfKeeping(QStringLiteral("loading language ") + name);
    fixed_text::Write(d.language_name, int(std::size(d.language_name)), name);
    // A section named "Custom Language 2" holding the name "Scots" is marked custom. So is any
    // section whose name key differs from its section name.
    d.custom_language = section != name;
    d.sort_as_in = num("sort as in", 0);
    const QString preference = str("preference", kPreferenceWords[lp_available]);
    d.preference = lp_available;
    // An unrecognised word leaves lp_available.
    for (quint8 p : {lp_not_installed, lp_alternative, lp_main})
        if (preference == kPreferenceWords[p])
            d.preference = p;
    d.hyphen_breaks = flag("hyphen breaks word");
    // Out-of-range numbers are clamped rather than wrapped: -5 becomes 0 and 70000 becomes 65535.
    d.windows_codepage = clamp16(num("Windows codepage", 1252));
    d.dos_codepage = clamp16(num("Dos codepage", 850));
    fixed_text::Write(d.font.name, int(std::size(d.font.name)), str("font name", QStringLiteral("Arial")));
    d.font.charset = clamp8(num("font character set", 0));
    d.font.size = clamp8(num("font size", 10));
    // The extra symbols are set through a holder and copied back. The fields that follow are then
    // written on top of its result.
    shared_language_unit::TLangDetailsHolder holder(d);
    holder.SetAllowables(workSymbols(str("extra ANSI symbols within a word", QString())));
    d = holder.data;
    d.allow_extra_at_start = flag("allow extra symbols at start of word");
    d.allow_extra_at_end = flag("allow extra symbols at end of word");
    // The accents are encoded in the code page read above, so that page must be read first.
    writeShort(d.lower_accents, str("ANSI lower case accents", QString()), d.windows_codepage);
    writeShort(d.upper_accents, str("ANSI upper case accents", QString()), d.windows_codepage);
    return true;
}

bool TFavouriteLangs::WriteLanguageSection(const QString &section, Inifileu2::TMyMemIniFile &ini,
                                           const fixed_lang_details_rec32 &d)
{
    auto put = [&](const char *key, const QString &value) {
        ini.WriteString(section, QLatin1String(key), value);
    };
    put("language name", nameOf(d));
    put("sort as in", QString::number(d.sort_as_in));
    // A preference above lp_main is written as the main-language word.
    put("preference", kPreferenceWords[std::min<int>(d.preference, lp_main)]);
    ini.WriteBool(section, QStringLiteral("hyphen breaks word"), d.hyphen_breaks);
    put("Windows codepage", QString::number(d.windows_codepage));
    put("Dos codepage", QString::number(d.dos_codepage));
    put("font name", fixed_text::Read(d.font.name, int(std::size(d.font.name))));
    put("font character set", QString::number(d.font.charset));
    put("font size", QString::number(d.font.size));
    // Control characters become "{CHR(n)}" so that the ini line stays whole.
    put("extra ANSI symbols within a word",
        readableSymbols(fixed_text::Read(d.extra_symbols, int(std::size(d.extra_symbols)))));
    ini.WriteBool(section, QStringLiteral("allow extra symbols at start of word"), d.allow_extra_at_start);
    ini.WriteBool(section, QStringLiteral("allow extra symbols at end of word"), d.allow_extra_at_end);
    put("ANSI lower case accents", readShort(d.lower_accents, d.windows_codepage));
    put("ANSI upper case accents", readShort(d.upper_accents, d.windows_codepage));
    return true;
}

bool TFavouriteLangs::ReadAllFavouritesFromFile(const QString &fileName, const QStringList &allNames)
{
    Logging_utilities::LogIfKeeping(QStringLiteral("attempting to read languages file ") + fileName);
    // A nested call while a read is running fails the guard and returns false, leaving the list
    // untouched.
    static Mykpsmall::TReentryFlag busy;
    Mykpsmall::TReentryGuard guard(busy);
    fReadProblem.clear();
    // A link to nothing is read, and so named: a save would replace it.
    if (!guard.entered() || (!QFile::exists(fileName) && !QFileInfo(fileName).isSymLink()))
        return false;
    const Inifileu2::TMyMemIniFile ini(fileName);
    fReadProblem = ini.ReadProblem();
    // The list is cleared only after a clean parse, so a failed read keeps the current favourites.
    if (!fReadProblem.isEmpty())
        return false;
    // Sort key (language name) and section, every user-defined section
    // whatever its number, then the system languages that have a section.
    QList<QPair<QString, QString>> found;
    static const QRegularExpression custom(QStringLiteral("^Custom Language [0-9]+$"));
    for (const QString &section : ini.ReadSections())
        if (custom.match(section).hasMatch())
            found.append({ini.ReadString(section, QStringLiteral("language name"), {}), section});
    for (const QString &name : allNames)
        if (ini.SectionExists(name))
            found.append({name, name});
    // The sort is stable, so custom sections stay ahead of a system section with the same name.
    // The names set below then keeps the custom one. For example, "Custom Language 3" named
    // "Welsh" wins over section "Welsh".
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    Clear();
    // Each name once, found in a hash: a long file loads in linear time.
    QSet<QString> names;
    for (const auto &f : found) {
        fixed_lang_details_rec32 d;
        // The duplicate check uses the name as stored, which is cut to 50 characters.
        if (ReadLanguageSection(f.second, ini, d) && !names.contains(nameOf(d))) {
            names.insert(nameOf(d));
            Add(d);
        }
        Mykpsmall::MyYieldProcess();
    }
    return true;
}

bool TFavouriteLangs::SaveAllFavouritesToFile(const QString &fileName) const
{
    // Built in memory first, so an unreadable target file is never touched.
    Inifileu2::TMyMemIniFile ini(QString{});
    int custom = 0;
    for (const auto &item : fItems) {
        // Custom sections are numbered by their order in the list, starting at 1.
        const QString section = item->data.custom_language ? kCustom + QString::number(++custom)
                                                            : item->LanguageName();
        if (!WriteLanguageSection(section, ini, item->data))
            return false;
    }
    Inifileu2::TMyMemIniFile out(fileName);
    // A file that cannot be read is the user's to mend, never replaced.
    if (!out.ReadProblem().isEmpty())
        return false;
    out.SetStrings(ini.GetStrings());
    // The built lines are given to the target, and the result is whether the file was written.
    return out.UpdateFile();
}

}  // namespace favourite_lang_unit
