/*
 * Reads and writes the suite's little-endian fields on a QIODevice, either as free functions that
 * return success or through LeWriter and LeReader. In LeWriter and LeReader the ok flag turns
 * false at the first failure and stays false. All byte layout goes through LeBytes.
 * Length-prefixed strings read their count first and then exactly that many bytes. Zip members
 * pass through one libzip reader that enforces a byte limit and feeds either a memory buffer or a
 * temporary view copy; each call opens the archive anew and discards it on return.
 */
#include "Myfilestreamu.h"

#include "LeBytes.h"
#include "qvcodepages.h"
#include "qvviewcopies.h"

#include <QFile>
#include <QTemporaryFile>

#include <QtEndian>

#include <zip.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace Myfilestreamu {

namespace {

// The next count bytes of the device, or an empty array when they are not
// all there.
QByteArray readExactly(QIODevice &stream, qint64 count)
{
    // On a random-access device the count is checked against what is left before read allocates. A
    // sequential device cannot tell, so the read is tried and a short result is rejected.
    if (count < 0 || (!stream.isSequential() && stream.bytesAvailable() < count))
        return {};
    QByteArray bytes = stream.read(count);
    return bytes.size() == count ? bytes : QByteArray();
}

bool writeAll(QIODevice &stream, const QByteArray &bytes)
{
    // A partial write counts as a failure.
    return stream.write(bytes) == bytes.size();
}

// One little-endian integer through the shared byte layer; a short read
// leaves value as it was.
template <typename T>
bool writeInteger(QIODevice &stream, T value)
{
    QByteArray bytes;
    LeBytes::TLeWriter w(bytes);
    if constexpr (sizeof(T) == 4)
        w.I32(value);
    else
        w.I64(value);
    return writeAll(stream, bytes);
}

template <typename T>
bool readInteger(QIODevice &stream, T &value)
{
    // A short read gives an empty array here, which makes r fail, so no separate size check is
    // needed.
    const QByteArray bytes = readExactly(stream, sizeof(T));
    LeBytes::TLeReader r(bytes);
    T v;
    if constexpr (sizeof(T) == 4)
        v = r.I32();
    else
        v = r.I64();
    if (r.Ok())
        value = v;
    return r.Ok();
}

}  // namespace

bool WriteInt32(QIODevice &stream, qint32 value) { return writeInteger(stream, value); }
bool ReadInt32(QIODevice &stream, qint32 &value) { return readInteger(stream, value); }
bool WriteInt64(QIODevice &stream, qint64 value) { return writeInteger(stream, value); }
bool ReadInt64(QIODevice &stream, qint64 &value) { return readInteger(stream, value); }

bool WriteWideString(QIODevice &stream, const QString &text)
{
    QByteArray bytes;
    bytes.reserve(4 + 2 * text.size());
    LeBytes::TLeWriter w(bytes);
    // The count is in UTF-16 units, not characters: "a😀" writes 3, then 6 bytes of units.
    w.I32(qint32(text.size()));
    w.Utf16(text);
    return writeAll(stream, bytes);
}

bool ReadWideString(QIODevice &stream, QString &text)
{
    text.clear();
    qint32 count = 0;
    // A negative count is refused before anything is read or allocated.
    if (!ReadInt32(stream, count) || count < 0)
        return false;
    // The count is doubled in 64 bits so that a count near 2^31 does not overflow. Too few bytes
    // left gives an empty array, and r then fails.
    const QByteArray units = readExactly(stream, qint64(count) * 2);
    LeBytes::TLeReader r(units);
    text = r.Utf16(count);
    return r.Ok();
}

bool WriteShortString(QIODevice &stream, const QString &text)
{
    // The text is cut at 255 bytes after conversion to the code page, so its length fits the
    // one-byte prefix.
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
    const QByteArray length = readExactly(stream, 1);
    LeBytes::TLeReader r(length);
    // n is 0 to 255; a zero length reads nothing and gives an empty string with true.
    const int n = r.U8();
    if (!r.Ok())
        return false;
    const QByteArray bytes = readExactly(stream, n);
    if (bytes.size() != n)
        return false;
    text = qvcodepages::ToUnicode(bytes);
    return true;
}

namespace {

// Deleters for unique_ptr: an archive opened only for reading is discarded rather than written
// back, and a member's handle is closed.
struct ZipCloser {
    void operator()(zip_t *za) const { zip_discard(za); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Streams the member in blocks to sink; false on any failure or when more
// than maxSize bytes come out.
bool readMember(const QString &zipName, qint32 zipEntry, qint64 maxSize, QString *error,
                const std::function<bool(const char *, qint64)> &sink)
{
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &code));
    if (!za) {
        setError(error, QStringLiteral("%1 cannot be read as a zip archive").arg(zipName));
        return false;
    }
    const zip_int64_t members = zip_get_num_entries(za.get(), 0);
    // zipEntry counts from 1, so entry 1 is libzip index 0; zero, negative numbers and numbers
    // past the member count are refused.
    if (zipEntry < 1 || zipEntry > members) {
        setError(error, QStringLiteral("%1 has no member %2").arg(zipName, QString::number(zipEntry)));
        return false;
    }
    const zip_uint64_t index = zip_uint64_t(zipEntry - 1);
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size allows an early refusal. When stat fails or gives no size, only the
    // running total below limits the member.
    if (zip_stat_index(za.get(), index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > zip_uint64_t(maxSize)) {
        setError(error, QStringLiteral("member %1 of %2 is too large")
            .arg(QString::number(zipEntry), zipName));
        return false;
    }
    // Declared after za, so it is destroyed first and the member closes before its archive is
    // discarded.
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(za.get(), index, 0));
    if (!file) {
        setError(error, QStringLiteral("member %1 of %2 cannot be read: %3")
                            .arg(QString::number(zipEntry), zipName, QString::fromUtf8(zip_strerror(za.get()))));
        return false;
    }
    // One 64 KiB buffer is reused for every block.
    QByteArray block(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), block.data(), zip_uint64_t(block.size()));
        if (n < 0) {
            setError(error, QStringLiteral("member %1 of %2 is damaged")
                .arg(QString::number(zipEntry), zipName));
            return false;
        }
        // zip_fread gives 0 at the member's end, the only way this loop succeeds.
        if (n == 0)
            return true;
        total += n;
        // The unpacked total decides, whatever the header said. With maxSize 100000, the first
        // 65536-byte block reaches the sink, and the second brings the total to 131072 and is
        // refused.
        if (total > maxSize) {
            setError(error, QStringLiteral("member %1 of %2 is too large")
                .arg(QString::number(zipEntry), zipName));
            return false;
        }
        // A sink that returns false stops the read, for instance a file that could not take the
        // block.
        if (!sink(block.constData(), n)) {
            setError(error, QStringLiteral("member %1 of %2 could not be stored")
                .arg(QString::number(zipEntry), zipName));
            return false;
        }
    }
}

// Letters, digits and '_' of the member's extension, at most 16.
QString safeExtension(const QString &memberName)
{
    // Only the last path component counts, so "a.b/c" has no extension. With no '/', lastIndexOf
    // gives -1 and mid starts at 0.
    const QString base = memberName.mid(memberName.lastIndexOf(u'/') + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    QString ext;
    // Other characters are dropped, not replaced, and at most 16 are kept: "tar.g-z" gives ".gz".
    for (QChar c : QStringView(base).mid(dot + 1)) {
        if (ext.size() < 16 && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'))
            ext += c;
    }
    // A dot with nothing usable after it gives no extension at all, not a bare '.'.
    return ext.isEmpty() ? QString() : u'.' + ext;
}

// The member's name and the size its header declares (-1 when unknown).
struct MemberHeader {
    QString name;
    qint64 size = -1;
};

MemberHeader memberHeader(const QString &zipName, qint32 zipEntry)
{
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &code));
    zip_stat_t st;
    zip_stat_init(&st);
    // Any failure gives the default header: an empty name and size -1.
    if (!za || zipEntry < 1 || zip_stat_index(za.get(), zip_uint64_t(zipEntry - 1), 0, &st) != 0)
        return {};
    MemberHeader header;
    if (st.valid & ZIP_STAT_NAME)
        header.name = QString::fromUtf8(st.name);
    // A size beyond qint64 is treated as unknown.
    if ((st.valid & ZIP_STAT_SIZE) && st.size <= zip_uint64_t(std::numeric_limits<qint64>::max()))
        header.size = qint64(st.size);
    return header;
}

}  // namespace

QString ZipMemberName(const QString &zipName, qint32 zipEntry) { return memberHeader(zipName, zipEntry).name; }

bool ZipMemberToStream(const QString &zipName, qint32 zipEntry, QByteArray &data, qint64 maxSize,
                       QString *error)
{
    data.clear();
    // This sink never refuses, so only the limit or a libzip error can fail the read.
    const bool ok = readMember(zipName, zipEntry, maxSize, error, [&](const char *bytes, qint64 n) {
        data.append(bytes, n);
        return true;
    });
    // Bytes gathered before a failure are not handed back.
    if (!ok)
        data.clear();
    return ok;
}

bool OpenedAZipFileToTempDir(const QString &zipName, qint32 zipEntry, QString &tempName,
                             qint64 maxSize, QString *error)
{
    tempName.clear();
    const MemberHeader header = memberHeader(zipName, zipEntry);
    // A member never unpacks to more than its header says, nor past the
    // room the swap folder keeps for copies to view.
    maxSize = std::min(maxSize, qvplatform::MaxViewCopiesBytes);
    // A declared size within the cap becomes the limit itself, so a member unpacking past its
    // header is refused. An unknown size (-1) leaves the cap as it is.
    if (header.size >= 0 && header.size <= maxSize)
        maxSize = header.size;
    QString why;
    const std::unique_ptr<QTemporaryFile> out = qvplatform::NewViewCopy(
        QStringLiteral("zipmember"), safeExtension(header.name), std::max<qint64>(header.size, 0), &why);
    if (!out) {
        setError(error, QStringLiteral("member %1 of %2 cannot be unpacked: %3")
            .arg(QString::number(zipEntry), zipName, why));
        return false;
    }
    const bool ok = readMember(zipName, zipEntry, maxSize, error, [&](const char *bytes, qint64 n) {
        return out->write(bytes, n) == n;
    }) && out->flush();
    // The temporary file still removes itself here, so a partial copy disappears when out is
    // destroyed.
    if (!ok)
        return false;
    // Kept only once complete; from here the file stays on disk after out is gone.
    out->setAutoRemove(false);
    tempName = out->fileName();
    return true;
}

// ------------------------------------------------------------------ LeWriter

void LeWriter::raw(const void *data, qint64 length)
{
    // After a failure every later write is skipped, so ok() reports the first failure. A length of
    // 0 or less writes nothing and leaves ok unchanged.
    if (ok_ && length > 0 && device_.write(static_cast<const char *>(data), length) != length)
        ok_ = false;
}

template <typename T>
void LeWriter::put(T v)
{
    // Each field is laid out by LeBytes in a small array, so the byte order does not depend on the
    // host.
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
// A signed value goes out as its two's-complement bit pattern.
void LeWriter::i64(std::int64_t v) { put(std::uint64_t(v)); }

void LeWriter::wideString(const QString &s)
{
    if (ok_ && !WriteWideString(device_, s))
        ok_ = false;
}

// ------------------------------------------------------------------ LeReader

bool LeReader::raw(void *data, qint64 length)
{
    // A length past remaining() fails before any read, so a damaged count cannot make the reader
    // run past the device's end. Once failed, later reads do nothing.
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
    // A failed read returns 0, so callers must check ok() rather than the value.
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
    // ReadWideString's own count checks apply, and a failure there also sticks in ok_.
    if (ok_ && !ReadWideString(device_, s))
        ok_ = false;
    return s;
}

}  // namespace Myfilestreamu
