/*
 * Implements the little-endian writer and reader. Each fixed-width field is packed with
 * qToLittleEndian or unpacked with qFromLittleEndian and goes through raw, while wide strings go
 * through Myfilestreamu. Once ok_ turns false, every later write is skipped and every later read
 * returns zero or an empty string.
 */
#include "le_stream.h"

#include "Myfilestreamu.h"

#include <QtEndian>

void LeWriter::raw(const void *data, qint64 length)
{
    if (ok_ && length > 0 && device_.write(static_cast<const char *>(data), length) != length)
        ok_ = false;
}

void LeWriter::u16(std::uint16_t v)
{
    uchar b[2];
    qToLittleEndian(v, b);
    raw(b, 2);
}

void LeWriter::u32(std::uint32_t v)
{
    uchar b[4];
    qToLittleEndian(v, b);
    raw(b, 4);
}

void LeWriter::i64(std::int64_t v)
{
    uchar b[8];
    qToLittleEndian(v, b);
    raw(b, 8);
}

void LeWriter::wideString(const QString &s)
{
    if (ok_ && !Myfilestreamu::WriteWideString(device_, s))
        ok_ = false;
}

bool LeReader::raw(void *data, qint64 length)
{
    // A length larger than the bytes left fails before anything is read, so a damaged count never
    // reaches read.
    if (!ok_ || length < 0 || length > remaining() ||
        device_.read(static_cast<char *>(data), length) != length)
        ok_ = false;
    return ok_;
}

qint64 LeReader::remaining() const
{
    // Device size less current position, so the check in raw compares against what is really left.
    return ok_ ? device_.size() - device_.pos() : 0;
}

std::uint8_t LeReader::u8()
{
    std::uint8_t v = 0;
    return raw(&v, 1) ? v : 0;
}

std::uint16_t LeReader::u16()
{
    uchar b[2];
    return raw(b, 2) ? qFromLittleEndian<std::uint16_t>(b) : 0;
}

std::uint32_t LeReader::u32()
{
    uchar b[4];
    return raw(b, 4) ? qFromLittleEndian<std::uint32_t>(b) : 0;
}

std::int64_t LeReader::i64()
{
    uchar b[8];
    return raw(b, 8) ? qFromLittleEndian<std::int64_t>(b) : 0;
}

QString LeReader::wideString()
{
    QString s;
    if (ok_ && !Myfilestreamu::ReadWideString(device_, s))
        ok_ = false;
    return s;
}
