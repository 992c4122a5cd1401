/*
 * Holds the out-of-line parts of the little-endian reader and writer, plus the whole-buffer
 * helpers. The reader's Bytes, Take and Utf16 check the span first; on a short span they record
 * the failure through Fail and leave the position where it was. The writer's Extend, Zeros and
 * Utf16 grow the target through Room, which zero-fills any gap between the old end and the write
 * position. Utf16Bytes is built on the writer, and the reader's Utf16 on Utf16Text.
 */
#include "LeBytes.h"

#include <QIODevice>

#include <cstring>
#include <functional>

namespace LeBytes {

// ------------------------------------------------------------------ reader

bool TLeReader::Fail()
{
    // Only the first failure's offset is kept; later failures leave it as it is.
    if (FFailedAt < 0)
        FFailedAt = FPosition;
    return false;
}

bool TLeReader::Bytes(void *target, qint64 count)
{
    if (!Has(count))
        return Fail();
    if (count > 0)
        std::memcpy(target, FBytes.data() + FPosition, size_t(count));
    FPosition += count;
    return true;
}


QByteArray TLeReader::Take(qint64 count)
{
    if (!Has(count)) {
        Fail();
        return {};
    }
    QByteArray out(FBytes.data() + FPosition, count);
    FPosition += count;
    return out;
}

QString TLeReader::Utf16(qint64 count)
{
    // Comparing count with Remaining()/2, instead of doubling count, keeps a huge count from
    // overflowing. An odd last byte is left unread.
    if (count < 0 || count > Remaining() / 2) {
        Fail();
        return {};
    }
    QString out = Utf16Text(FBytes.sliced(FPosition, 2 * count));
    FPosition += 2 * count;
    return out;
}

// ------------------------------------------------------------------ writer

char *TLeWriter::Room(qint64 at, qint64 count)
{
    const qint64 old = FTarget.size();
    if (at + count > old) {
        FTarget.resize(at + count);
        // Example: with size 4, at 8 and count 2, the array is resized to 10 and bytes 4 to 7 are
        // zeroed, since resize leaves the new bytes undefined.
        if (at > old)
            std::memset(FTarget.data() + old, 0, size_t(at - old));
    }
    return FTarget.data() + at;
}

void TLeWriter::Extend(const void *source, qint64 count)
{
    if (count <= 0)
        return;
    const char *from = static_cast<const char *>(source);
    const char *held = FTarget.constData();
    // At the end the array grows by resize, which keeps room ahead as an
    // append does but costs less for the few bytes of a field; bytes of the
    // array itself, which a resize may move, are appended the long way.
    if (FPosition == FTarget.size() &&
        (std::less<const char *>()(from, held) || !std::less<const char *>()(from, held + FTarget.size()))) {
        FTarget.resize(FPosition + count);
        std::memcpy(FTarget.data() + FPosition, from, size_t(count));
    } else if (FPosition == FTarget.size()) {
        FTarget.append(from, count);
    } else {
        // Here the position is inside or past the end. Room grows and zero-fills only as far as
        // needed, so an overwrite keeps the bytes beyond it.
        std::memcpy(Room(FPosition, count), source, size_t(count));
    }
    FPosition += count;
}

void TLeWriter::Zeros(qint64 count)
{
    if (count <= 0)
        return;
    std::memset(Room(FPosition, count), 0, size_t(count));
    FPosition += count;
}

void TLeWriter::F64(double v)
{
    quint64 bits;
    // memcpy copies the bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    U64(bits);
}

void TLeWriter::Utf16(QStringView text)
{
    char *p = Room(FPosition, 2 * text.size());
    for (QChar ch : text) {
        *p++ = char(ch.unicode() & 0xFF);
        *p++ = char(ch.unicode() >> 8);
    }
    FPosition += 2 * text.size();
}


// ------------------------------------------------------------ whole values

QByteArray Utf16Bytes(QStringView text)
{
    QByteArray out;
    out.reserve(2 * text.size());
    TLeWriter(out).Utf16(text);
    return out;
}

QString Utf16Text(QByteArrayView bytes)
{
    const qsizetype n = bytes.size() / 2;
    QString out(n, Qt::Uninitialized);
    if (n == 0)
        return out;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    QChar *to = out.data();  // one detach, not one a character
    for (qsizetype i = 0; i < n; ++i)
        to[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    return out;
}

// ------------------------------------------------------------------ device

bool WriteAll(QIODevice &device, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qint64 size = bytes.size();
    while (size > 0) {
        const qint64 written = device.write(data, size);
        // A zero or negative count would otherwise loop forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace LeBytes
