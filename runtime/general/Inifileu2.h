#pragma once
// The suite's memory ini file: the whole file is held as sections of
// key=value lines, read and written in one piece. One dialect for every ini
// file the suite writes: UTF-16 little-endian with a byte-order mark.
//
// A line is a section header when it starts with '[', ends with ']' and holds
// no '=' and no other ']' (component names never do), so a value ending in
// ']' stays a value. Keys are matched ignoring case, as the platform's ini
// files do; their order and every key nobody asks for are kept. Lines before
// the first section are kept apart and not read as keys. Booleans are written
// "1"/"0" and read from 1/0, true/false and yes/no; floats are written and
// read in the C locale whatever the user's locale.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace Inifileu2 {

class TMyMemIniFile {
public:
    // Loads the file when it exists: UTF-16 with the mark, UTF-16LE without
    // it, UTF-8 with or without its signature, or 8-bit text in the system
    // code page (File_utils::ReadTextFile, at most SettingsFileMaxBytes).
    // A file that is there but cannot be read (a link to nothing and an
    // empty file included) leaves the memory file empty and says why in
    // ReadProblem.
    explicit TMyMemIniFile(const QString &fileName);
    virtual ~TMyMemIniFile() = default;

    QString FileName() const { return fFileName; }
    // Empty when the file was read or is not there; otherwise why it could
    // not be read ("it is a folder, not a file", ...). Its owner must not
    // write over such a file before the user has agreed.
    QString ReadProblem() const { return fReadProblem; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    int ReadInteger(const QString &section, const QString &key, int def) const;
    void WriteInteger(const QString &section, const QString &key, int value);
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    void WriteBool(const QString &section, const QString &key, bool value);
    double ReadFloat(const QString &section, const QString &key, double def) const;
    void WriteFloat(const QString &section, const QString &key, double value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    // The keys of a section, and its lines as "key=value", in file order.
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSectionValues(const QString &section) const;
    QStringList ReadSections() const;

    // Every line of the memory file: the sections with their headers,
    // an empty line after each section.
    QStringList GetStrings() const;
    // Replaces the content by these lines (lines before the first section
    // are dropped).
    void SetStrings(const QStringList &lines);

    // Writes the file through a temporary file renamed over it, so a failed
    // write leaves the old file whole. False when it could not be written.
    virtual bool UpdateFile();
    // Keeps the file as it is on disk under the same name with ".bak" added,
    // replacing an older backup only once the new one is in place (see
    // File_utils::KeepBackup). True when there was nothing to keep.
    bool SaveABackup() const;

protected:
    // Writes lines as UTF-16LE with a byte-order mark, CR LF after each.
    bool SaveLines(const QStringList &lines) const;
    // Writes text (lines already ended) as UTF-16LE with a byte-order mark.
    bool SaveText(const QString &text) const;

private:
    // Names are matched ignoring case through hashes of their case-folded
    // forms, each pointing at its first entry.
    using Index = QHash<QString, size_t>;

    struct Entry {
        QString key, value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        Index keys;  // the first entry of each key
        const Entry *find(const QString &key) const;
        void reindex();
    };
    static constexpr size_t NoSection = size_t(-1);
    // The position of a section in fSections, NoSection when there is none.
    size_t sectionAt(const QString &section) const;
    const Section *find(const QString &section) const;
    Section &findOrAdd(const QString &section);
    void reindex();
    // Reads one line of the file; current is the section being read, or
    // NoSection before the first.
    void addLine(QStringView line, size_t &current);
    // The file's text: each line followed by CR LF.
    QString text() const;

    QString fFileName;
    QString fReadProblem;
    std::vector<Section> fSections;
    Index fSectionIndex;
    struct LastSection {
        QString name;
        size_t at = NoSection;
    };
    mutable LastSection fLastSection;
};

}  // namespace Inifileu2
