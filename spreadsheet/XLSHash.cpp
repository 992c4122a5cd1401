/*
 * Hash tables keyed by byte strings. TCustomHashTable spreads opaque pointer entries over buckets
 * picked by a CRC-32 of each key, and asks a callback for an entry's key whenever it compares or
 * rehashes. THashedList and THashedStringList keep their items in a list and hash the list
 * indexes, packed into the entry pointers, so a lookup yields a position. A removal renumbers the
 * stored indexes so they keep matching the list. TVirtualDataTable hands back the index of an
 * equal record instead of storing it again.
 */
#include "XLSHash.h"

#include "XLSBase.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace XLSHash {

namespace {

// An entry that stands for a list index.
void *indexEntry(qint64 i) { return reinterpret_cast<void *>(static_cast<quintptr>(i)); }
qint64 entryIndex(void *e) { return static_cast<qint64>(reinterpret_cast<quintptr>(e)); }

// Builds the 256-entry table for the reflected CRC-32 polynomial once, on first use.
const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

namespace {
// The buckets of a new or cleared table.
constexpr qint64 InitialBuckets = 16;
}  // namespace

TCustomHashTable::TCustomHashTable(qint64 AHTableSize, TItemGetKeyProc AOnItemKey)
    : FHTableSize(AHTableSize), FOnGetKey(std::move(AOnItemKey))
{
    if (AHTableSize <= 0)
        throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_BADARGUMENT,
                                            QStringLiteral("hash table size %1").arg(AHTableSize));
    // Buckets start at 16, or fewer when the limit is smaller, and grow on demand up to
    // AHTableSize.
    FBuckets.resize(size_t(std::min(AHTableSize, InitialBuckets)));
}

TCustomHashTable::~TCustomHashTable() = default;

qint64 TCustomHashTable::BucketOf(const QByteArray &key) const
{
    // Table-driven CRC-32 started at 0x0FFFFFFF, without final inversion.
    const auto &t = crcTable();
    quint32 crc = 0x0FFFFFFFu;
    for (char ch : key)
        crc = t[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    // The remainder maps the checksum to a bucket, so there must be at least one bucket; the
    // positive limit checked above keeps that true.
    return qint64(crc % quint64(FBuckets.size()));
}

QByteArray TCustomHashTable::KeyOfItem(void *item)
{
    QByteArray key;
    // Without a key callback every key is empty, so all items fall into the same bucket.
    if (FOnGetKey)
        FOnGetKey(item, key);
    return key;
}

void *TCustomHashTable::ItemByKey(const QByteArray &key)
{
    FFound = false;
    // An entry packing index 0 is a null pointer, so callers read FFound rather than the result to
    // tell a hit from a miss.
    if (FCount == 0)
        return nullptr;
    for (void *entry : std::as_const(FBuckets[size_t(BucketOf(key))])) {
        // Keys are compared in full because different keys can share a bucket; with duplicates,
        // the earliest entry added wins.
        if (KeyOfItem(entry) == key) {
            FFound = true;
            return entry;
        }
    }
    return nullptr;
}

void TCustomHashTable::Insert(void *entry, const QByteArray &key)
{
    FBuckets[size_t(BucketOf(key))].append(entry);
}

void TCustomHashTable::Grow()
{
    // Doubles the bucket count, capped at FHTableSize; with a limit of 100 it goes 16, 32, 64,
    // 100.
    std::vector<QList<void *>> old(size_t(std::min(FHTableSize, BucketCount() * 2)));
    old.swap(FBuckets);
    // Equal keys share an old bucket in the order they came, and keep that
    // order in their new one.
    for (const QList<void *> &bucket : old)
        for (void *entry : bucket)
            Insert(entry, KeyOfItem(entry));
}

void TCustomHashTable::Add(void *item)
{
    // Grows once the count reaches the bucket count, keeping about one entry per bucket; at the
    // limit, buckets just get longer.
    if (FCount >= BucketCount() && BucketCount() < FHTableSize)
        Grow();
    Insert(item, KeyOfItem(item));
    ++FCount;
}

void TCustomHashTable::UnhashItem(void *item, const QByteArray &key)
{
    // Only an entry actually found lowers the count, so unhashing an absent entry changes nothing.
    if (FBuckets[size_t(BucketOf(key))].removeOne(item))
        --FCount;
}

void TCustomHashTable::ClearBuckets()
{
    FBuckets.clear();
    FBuckets.resize(size_t(std::min(FHTableSize, InitialBuckets)));
    FCount = 0;
}

// ------------------------------------------------------------ THashedList

THashedList::THashedList(qint64 AHTableSize, TItemGetKeyProc AOnItemKey)
    : THashTable(AHTableSize, std::move(AOnItemKey))
{
}

QByteArray THashedList::KeyOfItem(void *entry)
{
    const qint64 i = entryIndex(entry);
    // An index outside the list yields an empty key instead of reading past the list.
    if (i < 0 || i >= FList.size())
        return {};
    return TCustomHashTable::KeyOfItem(FList.at(i));
}

void THashedList::Add(void *item)
{
    FList.append(item);
    // The entry is the new item's position, the last index of the list.
    TCustomHashTable::Add(indexEntry(FList.size() - 1));
}

void *THashedList::ItemByKey(const QByteArray &key)
{
    const qint64 i = IndexByKey(key);
    return i < 0 ? nullptr : FList.at(i);
}

qint64 THashedList::IndexByKey(const QByteArray &key)
{
    void *entry = TCustomHashTable::ItemByKey(key);
    return FFound ? entryIndex(entry) : -1;
}

void THashedList::RemoveItemByKey(const QByteArray &key)
{
    const qint64 index = IndexByKey(key);
    if (index < 0)
        return;
    UnhashItem(indexEntry(index), key);
    FList.removeAt(index);
    // Each stored index past the removed one drops by one to follow the list shift; removing index
    // 2 of five turns entries 3 and 4 into 2 and 3.
    for (qint64 b = 0; b < BucketCount(); ++b) {
        QList<void *> *bucket = Bucket(b);
        if (!bucket)
            continue;
        for (void *&e : *bucket) {
            if (entryIndex(e) > index)
                e = indexEntry(entryIndex(e) - 1);
        }
    }
}

void THashedList::ItemKeyChanged(qint64 index, const QByteArray &oldKey)
{
    if (index < 0 || index >= FList.size())
        return;
    // Takes the entry out under the key it was hashed with, then re-adds it under the item's
    // current key; the count ends unchanged.
    UnhashItem(indexEntry(index), oldKey);
    TCustomHashTable::Add(indexEntry(index));
}

void THashedList::Clear()
{
    FList.clear();
    ClearBuckets();
}

// ------------------------------------------------------ THashedStringList

THashedStringList::THashedStringList(qint64 AHTableSize)
    : FHash(std::make_unique<THashTable>(AHTableSize, [this](void *entry, QByteArray &key) {
          // The hash holds indexes into FStrings, so each entry's key is its string itself.
          key = FStrings.Item(entryIndex(entry));
      }))
{
}

THashedStringList::~THashedStringList() = default;

qint64 THashedStringList::Add(const QByteArray &s)
{
    FStrings.Add(s);
    const qint64 index = FStrings.Count() - 1;
    FHash->Add(indexEntry(index));
    return index;
}

QByteArray THashedStringList::ItemByKey(const QByteArray &key)
{
    const qint64 i = IndexByKey(key);
    return i < 0 ? QByteArray() : FStrings.Item(i);
}

qint64 THashedStringList::IndexByKey(const QByteArray &key)
{
    void *entry = FHash->ItemByKey(key);
    return FHash->Found() ? entryIndex(entry) : -1;
}

void THashedStringList::Clear()
{
    FStrings.Clear();
    FHash->ClearBuckets();
}

// ------------------------------------------------------ TVirtualDataTable

qint64 TVirtualDataTable::AddItem(const QByteArray &record)
{
    const qint64 i = IndexByKey(record);
    // Equal records share one index, so each distinct record is stored once.
    return i >= 0 ? i : Add(record);
}

qint64 TVirtualDataTable::ChangeItem(const QByteArray &oldRecord, const QByteArray &newRecord)
{
    if (oldRecord == newRecord) {
        // An unchanged record keeps its index; one never stored is added.
        const qint64 i = FindItem(oldRecord);
        if (i >= 0)
            return i;
    }
    // The old record is never removed; the result is the index of newRecord, either found or newly
    // added.
    return AddItem(newRecord);
}

}  // namespace XLSHash
