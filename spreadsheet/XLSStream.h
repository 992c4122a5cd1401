#pragma once
// A memory stream with typed little-endian reads and writes: every record
// body of the workbook library is read and built through it. The bytes are
// read and written by the suite's one byte layer (LeBytes).

#include <QByteArray>

namespace XLSStream {

class TEasyStream {
public:
    TEasyStream() = default;
    explicit TEasyStream(const QByteArray &data) : FData(data) {}

    // The bytes held and the stream's size and position. The position may lie
    // past the end (after SkipBytes); reads then fail and a write fills the
    // gap with zeros.
    const QByteArray &Data() const { return FData; }
    qint64 Size() const { return FData.size(); }
    qint64 Position() const { return FPosition; }
    void SetPosition(qint64 position) { FPosition = position < 0 ? 0 : position; }
    // Cuts or extends (with zeros) to size; the position is kept.
    void SetSize(qint64 size);
    // Empties the stream and puts the position at 0.
    void Clear();
    // Makes room for size bytes in all, so that writes up to it allocate
    // nothing.
    void Reserve(qint64 size) { FData.reserve(size); }
    // Replaces the contents and puts the position at 0.
    void LoadFromBytes(const QByteArray &data);
    // Makes the stream size bytes of undefined value, for the caller to fill
    // through the pointer returned, and puts the position at 0. The bytes
    // held are reused when no copy of them is kept elsewhere, so that a
    // stream refilled record by record allocates only for its largest one.
    char *Refill(qint64 size);

    // Bytes left to read: size - position, never below 0.
    qint64 ReadableSize() const { return FPosition < Size() ? Size() - FPosition : 0; }

    // Each read succeeds only when all its bytes are there; a failed read
    // leaves the output and the position unchanged.
    bool ReadByte(quint8 &value);
    bool ReadWord(quint16 &value);
    bool ReadDWord(quint32 &value);
    bool ReadInt(qint32 &value);
    bool ReadBytes(void *buffer, qint64 size);
    bool ReadString(QByteArray &value, qint64 size);
    // Moves the position forward by size bytes.
    void SkipBytes(qint64 size);

    // Writes at the position, overwriting or extending; return the number
    // of bytes written.
    qint64 WriteByte(quint8 value);
    qint64 WriteWord(quint16 value);
    qint64 WriteDWord(quint32 value);
    qint64 WriteBytes(const void *buffer, qint64 size);
    qint64 WriteBytes(const QByteArray &bytes) { return WriteBytes(bytes.constData(), bytes.size()); }

private:
    template <typename T, typename F>
    bool Read(T &value, F field);

    QByteArray FData;
    qint64 FPosition = 0;
};

}  // namespace XLSStream
