#include "XLSStream.h"

#include <cstring>

namespace XLSStream {

void TEasyStream::SetSize(qint64 size)
{
    if (size < 0)
        size = 0;
    const qint64 old = FData.size();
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

bool TEasyStream::ReadBytes(void *buffer, qint64 size)
{
    if (size < 0 || ReadableSize() < size)
        return false;
    if (size > 0)
        std::memcpy(buffer, FData.constData() + FPosition, size_t(size));
    FPosition += size;
    return true;
}

bool TEasyStream::ReadByte(quint8 &value)
{
    return ReadBytes(&value, 1);
}

bool TEasyStream::ReadWord(quint16 &value)
{
    unsigned char b[2];
    if (!ReadBytes(b, 2))
        return false;
    value = quint16(b[0] | (b[1] << 8));
    return true;
}

bool TEasyStream::ReadDWord(quint32 &value)
{
    unsigned char b[4];
    if (!ReadBytes(b, 4))
        return false;
    value = quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
    return true;
}

bool TEasyStream::ReadInt(qint32 &value)
{
    quint32 v;
    if (!ReadDWord(v))
        return false;
    value = qint32(v);
    return true;
}

bool TEasyStream::ReadString(QByteArray &value, qint64 size)
{
    if (size < 0 || ReadableSize() < size)
        return false;
    value = FData.mid(FPosition, size);
    FPosition += size;
    return true;
}

void TEasyStream::SkipBytes(qint64 size)
{
    SetPosition(FPosition + size);
}

qint64 TEasyStream::WriteBytes(const void *buffer, qint64 size)
{
    if (size <= 0)
        return 0;
    if (FPosition + size > FData.size())
        SetSize(FPosition + size);
    std::memcpy(FData.data() + FPosition, buffer, size_t(size));
    FPosition += size;
    return size;
}

qint64 TEasyStream::WriteByte(quint8 value)
{
    return WriteBytes(&value, 1);
}

qint64 TEasyStream::WriteWord(quint16 value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF),
                                static_cast<unsigned char>(value >> 8)};
    return WriteBytes(b, 2);
}

qint64 TEasyStream::WriteDWord(quint32 value)
{
    const unsigned char b[4] = {static_cast<unsigned char>(value & 0xFF),
                                static_cast<unsigned char>((value >> 8) & 0xFF),
                                static_cast<unsigned char>((value >> 16) & 0xFF),
                                static_cast<unsigned char>(value >> 24)};
    return WriteBytes(b, 4);
}

}  // namespace XLSStream
