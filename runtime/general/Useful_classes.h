#pragma once
// Small shared classes and comparisons: the list of 32-bit integers that the
// suite's record files carry, and three-way comparisons giving -1, 0 or 1.

#include <QIODevice>
#include <QList>
#include <QString>

namespace Useful_classes {

// A list of 32-bit integers. Stream form: 32-bit count, then the 32-bit
// values, all little-endian.
class TQVLongintList {
public:
    qsizetype Count() const { return FItems.size(); }
    qint32 Items(qsizetype i) const { return FItems.at(i); }
    void Add(qint32 value) { FItems.append(value); }
    void Clear() { FItems.clear(); }
    const QList<qint32> &Values() const { return FItems; }
    QList<qint32> &Values() { return FItems; }

    bool SaveToStream(QIODevice &stream) const;
    // A count the bytes left cannot hold (or a negative one) fails and leaves
    // the list empty.
    bool ReadFromStream(QIODevice &stream);

private:
    QList<qint32> FItems;
};

// Sorts the list ascending.
void SortLongints(TQVLongintList &list);

int CompareInt64s(qint64 a, qint64 b);
// Locale-aware comparison of two texts, letter case counting.
int CompareWidestrings(const QString &a, const QString &b);

}  // namespace Useful_classes
