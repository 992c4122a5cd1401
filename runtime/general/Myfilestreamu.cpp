#include "Myfilestreamu.h"

#include "qvcodepages.h"

#include <QtEndian>

namespace Myfilestreamu {

namespace {

bool readExactly(QIODevice &stream, char *data, qint64 size)
{
    return stream.read(data, size) == size;
}

bool fits(QIODevice &stream, qint64 bytes)
{
    return stream.isSequential() || stream.bytesAvailable() >= bytes;
}

template <typename T>
bool writeLittleEndian(QIODevice &stream, T value)
{
    const T le = qToLittleEndian(value);
    return stream.write(reinterpret_cast<const char *>(&le), sizeof(T)) == qint64(sizeof(T));
}

template <typename T>
bool readLittleEndian(QIODevice &stream, T &value)
{
    T le = 0;
    if (!readExactly(stream, reinterpret_cast<char *>(&le), sizeof(T)))
        return false;
    value = qFromLittleEndian(le);
    return true;
}

}  // namespace

bool WriteInt32(QIODevice &stream, qint32 value) { return writeLittleEndian(stream, value); }
bool ReadInt32(QIODevice &stream, qint32 &value) { return readLittleEndian(stream, value); }
bool WriteInt64(QIODevice &stream, qint64 value) { return writeLittleEndian(stream, value); }
bool ReadInt64(QIODevice &stream, qint64 &value) { return readLittleEndian(stream, value); }

bool WriteWideString(QIODevice &stream, const QString &text)
{
    if (!WriteInt32(stream, qint32(text.size())))
        return false;
    QByteArray units(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), units.data());
    return stream.write(units) == units.size();
}

bool ReadWideString(QIODevice &stream, QString &text)
{
    text.clear();
    qint32 count = 0;
    if (!ReadInt32(stream, count) || count < 0 || !fits(stream, qint64(count) * 2))
        return false;
    const QByteArray units = stream.read(qint64(count) * 2);
    if (units.size() != qint64(count) * 2)
        return false;
    text.resize(count);
    qFromLittleEndian<quint16>(units.constData(), count, reinterpret_cast<quint16 *>(text.data()));
    return true;
}

bool WriteShortString(QIODevice &stream, const QString &text)
{
    const QByteArray bytes = qvcodepages::FromUnicode(text).left(255);
    const char length = char(quint8(bytes.size()));
    return stream.write(&length, 1) == 1 && stream.write(bytes) == bytes.size();
}

bool ReadShortString(QIODevice &stream, QString &text)
{
    text.clear();
    char length = 0;
    if (!readExactly(stream, &length, 1))
        return false;
    const int n = quint8(length);
    const QByteArray bytes = stream.read(n);
    if (bytes.size() != n)
        return false;
    text = qvcodepages::ToUnicode(bytes);
    return true;
}

}  // namespace Myfilestreamu
