#pragma once
// Little-endian field writer and reader over a QIODevice, with the suite's
// wide-string form (Myfilestreamu). The
// reader checks every count and length against the bytes left in the device
// before it allocates anything; a failure sticks (ok() turns false).

#include <QIODevice>
#include <QString>

#include <cstdint>

class LeWriter
{
public:
    explicit LeWriter(QIODevice &device) : device_(device) {}
    void u8(std::uint8_t v) { raw(&v, 1); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void i64(std::int64_t v);
    void wideString(const QString &s);
    void raw(const void *data, qint64 length);
    bool ok() const { return ok_; }

private:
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
    QIODevice &device_;
    bool ok_ = true;
};
