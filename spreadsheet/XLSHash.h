#pragma once
// Hash tables keyed by byte strings, and the table of unique records on
// which the font and cell-format tables rest (equal records share one
// index).

#include "XLSLists.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace XLSHash {

// Gives the key of an item.
using TItemGetKeyProc = std::function<void(void *item, QByteArray &key)>;

// Buckets, each created on first use, holding opaque entries in insertion
// order. Lookups compare keys byte for byte; the first inserted of equal
// keys wins. The table starts small and doubles its buckets as entries
// come, up to the size it was made with, so that an empty table costs
// next to nothing.
class TCustomHashTable {
public:
    // At most AHTableSize buckets; a size of 0 throws EXLSError
    // (EXLS_BADARGUMENT).
    TCustomHashTable(qint64 AHTableSize, TItemGetKeyProc AOnItemKey);
    virtual ~TCustomHashTable();
    TCustomHashTable(const TCustomHashTable &) = delete;
    TCustomHashTable &operator=(const TCustomHashTable &) = delete;

    // The first entry whose key equals key, or nullptr; sets Found().
    virtual void *ItemByKey(const QByteArray &key);
    virtual QByteArray KeyOfItem(void *item);
    // Hashes item under its current key.
    virtual void Add(void *item);
    // Removes the first occurrence of item from the bucket of key.
    virtual void UnhashItem(void *item, const QByteArray &key);

    // Whether the last ItemByKey found an entry.
    bool Found() const { return FFound; }
    // The most buckets the table takes.
    qint64 HTableSize() const { return FHTableSize; }
    // Drops every bucket (the table starts small again).
    void ClearBuckets();

protected:
    qint64 BucketOf(const QByteArray &key) const;
    QList<void *> *Bucket(qint64 i) { return &FBuckets[size_t(i)]; }
    // The buckets in use now.
    qint64 BucketCount() const { return qint64(FBuckets.size()); }

    qint64 FHTableSize;
    TItemGetKeyProc FOnGetKey;
    bool FFound = false;

private:
    // Puts entry into the bucket of key.
    void Insert(void *entry, const QByteArray &key);
    // Doubles the buckets (up to FHTableSize) and rehashes every entry.
    void Grow();

    // An empty bucket is an empty list, which holds no memory.
    std::vector<QList<void *>> FBuckets;
    qint64 FCount = 0;  // entries in all buckets
};

class THashTable : public TCustomHashTable {
public:
    using TCustomHashTable::TCustomHashTable;
};

// A list of item pointers with a hash index over it; the buckets hold list
// indices. The list does not own its items.
class THashedList : public THashTable {
public:
    THashedList(qint64 AHTableSize, TItemGetKeyProc AOnItemKey);

    // Appends item and hashes its index.
    void Add(void *item) override;
    // The first item whose key equals key, or nullptr.
    void *ItemByKey(const QByteArray &key) override;
    // Its index, or -1.
    qint64 IndexByKey(const QByteArray &key);
    // Removes the first item of that key from the list; later items move
    // down one index.
    void RemoveItemByKey(const QByteArray &key);
    // Rehashes item index after its key changed from oldKey.
    void ItemKeyChanged(qint64 index, const QByteArray &oldKey);

    qint64 Count() const { return FList.size(); }
    void *Item(qint64 index) const { return FList.value(index, nullptr); }
    void Clear();

protected:
    // The key of the item at the index that entry stands for.
    QByteArray KeyOfItem(void *entry) override;

private:
    QList<void *> FList;
};

// A list of byte strings with a hash index over its indices (the key of an
// item is the string itself).
class THashedStringList {
public:
    explicit THashedStringList(qint64 AHTableSize);
    virtual ~THashedStringList();

    // Appends s and returns its index.
    qint64 Add(const QByteArray &s);
    // The first item equal to key, or empty.
    QByteArray ItemByKey(const QByteArray &key);
    // Its index, or -1.
    qint64 IndexByKey(const QByteArray &key);
    void Clear();
    qint64 Count() const { return FStrings.Count(); }
    QByteArray Item(qint64 index) const { return FStrings.Item(index); }

private:
    XLSLists::TAnsiStringList FStrings;
    std::unique_ptr<THashTable> FHash;
};

// Records packed as byte strings, equal records sharing one index.
class TVirtualDataTable : public THashedStringList {
public:
    TVirtualDataTable() : THashedStringList(16383) {}

    // The index of an equal record, or the index of record appended.
    qint64 AddItem(const QByteArray &record);
    // Appends record even when an equal one exists; returns the new index.
    qint64 AddItemWithDuplicates(const QByteArray &record) { return Add(record); }
    // The index of an equal record, or -1.
    qint64 FindItem(const QByteArray &record) { return IndexByKey(record); }
    // The index of oldRecord when the two are equal, else AddItem(newRecord).
    qint64 ChangeItem(const QByteArray &oldRecord, const QByteArray &newRecord);
};

// A table of records packed into a TVirtualDataTable with an edit buffer:
// load a record into the buffer, change it, save it and keep the index the
// save returns. Pack and Unpack turn a record into its bytes and back.
template <class TRecord, QByteArray (*Pack)(const TRecord &), TRecord (*Unpack)(const QByteArray &)>
class TVirtualRecordTable {
public:
    // Empties the buffer and resets the record to the default.
    TRecord &ClearBuffer()
    {
        FBuffer.clear();
        FData = TRecord();
        return FData;
    }
    // The index of an equal record, or of the edited record appended.
    qint64 SaveChangedBuffer() { return FTable.ChangeItem(FBuffer, Pack(FData)); }
    // Appends the edited record even when an equal one exists.
    qint64 SaveChangedBufferWithDuplicates() { return FTable.AddItemWithDuplicates(Pack(FData)); }
    // Drops every record and clears the buffer.
    void Clear()
    {
        FTable.Clear();
        ClearBuffer();
    }
    qint64 Count() const { return FTable.Count(); }
    // Record i (the default record outside the table); the buffer is
    // untouched.
    TRecord GetItem(qint64 index) const
    {
        return index >= 0 && index < FTable.Count() ? Unpack(FTable.Item(index)) : TRecord();
    }
    // The index of a record equal to data, or -1.
    qint64 FindRecord(const TRecord &data) { return FTable.FindItem(Pack(data)); }
    // Appends data unless an equal record exists; its index.
    qint64 AddRecord(const TRecord &data) { return FTable.AddItem(Pack(data)); }

    // The record being edited and the packed bytes of the record as loaded.
    TRecord FData;
    QByteArray FBuffer;

protected:
    // Copies record i into the buffer; the default record outside the table.
    TRecord &LoadToBuffer(qint64 index)
    {
        if (index < 0 || index >= FTable.Count())
            return ClearBuffer();
        FBuffer = FTable.Item(index);
        FData = Unpack(FBuffer);
        return FData;
    }

    TVirtualDataTable FTable;
};

}  // namespace XLSHash
