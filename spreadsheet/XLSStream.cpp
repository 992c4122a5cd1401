/*
 * Implements the memory stream as one byte array plus a position. Reads check bounds through the
 * LeBytes reader and take the new position only when the whole value fit. Writes go through the
 * LeBytes writer and move the position past what they wrote. Resizing keeps new bytes zeroed.
 * Refill hands out raw storage for the caller to fill before reading from position 0.
 */
#include "XLSStream.h"

#include "LeBytes.h"

#include <cstring>

namespace XLSStream {

void TEasyStream::SetSize(qint64 size)
{
    if (size < 0)
        size = 0;
    const qint64 old = FData.size();
    // QByteArray::resize leaves grown bytes undefined, so the tail past the old size is zeroed
    // here; growing from 4 to 10 bytes zeroes bytes 4 to 9.
    FData.resize(size);
    if (size > old)
        std::memset(FData.data() + old, 0, size_t(size - old));
}

void TEasyStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

void TEasyStream::LoadFromBytes(const QByteArray &data)
{
    FData = data;
    FPosition = 0;
}

char *TEasyStream::Refill(qint64 size)
{
    if (size < 0)
        size = 0;
    // When no other QByteArray shares the bytes, resizing reuses the buffer; otherwise a fresh
    // uninitialized array avoids copying shared contents that will be overwritten anyway.
    if (FData.isDetached())
        FData.resize(size);
    else
        FData = QByteArray(size, Qt::Uninitialized);
    FPosition = 0;
    return FData.data();
}

// Reads go through the shared bounds-checked reader: a read that does not
// fit takes nothing and leaves the position alone.
template <typename T, typename F>
bool TEasyStream::Read(T &value, F field)
{
    // The reader starts at the current position, and FPosition takes the reader's position only
    // after Ok() confirms that the whole value fit.
    LeBytes::TLeReader r(FData, FPosition);
    const T v = T((r.*field)());
    if (!r.Ok())
        return false;
    value = v;
    FPosition = r.Position();
    return true;
}

bool TEasyStream::ReadBytes(void *buffer, qint64 size)
{
    LeBytes::TLeReader r(FData, FPosition);
    if (!r.Bytes(buffer, size))
        return false;
    FPosition = r.Position();
    return true;
}

bool TEasyStream::ReadByte(quint8 &value) { return Read(value, &LeBytes::TLeReader::U8); }
bool TEasyStream::ReadWord(quint16 &value) { return Read(value, &LeBytes::TLeReader::U16); }
bool TEasyStream::ReadDWord(quint32 &value) { return Read(value, &LeBytes::TLeReader::U32); }
bool TEasyStream::ReadInt(qint32 &value) { return Read(value, &LeBytes::TLeReader::I32); }

bool TEasyStream::ReadString(QByteArray &value, qint64 size)
{
    LeBytes::TLeReader r(FData, FPosition);
    // value is assigned only after Ok(), so a short read leaves both it and the position as they
    // were.
    QByteArray bytes = r.Take(size);
    if (!r.Ok())
        return false;
    value = bytes;
    FPosition = r.Position();
    return true;
}

void TEasyStream::SkipBytes(qint64 size)
{
    // SetPosition clamps below at 0, so a negative size moves back at most to the start; the
    // position may pass the end.
    SetPosition(FPosition + size);
}

// Writes go through the shared writer, which overwrites or extends and
// fills a gap before the position with zeros.
qint64 TEasyStream::WriteBytes(const void *buffer, qint64 size)
{
    // A zero or negative size writes nothing, moves nothing and fills no gap.
    if (size <= 0)
        return 0;
    LeBytes::TLeWriter w(FData, FPosition);
    w.Bytes(buffer, size);
    FPosition = w.Position();
    return size;
}

qint64 TEasyStream::WriteByte(quint8 value)
{
    return WriteBytes(&value, 1);
}

qint64 TEasyStream::WriteWord(quint16 value)
{
    LeBytes::TLeWriter w(FData, FPosition);
    w.U16(value);
    FPosition = w.Position();
    // Returns the fixed width of the value written.
    return 2;
}

qint64 TEasyStream::WriteDWord(quint32 value)
{
    LeBytes::TLeWriter w(FData, FPosition);
    w.U32(value);
    FPosition = w.Position();
    return 4;
}

}  // namespace XLSStream
