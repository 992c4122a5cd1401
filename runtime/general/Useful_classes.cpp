/*
 * Writes and reads TQVLongintList in its stream form and supplies the ascending sort and the two
 * three-way comparisons. The count goes through Myfilestreamu, and the values travel as one block
 * of little-endian bytes.
 */
#include "Useful_classes.h"

#include "Myfilestreamu.h"

#include <QtEndian>

#include <algorithm>

namespace Useful_classes {

bool TQVLongintList::SaveToStream(QIODevice &stream) const
{
    if (!Myfilestreamu::WriteInt32(stream, qint32(FItems.size())))
        return false;
    if (FItems.isEmpty())
        return true;  // an empty list has no data to hand to the copy
    // All values are converted into one block and sent with a single write, so three items make 12
    // bytes, and a short write returns false.
    QByteArray bytes(FItems.size() * 4, Qt::Uninitialized);
    qToLittleEndian<qint32>(FItems.constData(), FItems.size(), bytes.data());
    return stream.write(bytes) == bytes.size();
}

bool TQVLongintList::ReadFromStream(QIODevice &stream)
{
    // Cleared first, so every failure below leaves the list empty.
    FItems.clear();
    qint32 count = 0;
    if (!Myfilestreamu::ReadInt32(stream, count) || count < 0)
        return false;
    if (count == 0)
        return true;  // nothing to copy into an empty list
    // Computed in 64 bits so a large count cannot overflow. On a seekable device, a count the
    // remaining bytes cannot hold fails before anything is read. A sequential device relies on the
    // short-read check instead.
    const qint64 bytes = qint64(count) * 4;
    if (!stream.isSequential() && stream.bytesAvailable() < bytes)
        return false;
    const QByteArray data = stream.read(bytes);
    if (data.size() != bytes)
        return false;
    FItems.resize(count);
    qFromLittleEndian<qint32>(data.constData(), count, FItems.data());
    return true;
}

void SortLongints(TQVLongintList &list)
{
    std::sort(list.Values().begin(), list.Values().end());
}

int CompareInt64s(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareWidestrings(const QString &a, const QString &b)
{
    // localeAwareCompare may return any negative or positive value, so the result is folded to -1,
    // 0 or 1.
    const int c = QString::localeAwareCompare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace Useful_classes
