/*
 * Keeps an ini file in memory as a vector of sections, each holding a vector of entries and a hash
 * from case-folded key to the position of its first entry, plus a hash from case-folded section
 * name to section position. The constructor reads the whole file and feeds each line to addLine,
 * which tracks the current section by its index. Readers go through sectionAt and Section::find;
 * writers go through findOrAdd and the key index, so a new key is appended and an existing one is
 * updated in place. Erasing shifts positions, so both erase paths rebuild the affected index
 * afterwards. Saving turns the sections back into CR LF text and writes it as UTF-16LE with a
 * byte-order mark.
 */
#include "Inifileu2.h"

#include "File_utils.h"
#include "LeBytes.h"
#include "My_string_functions.h"
#include "qvresourcestrings.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include "qvsavefile.h"

#include <string_view>

namespace Inifileu2 {

namespace {

bool isSectionHeader(QStringView line)
{
    // Accepts only '[' first and ']' last, with no '=' anywhere and no ']' before the end:
    // "[Main]" is a header, while "[a]=b" and "[a]b]" are not.
    return line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']') &&
           !line.contains(u'=') && line.indexOf(u']') == line.size() - 1;
}

bool sameKey(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when text is word (given in lower-case ASCII) in any case.
bool isWord(QStringView text, std::u16string_view word)
{
    if (size_t(text.size()) != word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        // Only A to Z are lowered; any other character must equal the word's character exactly, so
        // "YES" matches "yes" but "yés" does not.
        char16_t c = text[qsizetype(i)].unicode();
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        if (c != word[i])
            return false;
    }
    return true;
}

// The case-folded form of a name; names are nearly always ASCII, folded
// here without the general tables.
QString folded(const QString &name)
{
    qsizetype i = 0;
    const qsizetype n = name.size();
    const char16_t *d = reinterpret_cast<const char16_t *>(name.constData());
    // The first pass looks for the first capital. An all-lower-case ASCII name comes back
    // unchanged, and any character at or above 0x80 hands the whole name to toCaseFolded.
    for (; i < n; ++i) {
        if (d[i] >= 0x80)
            return name.toCaseFolded();
        if (d[i] >= u'A' && d[i] <= u'Z')
            break;
    }
    if (i == n)
        return name;
    // Lowering starts at the first capital found, so "aBc" is copied and becomes "abc" from index
    // 1 on.
    QString out = name;
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (; i < n; ++i) {
        // A non-ASCII character met after a capital still falls back to toCaseFolded on the
        // original name, and the partly lowered copy is dropped.
        if (o[i] >= 0x80)
            return name.toCaseFolded();
        if (o[i] >= u'A' && o[i] <= u'Z')
            o[i] += u'a' - u'A';
    }
    return out;
}

// The position index holds for name (case-folded), which is given position
// when new; true when it was.
std::pair<size_t, bool> indexed(QHash<QString, size_t> &index, const QString &folded, size_t position)
{
    const auto it = index.constFind(folded);
    // An existing name keeps its first position, which is how a key that appears twice keeps
    // pointing at its first entry; the second line is stored but never found.
    if (it != index.cend())
        return {*it, false};
    index.insert(folded, position);
    return {position, true};
}

}  // namespace

TMyMemIniFile::TMyMemIniFile(const QString &fileName) : fFileName(fileName)
{
    // The file that UpdateFile replaces: in a held folder, the one there.
    const QString reached = qvplatform::ThroughHeldFolder(fileName);
    QString text;
    const File_utils::TReadOutcome outcome =
        File_utils::ReadTextFile(reached, File_utils::SettingsFileMaxBytes, text, &fReadProblem);
    // Only a Refused read keeps the problem text; any other outcome clears whatever ReadTextFile
    // put there.
    if (outcome != File_utils::TReadOutcome::Refused)
        fReadProblem.clear();
    // The suite never writes an empty ini file: whatever emptied it, the
    // user is to hear of it before a save fills it again.
    if (outcome == File_utils::TReadOutcome::Read && text.isEmpty() && QFileInfo(reached).size() == 0)
        fReadProblem = qvlocalizer::Text(qvresourcestrings::_QVIsEmpty);
    size_t current = NoSection;
    // SplitLines returns views into text, which stays alive for the whole loop; addLine turns
    // whatever it keeps into owned QStrings.
    for (const QStringView line : My_string_functions::SplitLines(text))
        addLine(line, current);
}

void TMyMemIniFile::addLine(QStringView line, size_t &current)
{
    const QStringView trimmed = line.trimmed();
    // Blank lines and lines starting with ';' after leading blanks are dropped, so comments in the
    // file do not survive a save.
    if (trimmed.isEmpty() || trimmed.startsWith(u';'))
        return;
    if (isSectionHeader(trimmed)) {
        // findOrAdd can grow fSections, so the section is remembered by its position, found by
        // subtracting the data pointer, rather than by a reference that a reallocation would leave
        // dangling. A repeated header returns to the existing section.
        current = size_t(&findOrAdd(trimmed.sliced(1, trimmed.size() - 2).toString()) -
                         fSections.data());
        return;
    }
    if (current == NoSection)
        return;  // lines before the first section
    Section &s = fSections[current];
    // The key is split at the first '=' of the untrimmed line and then trimmed, while the value
    // keeps its spaces: " Width = 10 " gives key "Width" and value " 10 ". A line with no '='
    // becomes a key with an empty value.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        s.entries.push_back({line.toString(), QString()});
    else
        s.entries.push_back({line.first(eq).trimmed().toString(), line.sliced(eq + 1).toString()});
    indexed(s.keys, folded(s.entries.back().key), s.entries.size() - 1);
}

const TMyMemIniFile::Entry *TMyMemIniFile::Section::find(const QString &key) const
{
    const auto it = keys.constFind(folded(key));
    return it == keys.cend() ? nullptr : &entries[*it];
}

void TMyMemIniFile::Section::reindex()
{
    // Needed after entries are erased, because every later entry's position drops by one.
    keys.clear();
    for (size_t i = 0; i < entries.size(); ++i)
        indexed(keys, folded(entries[i].key), i);
}

void TMyMemIniFile::reindex()
{
    fSectionIndex.clear();
    // The cached last section holds a position that erasing could make point at another section,
    // so it is reset too.
    fLastSection = {};
    for (size_t i = 0; i < fSections.size(); ++i)
        indexed(fSectionIndex, folded(fSections[i].name), i);
}

size_t TMyMemIniFile::sectionAt(const QString &section) const
{
    // Callers ask for one section many times running: the name as last
    // asked needs no folding.
    if (fLastSection.at != NoSection && section == fLastSection.name)
        return fLastSection.at;
    // The cache compares exact text, so asking for "main" after "Main" misses, goes through the
    // folded hash and replaces the cache.
    const auto it = fSectionIndex.constFind(folded(section));
    if (it == fSectionIndex.cend())
        return NoSection;
    // fLastSection is mutable so that this const lookup can update it.
    fLastSection = {section, *it};
    return *it;
}

const TMyMemIniFile::Section *TMyMemIniFile::find(const QString &section) const
{
    const size_t at = sectionAt(section);
    return at == NoSection ? nullptr : &fSections[at];
}

TMyMemIniFile::Section &TMyMemIniFile::findOrAdd(const QString &section)
{
    const size_t at = sectionAt(section);
    if (at != NoSection)
        return fSections[at];
    // The new section's position is the vector's size before the push_back.
    fSectionIndex.insert(folded(section), fSections.size());
    fSections.push_back({section, {}, {}});
    return fSections.back();
}

QString TMyMemIniFile::ReadString(const QString &section, const QString &key,
                                  const QString &def) const
{
    if (const Section *s = find(section))
        if (const Entry *e = s->find(key))
            return e->value;
    return def;
}

void TMyMemIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section &s = findOrAdd(section);
    // The slot the entry would take, entries.size(), is offered. A new key is recorded and the
    // push_back fills exactly that slot; otherwise the first existing entry takes the value and
    // keeps its original key spelling.
    const auto [at, added] = indexed(s.keys, folded(key), s.entries.size());
    if (added)
        s.entries.push_back({key, value});
    else
        s.entries[at].value = value;
}

namespace {

int parseInteger(QStringView text, int def)
{
    bool ok = false;
    text = text.trimmed();
    // A leading '$' means hexadecimal: "$1F" reads 31 and " 42 " reads 42. Text that toInt
    // rejects, such as "12abc" or a number beyond int, gives def.
    const int value = text.startsWith(u'$') ? text.sliced(1).toInt(&ok, 16) : text.toInt(&ok);
    return ok ? value : def;
}

}  // namespace

int TMyMemIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    if (const Section *s = find(section))
        if (const Entry *e = s->find(key))
            return parseInteger(e->value, def);
    return def;
}

void TMyMemIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TMyMemIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    const Section *s = find(section);
    const Entry *e = s ? s->find(key) : nullptr;
    if (!e)
        return def;
    const QStringView text = QStringView(e->value).trimmed();
    if (isWord(text, u"true") || isWord(text, u"yes"))
        return true;
    if (isWord(text, u"false") || isWord(text, u"no"))
        return false;
    // Any other text is read as an integer, nonzero meaning true: "2" gives true, while text such
    // as "on" gives def.
    return parseInteger(text, def ? 1 : 0) != 0;
}

void TMyMemIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    static const QString one = QStringLiteral("1"), zero = QStringLiteral("0");
    WriteString(section, key, value ? one : zero);
}

double TMyMemIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    const Section *s = find(section);
    const Entry *e = s ? s->find(key) : nullptr;
    if (!e)
        return def;
    bool ok = false;
    // In the C locale "1.5" parses, while "1,5" fails and yields def.
    const double value = QLocale::c().toDouble(QStringView(e->value).trimmed(), &ok);
    return ok ? value : def;
}

void TMyMemIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    // FloatingPointShortest writes the fewest digits that read back as the same double, so 0.1 is
    // written as "0.1".
    WriteString(section, key, QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest));
}

bool TMyMemIniFile::SectionExists(const QString &section) const { return find(section); }

bool TMyMemIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Section *s = find(section);
    return s && s->find(key);
}

void TMyMemIniFile::EraseSection(const QString &section)
{
    // Removes every section whose name matches ignoring case, and rebuilds the index and cache
    // only when something was removed.
    if (std::erase_if(fSections, [&](const Section &s) { return sameKey(s.name, section); }))
        reindex();
}

void TMyMemIniFile::DeleteKey(const QString &section, const QString &key)
{
    const size_t at = sectionAt(section);
    if (at == NoSection)
        return;
    Section &s = fSections[at];
    // Every entry with the key is erased, duplicates included.
    if (std::erase_if(s.entries, [&](const Entry &e) { return sameKey(e.key, key); }))
        s.reindex();
}

QStringList TMyMemIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            keys << e.key;
    return keys;
}

QStringList TMyMemIniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            lines << e.key + u'=' + e.value;
    return lines;
}

QStringList TMyMemIniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : fSections)
        names << s.name;
    return names;
}

QStringList TMyMemIniFile::GetStrings() const
{
    QStringList lines;
    for (const Section &s : fSections) {
        lines << u'[' + s.name + u']';
        for (const Entry &e : s.entries)
            lines << e.key + u'=' + e.value;
        // The empty line after each section is skipped by addLine when the list is fed back
        // through SetStrings.
        lines << QString();
    }
    return lines;
}

void TMyMemIniFile::SetStrings(const QStringList &lines)
{
    fSections.clear();
    // Clears the section hash and the cache, which would otherwise point at the removed sections.
    reindex();
    size_t current = NoSection;
    for (const QString &line : lines)
        addLine(line, current);
}

QString TMyMemIniFile::text() const
{
    qsizetype size = 0;
    for (const Section &s : fSections) {
        // A header costs its name plus six: '[', ']' and two CR LF pairs. An entry costs key and
        // value plus three: '=' and CR LF. So the reserve matches the final length exactly.
        size += s.name.size() + 6;
        for (const Entry &e : s.entries)
            size += e.key.size() + e.value.size() + 3;
    }
    QString text;
    text.reserve(size);
    for (const Section &s : fSections) {
        text += u'[';
        text += s.name;
        text += u"]\r\n";
        for (const Entry &e : s.entries) {
            text += e.key;
            text += u'=';
            text += e.value;
            text += u"\r\n";
        }
        text += u"\r\n";
    }
    return text;
}

bool TMyMemIniFile::UpdateFile() { return SaveText(text()); }

bool TMyMemIniFile::SaveABackup() const
{
    // UpdateFile replaces the file by a new one, so the old one can simply
    // keep a second name.
    return File_utils::KeepBackup(fFileName, fFileName + QStringLiteral(".bak"));
}

bool TMyMemIniFile::SaveLines(const QStringList &lines) const
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += u"\r\n";
    }
    return SaveText(text);
}

bool TMyMemIniFile::SaveText(const QString &text) const
{
    // UTF-16LE after its byte-order mark.
    QByteArray bytes;
    // Two bytes per UTF-16 unit plus two for the FF FE mark, which marks little-endian order.
    bytes.reserve(2 + text.size() * 2);
    bytes.append("\xFF\xFE", 2);
    LeBytes::TLeWriter(bytes).Utf16(text);
    qvplatform::TSaveFile file(fFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write is cancelled rather than committed, so the existing file is not replaced by a
    // partial one; commit's result is what the caller gets.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace Inifileu2
