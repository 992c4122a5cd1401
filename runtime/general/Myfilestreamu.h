#pragma once
// Stream encodings shared by every reader and writer of the suite's files,
// all little-endian:
//   wide string  = 32-bit count of UTF-16 units, then the units;
//   short string = 1 byte length, then the bytes in the ANSI code page.
// Readers return false (and leave the value empty) on a truncated stream or
// a count larger than what is left, so damaged files never allocate wildly.
// The bytes themselves go through the one byte layer (LeBytes).

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>

namespace Myfilestreamu {

// The suite's value for "nothing" in a 32-bit field.
constexpr qint32 nowt = -1;

bool WriteWideString(QIODevice &stream, const QString &text);
bool ReadWideString(QIODevice &stream, QString &text);

// Text beyond 255 bytes in the ANSI code page is cut.
bool WriteShortString(QIODevice &stream, const QString &text);
bool ReadShortString(QIODevice &stream, QString &text);

bool WriteInt32(QIODevice &stream, qint32 value);
bool ReadInt32(QIODevice &stream, qint32 &value);
bool WriteInt64(QIODevice &stream, qint64 value);
bool ReadInt64(QIODevice &stream, qint64 &value);

// Zip members. zipEntry counts members from 1. A member larger than maxSize
// (by its header or by what it really unpacks to) is refused, so a hostile
// archive cannot fill the disk or the memory.
constexpr qint64 kZipMemberCap = qint64(1) << 31;

// The member's path inside the archive; empty when it cannot be read.
QString ZipMemberName(const QString &zipName, qint32 zipEntry);
// The member's bytes; false (data empty, the reason in *error) when the
// archive or member cannot be read or is too large.
bool ZipMemberToStream(const QString &zipName, qint32 zipEntry, QByteArray &data,
                       qint64 maxSize = kZipMemberCap, QString *error = nullptr);
// Unpacks the member into the swap folder under a generated name that keeps
// only the member's extension, readable by this user alone; tempName gets
// the file's name. The member's own path is never used as a path.
bool OpenedAZipFileToTempDir(const QString &zipName, qint32 zipEntry, QString &tempName,
                             qint64 maxSize = kZipMemberCap, QString *error = nullptr);

// Field writer and reader over a device, for files written field by field.
// The reader checks every count and length against the bytes left in the
// device before it allocates anything; a failure of either sticks (ok()
// turns false) so the caller checks once and raises its own error.
class LeWriter
{
public:
    explicit LeWriter(QIODevice &device) : device_(device) {}
    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void i64(std::int64_t v);
    void wideString(const QString &s);
    void raw(const void *data, qint64 length);
    bool ok() const { return ok_; }

private:
    template <typename T>
    void put(T v);

    QIODevice &device_;
    bool ok_ = true;
};

class LeReader
{
public:
    explicit LeReader(QIODevice &device) : device_(device) {}
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32() { return std::int32_t(u32()); }
    std::int64_t i64();
    QString wideString();
    bool raw(void *data, qint64 length);
    // Bytes left in the device (0 once a read failed).
    qint64 remaining() const;
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }

private:
    template <typename T>
    T get();

    QIODevice &device_;
    bool ok_ = true;
};

}  // namespace Myfilestreamu
