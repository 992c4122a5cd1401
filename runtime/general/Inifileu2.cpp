#include "Inifileu2.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <unistd.h>

namespace Inifileu2 {

namespace {

bool isSectionHeader(const QString &line)
{
    return line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']') &&
           !line.contains(u'=') && line.indexOf(u']') == line.size() - 1;
}

bool sameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decodeFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QString(reinterpret_cast<const QChar *>(bytes.constData() + 2),
                       (bytes.size() - 2) / 2);
    if (bytes.startsWith("\xFE\xFF")) {
        QString text((bytes.size() - 2) / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t((uchar(bytes[2 + 2 * i]) << 8) | uchar(bytes[3 + 2 * i])));
        return text;
    }
    return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
}

}  // namespace

TMyMemIniFile::TMyMemIniFile(const QString &fileName) : fFileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = decodeFile(file.readAll());
    SetStrings(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
}

const TMyMemIniFile::Section *TMyMemIniFile::find(const QString &section) const
{
    for (const Section &s : fSections)
        if (sameKey(s.name, section))
            return &s;
    return nullptr;
}

TMyMemIniFile::Section &TMyMemIniFile::findOrAdd(const QString &section)
{
    for (Section &s : fSections)
        if (sameKey(s.name, section))
            return s;
    fSections.push_back({section, {}});
    return fSections.back();
}

QString TMyMemIniFile::ReadString(const QString &section, const QString &key,
                                  const QString &def) const
{
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (sameKey(e.key, key))
                return e.value;
    return def;
}

void TMyMemIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section &s = findOrAdd(section);
    for (Entry &e : s.entries)
        if (sameKey(e.key, key)) {
            e.value = value;
            return;
        }
    s.entries.push_back({key, value});
}

int TMyMemIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const QString text = ReadString(section, key, QString()).trimmed();
    const int value = text.startsWith(u'$') ? text.mid(1).toInt(&ok, 16) : text.toInt(&ok);
    return ok ? value : def;
}

void TMyMemIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TMyMemIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    const QString text = ReadString(section, key, QString()).trimmed().toLower();
    if (text == u"true" || text == u"yes")
        return true;
    if (text == u"false" || text == u"no")
        return false;
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TMyMemIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TMyMemIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    bool ok = false;
    const double value = QLocale::c().toDouble(ReadString(section, key, QString()).trimmed(), &ok);
    return ok ? value : def;
}

void TMyMemIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest));
}

bool TMyMemIniFile::SectionExists(const QString &section) const { return find(section); }

bool TMyMemIniFile::ValueExists(const QString &section, const QString &key) const
{
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

void TMyMemIniFile::EraseSection(const QString &section)
{
    std::erase_if(fSections, [&](const Section &s) { return sameKey(s.name, section); });
}

void TMyMemIniFile::DeleteKey(const QString &section, const QString &key)
{
    for (Section &s : fSections)
        if (sameKey(s.name, section))
            std::erase_if(s.entries, [&](const Entry &e) { return sameKey(e.key, key); });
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
        lines << QString();
    }
    return lines;
}

void TMyMemIniFile::SetStrings(const QStringList &lines)
{
    fSections.clear();
    Section *current = nullptr;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (isSectionHeader(trimmed)) {
            current = &findOrAdd(trimmed.mid(1, trimmed.size() - 2));
            continue;
        }
        if (!current)
            continue;  // lines before the first section
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->entries.push_back({line, QString()});
        else
            current->entries.push_back({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
}

bool TMyMemIniFile::UpdateFile() { return SaveLines(GetStrings()); }

bool TMyMemIniFile::SaveABackup() const
{
    if (!QFile::exists(fFileName))
        return true;
    const QString backup = fFileName + QStringLiteral(".bak");
    QFile::remove(backup);
    // UpdateFile replaces the file by a new one, so the old one can simply
    // keep a second name; a copy only where links are not to be had.
    if (::link(QFile::encodeName(fFileName).constData(), QFile::encodeName(backup).constData()) == 0)
        return true;
    return QFile::copy(fFileName, backup);
}

bool TMyMemIniFile::SaveLines(const QStringList &lines) const
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QSaveFile file(fFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace Inifileu2
