#pragma once
// The one little-endian byte layer of the suite: a bounds-checked reader and
// a writer over bytes in memory. Every file format of the suite (stream
// encodings, chunk headers, compound files, workbook records) reads and
// writes its fields through these two classes.
//
// A short read never throws and never reads past the end: it takes nothing,
// gives 0, leaves the position where it was and marks the reader failed.
// The failure sticks (Ok() stays false) and FailedAt() tells the offset of
// the first read that did not fit, so each library turns it into its own
// error type with the file, field or record it was reading.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtEndian>

#include <bit>
#include <cstring>

class QIODevice;

namespace LeBytes {

class TLeReader {
public:
    TLeReader() = default;
    explicit TLeReader(QByteArrayView bytes, qint64 position = 0)
        : FBytes(bytes), FPosition(position < 0 ? 0 : position) {}
    // The reader only views its bytes: a temporary array would be gone
    // before the first read.
    explicit TLeReader(QByteArray &&, qint64 = 0) = delete;

    qint64 Size() const { return FBytes.size(); }
    qint64 Position() const { return FPosition; }
    // The position may lie past the end; reads then fail.
    void Seek(qint64 position) { FPosition = position < 0 ? 0 : position; }
    void Skip(qint64 count) { Seek(FPosition + count); }
    qint64 Remaining() const { return FPosition < Size() ? Size() - FPosition : 0; }
    bool Has(qint64 count) const { return count >= 0 && count <= Remaining(); }

    bool Ok() const { return FFailedAt < 0; }
    // The offset of the first read that did not fit, -1 while none failed.
    qint64 FailedAt() const { return FFailedAt; }

    quint8 U8() { return Get<quint8>(); }
    quint16 U16() { return Get<quint16>(); }
    quint32 U32() { return Get<quint32>(); }
    quint64 U64() { return Get<quint64>(); }
    qint32 I32() { return qint32(U32()); }
    qint64 I64() { return qint64(U64()); }
    double F64() { return std::bit_cast<double>(U64()); }

    // Reads at a fixed offset, leaving the position alone; checked like the
    // others.
    quint16 U16At(qint64 at) { return GetAt<quint16>(at); }
    quint32 U32At(qint64 at) { return GetAt<quint32>(at); }

    // count bytes into target: all of them or none.
    bool Bytes(void *target, qint64 count);
    // count bytes as an array (empty when they are not all there).
    QByteArray Take(qint64 count);
    // count UTF-16LE code units as text (empty when they are not all there).
    QString Utf16(qint64 count);

private:
    // A fixed-size read is inline: every field of every record goes
    // through it. The position never lies below 0, so a negative
    // difference means past the end.
    template <typename T>
    T Get()
    {
        if (FBytes.size() - FPosition < qint64(sizeof(T))) {
            Fail();
            return 0;
        }
        const T v = qFromLittleEndian<T>(FBytes.data() + FPosition);
        FPosition += qint64(sizeof(T));
        return v;
    }
    template <typename T>
    T GetAt(qint64 at)
    {
        const qint64 keep = FPosition;
        Seek(at);
        const T v = Get<T>();
        FPosition = keep;
        return v;
    }
    // Marks the reader failed at its position; out of line, off the fast
    // path.
    Q_DECL_COLD_FUNCTION bool Fail();

    QByteArrayView FBytes;
    qint64 FPosition = 0;
    qint64 FFailedAt = -1;
};

// Writes at its position into a byte array it does not own, overwriting what
// is there and extending the array as needed; a position past the end is
// filled with zeros first. By default it appends.
class TLeWriter {
public:
    explicit TLeWriter(QByteArray &target) : FTarget(target), FPosition(target.size()) {}
    TLeWriter(QByteArray &target, qint64 position)
        : FTarget(target), FPosition(position < 0 ? 0 : position) {}

    qint64 Position() const { return FPosition; }
    void Seek(qint64 position) { FPosition = position < 0 ? 0 : position; }

    void U8(quint8 v) { Bytes(&v, 1); }
    void U16(quint16 v) { Put(v); }
    void U32(quint32 v) { Put(v); }
    void U64(quint64 v) { Put(v); }
    void I32(qint32 v) { Put(quint32(v)); }
    void I64(qint64 v) { Put(quint64(v)); }
    void F64(double v);
    // Inside the array the bytes are copied in place (the common case of a
    // writer over room made in advance); anything else goes the long way.
    void Bytes(const void *source, qint64 count)
    {
        if (count > 0 && FPosition + count <= FTarget.size()) {
            std::memcpy(FTarget.data() + FPosition, source, size_t(count));
            FPosition += count;
        } else {
            Extend(source, count);
        }
    }
    void Bytes(QByteArrayView bytes) { Bytes(bytes.data(), bytes.size()); }
    void Zeros(qint64 count);
    // Text as UTF-16LE code units, without a count.
    void Utf16(QStringView text);

    // Writes at a fixed offset, leaving the position alone.
    void U16At(qint64 at, quint16 v) { PutAt(at, v); }
    void U32At(qint64 at, quint32 v) { PutAt(at, v); }

private:
    template <typename T>
    void Put(T v)
    {
        // Inside the array: stored in place by Qt's endian helper.
        if (FPosition + qint64(sizeof(T)) <= FTarget.size()) {
            qToLittleEndian(v, FTarget.data() + FPosition);
            FPosition += qint64(sizeof(T));
            return;
        }
        unsigned char b[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i, v = T(v >> 8))
            b[i] = static_cast<unsigned char>(v & 0xFF);
        Bytes(b, sizeof(T));
    }
    template <typename T>
    void PutAt(qint64 at, T v)
    {
        const qint64 keep = FPosition;
        FPosition = at;
        Put(v);
        FPosition = keep;
    }
    char *Room(qint64 at, qint64 count);
    void Extend(const void *source, qint64 count);

    QByteArray &FTarget;
    qint64 FPosition;
};

// Whole values to and from bytes, for a field that is the entire buffer.
QByteArray Utf16Bytes(QStringView text);
QString Utf16Text(QByteArrayView bytes);

// Writes all of bytes to device; false when it takes fewer. A file takes
// what fits on a full disk (or below a size limit) without an error; the
// rest is written again, so that the write that fails is the system's
// refusal, and device's errorString() gives its reason.
bool WriteAll(QIODevice &device, QByteArrayView bytes);

}  // namespace LeBytes
