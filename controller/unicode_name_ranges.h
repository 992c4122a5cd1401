#pragma once
// The Unicode blocks the controller's character views offer (the block list
// of Unicode 5.0), as a list keyed by "name start-stop".

#include <QString>
#include <QStringList>

#include <vector>

namespace unicode_name_ranges {

struct TUnicodeBlock {
    int StartCode;
    int StopCode;
    const char *BlockName;
};

// The 154 blocks in code order.
const std::vector<TUnicodeBlock> &UnicodeBlockTable();

struct TUnicodeBlockHolder {
    explicit TUnicodeBlockHolder(const TUnicodeBlock &b) : StartCode(b.StartCode), StopCode(b.StopCode) {}
    int StartCode;
    int StopCode;
};

class TUnicodeBlockList {
public:
    // Adds a block under its display key, keeping key order while Sorted.
    void Add(const TUnicodeBlock &block);
    void Clear();
    int Count() const { return int(entries.size()); }
    bool Sorted() const { return sorted; }
    QString KeyAt(int i) const;
    // Stops keeping the list in key order and sorts it by start code.
    void SortNumerically();
    // Back to key order.
    void SortByKey();
    int StartCodeAt(int i) const;  // 0 out of range
    int StopCodeAt(int i) const;   // 0 out of range
    QStringList Keys() const;

private:
    struct Entry {
        QString key;
        TUnicodeBlockHolder holder;
    };
    std::vector<Entry> entries;
    bool sorted = true;
};

// Display key: name, a blank, start and stop in upper-case hex (4 digits at least).
QString BlockKey(const TUnicodeBlock &block);

// The program's block list, built on first use in key order.
TUnicodeBlockList &UnicodeBlockList();

}  // namespace unicode_name_ranges
