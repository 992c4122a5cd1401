#pragma once
// The suite's own dead-key list. The desktop's input method composes
// characters as the user types; the suite keeps, beside it, a list of its
// own (dead key, base character, result) that the user edits on the
// Advanced settings page and that is stored in a file of the user folder.
// Keyboard layouts are never listed or switched.

#include <QList>
#include <QString>

namespace qvplatform {

// One dead key: pressing aux then base produces dead.
class TElDeadChar {
public:
    TElDeadChar() = default;
    TElDeadChar(char32_t aux, char32_t base, char32_t dead) : aux_(aux), base_(base), dead_(dead)
    {
    }
    char32_t AuxChar() const { return aux_; }
    char32_t BaseChar() const { return base_; }
    char32_t DeadChar() const { return dead_; }
    void SetAuxChar(char32_t c) { aux_ = c; }
    void SetBaseChar(char32_t c) { base_ = c; }
    void SetDeadChar(char32_t c) { dead_ = c; }
    bool operator==(const TElDeadChar &) const = default;

private:
    char32_t aux_ = 0, base_ = 0, dead_ = 0;
};

class TElDeadCharList {
public:
    // Starts with the built-in list (see BuiltIn).
    TElDeadCharList();

    int Count() const { return int(items.size()); }
    TElDeadChar &Item(int i) { return items[i]; }
    const TElDeadChar &Item(int i) const { return items[i]; }
    const QList<TElDeadChar> &Items() const { return items; }
    void Assign(const QList<TElDeadChar> &list) { items = list; }
    // The result of aux then base; 0 when the list has no such entry.
    char32_t Compose(char32_t aux, char32_t base) const;

    // The file holds a heading line and one line per entry, the three
    // characters as "U+XXXX" separated by blanks, in UTF-8; it is written
    // through a temporary file. False when it could not be written.
    bool SaveToFile(const QString &fileName) const;
    // False (and the list unchanged) when the file is missing, is not a
    // plain file, is larger than MaxFileBytes, cannot be read or holds a
    // line that is not an entry; the reason, in words that follow the
    // file's name, goes to *why.
    bool ReadFromFile(const QString &fileName, QString *why = nullptr);
    // Far above any real list (some 30 bytes an entry).
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    // The built-in list: the grave, acute, circumflex, tilde and diaeresis
    // keys over every Latin letter that composes with them into one
    // character.
    static QList<TElDeadChar> BuiltIn();

private:
    QList<TElDeadChar> items;
};

// The process's list (the built-in one until changed or read from a file).
TElDeadCharList &GlobalDeadCharList();

}  // namespace qvplatform
