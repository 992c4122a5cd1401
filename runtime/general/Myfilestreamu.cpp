#include "Myfilestreamu.h"

#include "LeBytes.h"
#include "qvcodepages.h"

namespace Myfilestreamu {

namespace {

// The next count bytes of the device, or an empty array when they are not
// all there.
QByteArray readExactly(QIODevice &stream, qint64 count)
{
    if (count < 0 || (!stream.isSequential() && stream.bytesAvailable() < count))
        return {};
    QByteArray bytes = stream.read(count);
    return bytes.size() == count ? bytes : QByteArray();
}

bool writeAll(QIODevice &stream, const QByteArray &bytes)
{
    return stream.write(bytes) == bytes.size();
}

}  // namespace

bool WriteInt32(QIODevice &stream, qint32 value)
{
    QByteArray bytes;
    LeBytes::TLeWriter(bytes).I32(value);
    return writeAll(stream, bytes);
}

bool ReadInt32(QIODevice &stream, qint32 &value)
{
    LeBytes::TLeReader r(readExactly(stream, 4));
    const qint32 v = r.I32();
    if (r.Ok())
        value = v;
    return r.Ok();
}

bool WriteInt64(QIODevice &stream, qint64 value)
{
    QByteArray bytes;
    LeBytes::TLeWriter(bytes).I64(value);
    return writeAll(stream, bytes);
}

bool ReadInt64(QIODevice &stream, qint64 &value)
{
    LeBytes::TLeReader r(readExactly(stream, 8));
    const qint64 v = r.I64();
    if (r.Ok())
        value = v;
    return r.Ok();
}

bool WriteWideString(QIODevice &stream, const QString &text)
{
    QByteArray bytes;
    bytes.reserve(4 + 2 * text.size());
    LeBytes::TLeWriter w(bytes);
    w.I32(qint32(text.size()));
    w.Utf16(text);
    return writeAll(stream, bytes);
}

bool ReadWideString(QIODevice &stream, QString &text)
{
    text.clear();
    qint32 count = 0;
    if (!ReadInt32(stream, count) || count < 0)
        return false;
    const QByteArray units = readExactly(stream, qint64(count) * 2);
    LeBytes::TLeReader r(units);
    text = r.Utf16(count);
    return r.Ok();
}

bool WriteShortString(QIODevice &stream, const QString &text)
{
    const QByteArray bytes = qvcodepages::FromUnicode(text).left(255);
    QByteArray out;
    LeBytes::TLeWriter w(out);
    w.U8(quint8(bytes.size()));
    w.Bytes(bytes);
    return writeAll(stream, out);
}

bool ReadShortString(QIODevice &stream, QString &text)
{
    text.clear();
    LeBytes::TLeReader r(readExactly(stream, 1));
    const int n = r.U8();
    if (!r.Ok())
        return false;
    const QByteArray bytes = readExactly(stream, n);
    if (bytes.size() != n)
        return false;
    text = qvcodepages::ToUnicode(bytes);
    return true;
}

// ------------------------------------------------------------------ LeWriter

void LeWriter::raw(const void *data, qint64 length)
{
    if (ok_ && length > 0 && device_.write(static_cast<const char *>(data), length) != length)
        ok_ = false;
}

template <typename T>
void LeWriter::put(T v)
{
    QByteArray bytes;
    LeBytes::TLeWriter w(bytes);
    if constexpr (sizeof(T) == 1)
        w.U8(v);
    else if constexpr (sizeof(T) == 2)
        w.U16(v);
    else if constexpr (sizeof(T) == 4)
        w.U32(v);
    else
        w.U64(v);
    raw(bytes.constData(), bytes.size());
}

void LeWriter::u8(std::uint8_t v) { put(v); }
void LeWriter::u16(std::uint16_t v) { put(v); }
void LeWriter::u32(std::uint32_t v) { put(v); }
void LeWriter::i64(std::int64_t v) { put(std::uint64_t(v)); }

void LeWriter::wideString(const QString &s)
{
    if (ok_ && !WriteWideString(device_, s))
        ok_ = false;
}

// ------------------------------------------------------------------ LeReader

bool LeReader::raw(void *data, qint64 length)
{
    if (!ok_ || length < 0 || length > remaining() ||
        device_.read(static_cast<char *>(data), length) != length)
        ok_ = false;
    return ok_;
}

qint64 LeReader::remaining() const
{
    return ok_ ? device_.size() - device_.pos() : 0;
}

template <typename T>
T LeReader::get()
{
    char b[sizeof(T)];
    if (!raw(b, sizeof(T)))
        return 0;
    LeBytes::TLeReader r(QByteArrayView(b, sizeof(T)));
    if constexpr (sizeof(T) == 1)
        return r.U8();
    else if constexpr (sizeof(T) == 2)
        return r.U16();
    else if constexpr (sizeof(T) == 4)
        return r.U32();
    else
        return r.U64();
}

std::uint8_t LeReader::u8() { return get<std::uint8_t>(); }
std::uint16_t LeReader::u16() { return get<std::uint16_t>(); }
std::uint32_t LeReader::u32() { return get<std::uint32_t>(); }
std::int64_t LeReader::i64() { return std::int64_t(get<std::uint64_t>()); }

QString LeReader::wideString()
{
    QString s;
    if (ok_ && !ReadWideString(device_, s))
        ok_ = false;
    return s;
}

}  // namespace Myfilestreamu
