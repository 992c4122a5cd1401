#include "Myfilestreamu.h"

#include "qvcodepages.h"
#include "qvruntimedir.h"

#include <QFile>
#include <QTemporaryFile>

#include <QtEndian>

#include <zip.h>

#include <functional>
#include <memory>

namespace Myfilestreamu {

namespace {

bool readExactly(QIODevice &stream, char *data, qint64 size)
{
    return stream.read(data, size) == size;
}

bool fits(QIODevice &stream, qint64 bytes)
{
    return stream.isSequential() || stream.bytesAvailable() >= bytes;
}

template <typename T>
bool writeLittleEndian(QIODevice &stream, T value)
{
    const T le = qToLittleEndian(value);
    return stream.write(reinterpret_cast<const char *>(&le), sizeof(T)) == qint64(sizeof(T));
}

template <typename T>
bool readLittleEndian(QIODevice &stream, T &value)
{
    T le = 0;
    if (!readExactly(stream, reinterpret_cast<char *>(&le), sizeof(T)))
        return false;
    value = qFromLittleEndian(le);
    return true;
}

}  // namespace

bool WriteInt32(QIODevice &stream, qint32 value) { return writeLittleEndian(stream, value); }
bool ReadInt32(QIODevice &stream, qint32 &value) { return readLittleEndian(stream, value); }
bool WriteInt64(QIODevice &stream, qint64 value) { return writeLittleEndian(stream, value); }
bool ReadInt64(QIODevice &stream, qint64 &value) { return readLittleEndian(stream, value); }

bool WriteWideString(QIODevice &stream, const QString &text)
{
    if (!WriteInt32(stream, qint32(text.size())))
        return false;
    QByteArray units(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), units.data());
    return stream.write(units) == units.size();
}

bool ReadWideString(QIODevice &stream, QString &text)
{
    text.clear();
    qint32 count = 0;
    if (!ReadInt32(stream, count) || count < 0 || !fits(stream, qint64(count) * 2))
        return false;
    const QByteArray units = stream.read(qint64(count) * 2);
    if (units.size() != qint64(count) * 2)
        return false;
    text.resize(count);
    qFromLittleEndian<quint16>(units.constData(), count, reinterpret_cast<quint16 *>(text.data()));
    return true;
}

bool WriteShortString(QIODevice &stream, const QString &text)
{
    const QByteArray bytes = qvcodepages::FromUnicode(text).left(255);
    const char length = char(quint8(bytes.size()));
    return stream.write(&length, 1) == 1 && stream.write(bytes) == bytes.size();
}

bool ReadShortString(QIODevice &stream, QString &text)
{
    text.clear();
    char length = 0;
    if (!readExactly(stream, &length, 1))
        return false;
    const int n = quint8(length);
    const QByteArray bytes = stream.read(n);
    if (bytes.size() != n)
        return false;
    text = qvcodepages::ToUnicode(bytes);
    return true;
}

namespace {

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
    if (zipEntry < 1 || zipEntry > members) {
        setError(error, QStringLiteral("%1 has no member %2").arg(zipName).arg(zipEntry));
        return false;
    }
    const zip_uint64_t index = zip_uint64_t(zipEntry - 1);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > zip_uint64_t(maxSize)) {
        setError(error, QStringLiteral("member %1 of %2 is too large").arg(zipEntry).arg(zipName));
        return false;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(za.get(), index, 0));
    if (!file) {
        setError(error, QStringLiteral("member %1 of %2 cannot be read: %3")
                            .arg(zipEntry).arg(zipName, QString::fromUtf8(zip_strerror(za.get()))));
        return false;
    }
    QByteArray block(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), block.data(), zip_uint64_t(block.size()));
        if (n < 0) {
            setError(error, QStringLiteral("member %1 of %2 is damaged").arg(zipEntry).arg(zipName));
            return false;
        }
        if (n == 0)
            return true;
        total += n;
        if (total > maxSize) {
            setError(error, QStringLiteral("member %1 of %2 is too large").arg(zipEntry).arg(zipName));
            return false;
        }
        if (!sink(block.constData(), n)) {
            setError(error, QStringLiteral("member %1 of %2 could not be stored").arg(zipEntry).arg(zipName));
            return false;
        }
    }
}

// Letters, digits and '_' of the member's extension, at most 16.
QString safeExtension(const QString &memberName)
{
    const QString base = memberName.mid(memberName.lastIndexOf(u'/') + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    QString ext;
    for (QChar c : QStringView(base).mid(dot + 1)) {
        if (ext.size() < 16 && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'))
            ext += c;
    }
    return ext.isEmpty() ? QString() : u'.' + ext;
}

QString memberName(const QString &zipName, qint32 zipEntry)
{
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &code));
    if (!za || zipEntry < 1)
        return {};
    const char *name = zip_get_name(za.get(), zip_uint64_t(zipEntry - 1), 0);
    return name ? QString::fromUtf8(name) : QString();
}

}  // namespace

bool ZipMemberToStream(const QString &zipName, qint32 zipEntry, QByteArray &data, qint64 maxSize,
                       QString *error)
{
    data.clear();
    const bool ok = readMember(zipName, zipEntry, maxSize, error, [&](const char *bytes, qint64 n) {
        data.append(bytes, n);
        return true;
    });
    if (!ok)
        data.clear();
    return ok;
}

bool OpenedAZipFileToTempDir(const QString &zipName, qint32 zipEntry, QString &tempName,
                             qint64 maxSize, QString *error)
{
    tempName.clear();
    const QString swap = qvplatform::SwapDir();
    if (swap.isEmpty()) {
        setError(error, qvplatform::RuntimeDirError());
        return false;
    }
    QTemporaryFile out(swap + QStringLiteral("/zipmember-XXXXXX") + safeExtension(memberName(zipName, zipEntry)));
    if (!out.open()) {
        setError(error, QStringLiteral("cannot create a file in %1").arg(swap));
        return false;
    }
    const bool ok = readMember(zipName, zipEntry, maxSize, error, [&](const char *bytes, qint64 n) {
        return out.write(bytes, n) == n;
    }) && out.flush();
    if (!ok)
        return false;
    out.setAutoRemove(false);
    tempName = out.fileName();
    return true;
}

}  // namespace Myfilestreamu
