#pragma once
// Character entity lists: a user entry file of lines such as "&amp;<TAB>38"
// or "&amp; &", each an entity and the character it stands for.

#include "simple_user_entry_fileU.h"

#include <memory>
#include <vector>

namespace html_utils {

struct TEntity_rec {
    int n = 0;    // the character code
    int len = 0;  // the length of p
    QString p;    // the entity, beginning with '&'
};

class TEntityRecHolder {
public:
    explicit TEntityRecHolder(const TEntity_rec &rec) : data(rec) { data.len = int(data.p.size()); }
    TEntity_rec data;
};

class TEntityRecList : public simple_user_entry_fileU::TSimpleUserTextFileReader {
public:
    // Clears the list, then reads the file.
    bool LoadedFromFile(const QString &fileName) override;
    void Clear() { items.clear(); }
    int Count() const { return int(items.size()); }
    const TEntity_rec &Item(int i) const { return items.at(size_t(i))->data; }

protected:
    // "<entity><TAB or blank><code or character>": the entity must begin
    // with '&' and have at least one character; the rest is a number (the
    // code) or a character (its code), 0 when empty. Others are dropped.
    void AddIfFormatOK(const QString &entry) override;

private:
    std::vector<std::unique_ptr<TEntityRecHolder>> items;
};

// The program's one entity list.
TEntityRecList &EntityRecList();

}  // namespace html_utils
