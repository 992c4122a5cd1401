#include "file_chunker.h"

#include "File_utils.h"
#include "MyFileStuffConst.h"
#include "Wingenok.h"
#include "Mykpsmall.h"
#include "file_stuff_errors.h"
#include "LeBytes.h"
#include "Myfilestreamu.h"
#include "qvcodepages.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace file_chunker {

using namespace MyFileStuffConst;
using Myfilestreamu::LeReader;

namespace {

// Copy block: the checksums cover whole chunks, so its size is free.
constexpr qint64 kCopyBlock = qint64(1) << 20;
constexpr int kFirstFixedOverhead = 44;  // chunk 1 without the name's bytes
constexpr int kOtherOverhead = 24;
// Sets made by the plain layout, without set size, set id or CRCs: the
// header of chunk 1 and its block checksum take 28 bytes besides the name,
// the number and checksum of any other chunk 8.
constexpr int kPlainFirstOverhead = 28;
constexpr int kPlainOtherOverhead = 8;
// Bits of chunk 1's flags byte.
constexpr std::uint8_t kFlagZipped = 0x01;
constexpr std::uint8_t kFlagUtf8Name = 0x02;

QString msg(const char *text, const QString &name) { return QString::fromLatin1(text) + name; }


std::uint32_t crcUpdate(std::uint32_t crc, const char *data, qint64 length)
{
    return std::uint32_t(crc32_z(crc, reinterpret_cast<const Bytef *>(data), size_t(length)));
}

// "<name> cannot be written (<the system's reason>)".
QString cannotWrite(const QString &name, const QIODevice &file)
{
    return QStringLiteral("%1 cannot be written (%2)").arg(name, file.errorString());
}

// Copies count bytes in blocks, adding them to the running CRC-32. Returns
// the bytes copied; when that is short, *writeFailed tells whether target
// refused them (else the source ran short).
qint64 copyWithCrc(QIODevice &source, QIODevice &target, qint64 count, std::uint32_t &crc,
                   bool *writeFailed = nullptr)
{
    std::vector<char> block(size_t(std::min(count, kCopyBlock)));
    qint64 done = 0;
    bool refused = false;
    while (done < count) {
        const qint64 want = std::min(kCopyBlock, count - done);
        const qint64 got = source.read(block.data(), want);
        if (got <= 0)
            break;
        if (!LeBytes::WriteAll(target, QByteArrayView(block.data(), got))) {
            refused = true;
            break;
        }
        crc = crcUpdate(crc, block.data(), got);
        done += got;
    }
    if (writeFailed)
        *writeFailed = refused;
    return done;
}

QString withoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

std::uint32_t dosDateTime(const QDateTime &when)
{
    const QDateTime t = when.toLocalTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    if (d.year() < 1980)
        return (1u << 21) | (1u << 16);  // 1980-01-01
    return std::uint32_t(d.year() - 1980) << 25 | std::uint32_t(d.month()) << 21 |
           std::uint32_t(d.day()) << 16 | std::uint32_t(tm.hour()) << 11 |
           std::uint32_t(tm.minute()) << 5 | std::uint32_t(tm.second() / 2);
}

QDateTime fromDosDateTime(std::uint32_t v)
{
    const QDate d(int(v >> 25) + 1980, int((v >> 21) & 0x0F), int((v >> 16) & 0x1F));
    const QTime t(int((v >> 11) & 0x1F), int((v >> 5) & 0x3F), int(v & 0x1F) * 2);
    return QDateTime(d, t);  // invalid when the fields are out of range
}

// The data held by chunk i of a set.
qint64 dataLength(qint64 setSize, qint64 cap1, qint64 capN, int i)
{
    if (i == 0)
        return std::min(cap1, setSize);
    return std::min(capN, setSize - cap1 - qint64(i - 1) * capN);
}

// Number of chunks for a set, or -1 when the chunk size leaves no room for
// data or the count does not fit in 32 bits.
qint64 chunkCount(qint64 setSize, qint64 chunkSize, qint64 nameLength)
{
    const qint64 cap1 = chunkSize - kFirstFixedOverhead - nameLength;
    const qint64 capN = chunkSize - kOtherOverhead;
    if (cap1 <= 0 || capN <= 0 || setSize < 0)
        return -1;
    if (setSize <= cap1)
        return 1;
    const qint64 rest = setSize - cap1;
    const qint64 count = 1 + rest / capN + (rest % capN != 0 ? 1 : 0);
    return count > std::numeric_limits<std::int32_t>::max() ? -1 : count;
}

// The whole file zipped into memory as one member without folders.
QByteArray zipToMemory(const QString &path, int level)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return {};
    zip_source_keep(buffer);
    QByteArray out;
    if (zip_t *za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error)) {
        zip_source_t *file =
            zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &error);
        const zip_int64_t index =
            file ? zip_file_add(za, QFileInfo(path).fileName().toUtf8().constData(), file,
                                ZIP_FL_ENC_UTF_8)
                 : -1;
        if (index < 0 && file)
            zip_source_free(file);
        if (index >= 0 && zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                                   zip_uint32_t(level)) == 0 &&
            zip_close(za) == 0) {
            if (zip_source_open(buffer) == 0) {
                zip_source_seek(buffer, 0, SEEK_END);
                const zip_int64_t size = zip_source_tell(buffer);
                zip_source_seek(buffer, 0, SEEK_SET);
                if (size > 0) {
                    out.resize(size);
                    if (zip_source_read(buffer, out.data(), zip_uint64_t(size)) != size)
                        out.clear();
                }
                zip_source_close(buffer);
            }
        } else {
            zip_discard(za);
        }
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// The number i when the file name is "chunk <i> of <count>.tmp" with i from
// 1 to count, else 0.
qint64 chunkNumberOf(const QString &fileName, int count)
{
    const QStringList parts = fileName.split(u' ');
    bool isNumber = false;
    const qint64 number = parts.size() == 4 ? parts[1].toLongLong(&isNumber) : 0;
    if (!isNumber || number < 1 || number > count ||
        fileName != QStringLiteral("chunk %1 of %2.tmp").arg(QString::number(number), QString::number(count)))
        return 0;
    return number;
}

// The same file: same device and inode (links followed).
bool sameFile(const struct stat &a, const QString &path)
{
    struct stat b {};
    return ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// The bits files get from the user's umask (a new file's mode is
// requested & ~umask).
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Puts the finished temporary file in the target's place, keeping an old
// file as "<name>.bak". With durable, the data reaches the disk first (the
// chunks are about to be deleted). Empty when done, else why not.
QString commitReplacing(QTemporaryFile &file, const QString &target, bool durable)
{
    if (!file.flush())
        return cannotWrite(target, file);
    if (durable && ::fdatasync(file.handle()) != 0)
        return QStringLiteral("%1 cannot be written (%2)").arg(target, systemReason());
    if (!File_utils::KeepBackup(target, target + QStringLiteral(".bak")))
        return QStringLiteral("%1 cannot be kept as %1.bak").arg(target);
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(target).constData()) != 0)
        return QStringLiteral("%1 cannot be replaced (%2)").arg(target, systemReason());
    file.setAutoRemove(false);
    return QString();
}

// Opens a temporary file for writing without Qt's buffer, so that a write
// that fails says why at once (QTemporaryFile's open with a mode is
// reached through QFile's).
bool openUnbuffered(QTemporaryFile &file)
{
    return static_cast<QFile &>(file).open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

}  // namespace

struct TFileChunker::Header {
    QByteArray name;  // in UTF-8, or in the ANSI code page in older sets
    bool utf8Name = false;
    bool zipped = false;
    std::uint16_t packLevel = 0;
    std::int32_t chunkSize = 0;
    std::uint32_t attributes = 0;
    std::uint32_t date = 0;
    std::int32_t count = 0;
    qint64 setSize = 0;
    std::uint32_t setId = 0;
    // A set in the plain layout: each chunk's size gives its data, and its
    // block checksum (of a routine not known here) is read but not checked.
    bool plain = false;

    QString nameText() const
    {
        return utf8Name ? QString::fromUtf8(name) : qvcodepages::ToUnicode(name);
    }
};

qint64 TMyFileStream::MyCopyFrom(QIODevice &source, qint64 count, bool *writeFailed)
{
    return copyWithCrc(source, *this, count, fChecksum, writeFailed);
}

TFileChunker::TFileChunker(QObject *owner)
    : QObject(owner), DirCreating(QDir::currentPath()), DirRestoring(QDir::currentPath()),
      DirWorking(QDir::currentPath())
{
}

void TFileChunker::Stop()
{
    running_ = false;
    Mykpsmall::MyYieldProcess();
}

QString TFileChunker::chunkName(const QString &folder, int number, int outOf)
{
    const QString name = folder + QStringLiteral("/chunk %1 of %2.tmp")
        .arg(QString::number(number), QString::number(outOf));
    if (number == 1)
        FirstFileInSet = name;
    return name;
}

void TFileChunker::refuseSourceAsChunk(int count) const
{
    struct stat source {};
    if (::stat(QFile::encodeName(Sourcename).constData(), &source) != 0)
        return;
    // Only what is there can be the source: the folder is read once.
    const QStringList present =
        QDir(DirCreating).entryList({QStringLiteral("chunk * of %1.tmp").arg(count)},
                                    QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : present)
        if (chunkNumberOf(name, count) > 0 && sameFile(source, DirCreating + u'/' + name))
            throw EFileStuffError(msg(sChunkWouldOverwriteSource, Sourcename));
}

int TFileChunker::ask(const QString &text, const char *caption, unsigned flags,
                      int unanswered) const
{
    return OnMessage ? OnMessage(text, QString::fromLatin1(caption), flags) : unanswered;
}

bool TFileChunker::askForDisk(int number, qint64 bytesNeeded, bool checkRoom, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString insert =
        QString::fromLatin1(sInsertDisk) + QString::number(number) + QString::fromLatin1(sIn) + folder;
    constexpr unsigned kFlags = Mykpsmall::MB_OKCANCEL | Mykpsmall::MB_ICONEXCLAMATION;
    for (;;) {
        if (!QFileInfo(path).isFile())
            ask(insert, sChangeDisk, kFlags, Mykpsmall::mrOK);
        if (!checkRoom)
            return true;
        const qint64 room = Wingenok::FreeDiskSpace(folder);
        if (room < 0 || room >= bytesNeeded)
            return true;  // enough room, or no way to tell
        // No offer to delete what is on the disk: the user makes room.
        if (ask(insert, sNoRoom, kFlags, Mykpsmall::mrCancel) != Mykpsmall::mrOK) {
            running_ = false;
            return false;
        }
    }
}

int TFileChunker::MakeChunkFiles()
{
    Mykpsmall::TReentryGuard guard(busy_);
    if (!guard.entered())
        return 0;
    running_ = true;
    DirCreating = withoutTrailingSlash(DirCreating);
    DirRestoring = withoutTrailingSlash(DirRestoring);
    DirWorking = withoutTrailingSlash(DirWorking);
    const QFileInfo info(Sourcename);
    if (!info.isFile())
        return 0;

    struct stat st {};
    ::stat(QFile::encodeName(Sourcename).constData(), &st);
    const std::uint32_t attributes = std::uint32_t(st.st_mode & 0777);
    const std::uint32_t date = dosDateTime(info.lastModified());

    // The source: the file itself, or the file zipped into memory.
    std::unique_ptr<QIODevice> source;
    if (ZipToo) {
        if (OnStartZip)
            OnStartZip(Sourcename);
        QByteArray zipped = zipToMemory(Sourcename, fPackLevel);
        if (OnEndZip)
            OnEndZip(Sourcename);
        if (zipped.isEmpty() || zipped.size() > std::numeric_limits<std::uint32_t>::max())
            throw EFileStuffError(QString::fromLatin1(sZipOperationFailed));
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(zipped);
        source = std::move(buffer);
    } else {
        source = std::make_unique<QFile>(Sourcename);
    }
    if (!source->open(QIODevice::ReadOnly))
        throw EFileStuffError(msg(sCannotOpen, Sourcename));
    const qint64 setSize = source->size();

    // The name, in UTF-8, is kept whole when it fits in a short string,
    // else without its folders.
    QByteArray storedName = Sourcename.toUtf8();
    if (storedName.size() > 255)
        storedName = info.fileName().toUtf8();
    const qint64 count = chunkCount(setSize, ChunkSize, storedName.size());
    if (storedName.size() > 255 || count < 1)
        throw EFileStuffError(msg(sChunkSizeTooSmall, Sourcename));
    refuseSourceAsChunk(int(count));

    // Every chunk carries the set's size and a random number of the set.
    const std::uint32_t setId = QRandomGenerator::system()->generate();

    const qint64 cap1 = ChunkSize - kFirstFixedOverhead - storedName.size();
    const qint64 capN = ChunkSize - kOtherOverhead;
    int written = 0;
    QString failure;  // why a chunk could not be written
    std::uint32_t runningCrc = 0;
    fChunkerFilenames.clear();
    for (int i = 0; i < count; ++i) {
        const qint64 length = dataLength(setSize, cap1, capN, i);
        const qint64 needed = length + (i == 0 ? ChunkSize - cap1 : kOtherOverhead);
        const QString name = chunkName(DirCreating, i + 1, int(count));
        if (OnNewDiskNeeded && WaitForNewDisk)
            OnNewDiskNeeded(i + 1);
        else if (const qint64 room = Wingenok::FreeDiskSpace(DirCreating); room >= 0 && room < needed)
            askForDisk(i + 1, needed, true, name);
        fChunkerFilenames << name;
        if (!running_)
            break;

        // Written unbuffered, so that a write that fails names its reason.
        TMyFileStream out(name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            failure = cannotWrite(name, out);
            break;
        }
        QByteArray head;
        LeBytes::TLeWriter w(head);
        if (i == 0) {
            w.U8(quint8(storedName.size()));
            w.Bytes(storedName);
            w.U8(kFlagUtf8Name | (ZipToo ? kFlagZipped : 0));
            w.U16(fPackLevel);
            w.I32(ChunkSize);
            w.U32(attributes);
            w.U32(date);
            w.I32(std::int32_t(count));
        }
        w.I64(setSize);
        w.U32(setId);
        w.U32(std::uint32_t(i));
        out.fChecksum = 0;
        bool writeFailed = !LeBytes::WriteAll(out, head);
        if (writeFailed || out.MyCopyFrom(*source, length, &writeFailed) != length) {
            failure = writeFailed ? cannotWrite(name, out)
                                  : QStringLiteral("%1 cannot be read (%2)").arg(Sourcename, source->errorString());
            break;
        }
        runningCrc = std::uint32_t(crc32_combine(runningCrc, out.fChecksum, z_off_t(length)));
        QByteArray tail;
        LeBytes::TLeWriter t(tail);
        t.U32(out.fChecksum);
        t.U32(runningCrc);
        // Closed only after a whole write: closing clears the error a
        // failed write left, and with it the reason.
        if (LeBytes::WriteAll(out, tail))
            out.close();
        if (out.isOpen() || out.error() != QFileDevice::NoError) {
            failure = cannotWrite(name, out);
            break;
        }
        ++written;
        if (OnChunkMade)
            OnChunkMade(name, i + 1, int(count));
        Mykpsmall::MyYieldProcess();
    }
    source.reset();
    fChunkerFilenames.clear();
    if (!failure.isEmpty())
        throw EFileStuffError(QString::fromLatin1(sCopyFailure) + QStringLiteral(": ") + failure);
    if (written != count)
        throw EFileStuffError(QString::fromLatin1(sCopyFailure));
    return written;
}

// Sets are written in the checked layout; sets in the plain one are still
// restored.
bool TFileChunker::readFirstHeader(QIODevice &file, Header &h) const
{
    if (readCheckedHeader(file, h))
        return true;
    h = Header{};
    return file.seek(0) && readPlainHeader(file, h);
}

bool TFileChunker::readPlainHeader(QIODevice &file, Header &h) const
{
    LeReader r(file);
    const int nameLength = r.u8();
    h.name.resize(nameLength);
    r.raw(h.name.data(), nameLength);
    const std::uint8_t zipped = r.u8();
    h.zipped = zipped == 1;
    h.packLevel = r.u16();
    h.chunkSize = r.i32();
    h.attributes = r.u32();
    h.date = r.u32();
    h.count = r.i32();
    const std::uint32_t number = r.u32();
    h.plain = true;
    // Every chunk but the last fills the chunk size; the last holds the rest.
    const qint64 overhead = kPlainFirstOverhead + nameLength;
    return r.ok() && zipped <= 1 && number == 0 && h.count >= 1 && h.chunkSize > overhead &&
           file.size() >= overhead && file.size() <= h.chunkSize && (h.count == 1 || file.size() == h.chunkSize);
}

bool TFileChunker::readCheckedHeader(QIODevice &file, Header &h) const
{
    LeReader r(file);
    const int nameLength = r.u8();
    h.name.resize(nameLength);
    r.raw(h.name.data(), nameLength);
    const std::uint8_t flags = r.u8();
    h.zipped = flags & kFlagZipped;
    h.utf8Name = flags & kFlagUtf8Name;
    h.packLevel = r.u16();
    h.chunkSize = r.i32();
    h.attributes = r.u32();
    h.date = r.u32();
    h.count = r.i32();
    h.setSize = r.i64();
    h.setId = r.u32();
    const std::uint32_t number = r.u32();
    if (!r.ok() || (flags & ~(kFlagZipped | kFlagUtf8Name)) || number != 0 || h.count < 1)
        return false;
    // The sizes must agree with one another and with the chunk itself
    // before anything is built on them.
    const qint64 expected = chunkCount(h.setSize, h.chunkSize, nameLength);
    if (expected != h.count)
        return false;
    const qint64 cap1 = h.chunkSize - kFirstFixedOverhead - nameLength;
    return file.size() == kFirstFixedOverhead + nameLength + std::min(cap1, h.setSize);
}

bool TFileChunker::restoreData(const Header &h, const QString &chunkFolder, QIODevice &out)
{
    const qint64 cap1 = h.chunkSize - kFirstFixedOverhead - h.name.size();
    const qint64 capN = h.chunkSize - kOtherOverhead;
    std::uint32_t runningCrc = 0;
    for (int i = 0; i < h.count; ++i) {
        const QString name = chunkName(chunkFolder, i + 1, h.count);
        fChunkerFilenames << name;
        if (OnNewDiskNeeded && WaitForNewDisk)
            OnNewDiskNeeded(i + 1);
        else
            askForDisk(i + 1, 0, false, name);
        Mykpsmall::MyYieldProcess();
        if (!running_)
            return false;

        QFile chunk(name);
        if (!chunk.open(QIODevice::ReadOnly))
            throw EFileStuffError(msg(sCannotOpen, name));
        qint64 length = dataLength(h.setSize, cap1, capN, i);
        if (i == 0) {
            Header again;
            if (!readFirstHeader(chunk, again) || again.name != h.name || again.plain != h.plain ||
                again.count != h.count || again.chunkSize != h.chunkSize ||
                again.setSize != h.setSize || again.setId != h.setId)
                throw EFileStuffError(msg(sChunkFromAnotherSet, name));
            Sourcename = again.nameText();
            if (h.plain)
                length = chunk.size() - kPlainFirstOverhead - h.name.size();
        } else if (h.plain) {
            LeReader r(chunk);
            if (r.u32() != std::uint32_t(i) || !r.ok())
                throw EFileStuffError(msg(sChunkFromAnotherSet, name));
            length = chunk.size() - kPlainOtherOverhead;
            const bool last = i == h.count - 1;
            if (length < (last ? 1 : 0) || chunk.size() > h.chunkSize || (!last && chunk.size() != h.chunkSize))
                throw EFileStuffError(msg(sDamagedChunk, name));
        } else {
            LeReader r(chunk);
            const qint64 setSize = r.i64();
            const std::uint32_t setId = r.u32();
            const std::uint32_t number = r.u32();
            if (!r.ok() || setSize != h.setSize || setId != h.setId || number != std::uint32_t(i))
                throw EFileStuffError(msg(sChunkFromAnotherSet, name));
            if (chunk.size() != kOtherOverhead + length)
                throw EFileStuffError(msg(sDamagedChunk, name));
        }
        std::uint32_t crc = 0;
        bool writeFailed = false;
        if (copyWithCrc(chunk, out, length, crc, &writeFailed) != length)
            throw EFileStuffError(writeFailed ? cannotWrite(RestoredName, out) : msg(sDamagedChunk, name));
        if (h.plain) {
            LeReader r(chunk);
            r.u32();  // the block checksum
            if (!r.ok())
                throw EFileStuffError(msg(sDamagedChunk, name));
            if (OnRestoreOne)
                OnRestoreOne(name, i + 1, h.count);
            continue;
        }
        // The chunk's own CRC, then the CRC of all data up to its end, which
        // for the last chunk is the whole file's.
        runningCrc = std::uint32_t(crc32_combine(runningCrc, crc, z_off_t(length)));
        LeReader r(chunk);
        const std::uint32_t storedCrc = r.u32();
        const std::uint32_t storedRunning = r.u32();
        if (!r.ok() || storedCrc != crc || storedRunning != runningCrc)
            throw EFileStuffError(msg(sDamagedChunk, name));
        if (OnRestoreOne)
            OnRestoreOne(name, i + 1, h.count);
    }
    return true;
}

void TFileChunker::unzipInto(const QString &archive, QIODevice &out)
{
    const QString failed = msg(sUnzipOperationFailed, RestoredName);
    int errorCode = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS,
                         &errorCode);
    if (!za)
        throw EFileStuffError(failed);
    std::unique_ptr<zip_t, void (*)(zip_t *)> closer(za, [](zip_t *z) { zip_discard(z); });
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_get_num_entries(za, 0) < 1 || zip_stat_index(za, 0, 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE))
        throw EFileStuffError(failed);
    // The size the archive claims is the cap, and it must fit on the disk.
    const qint64 size = qint64(st.size);
    const qint64 room = Wingenok::FreeDiskSpace(DirRestoring);
    if (size < 0 || (room >= 0 && size > room))
        throw EFileStuffError(failed);
    // Closed on every way out, a failed write's too.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> member(zip_fopen_index(za, 0, 0), zip_fclose);
    if (!member)
        throw EFileStuffError(failed);
    std::vector<char> block(size_t(1) << 20);
    qint64 total = 0;
    zip_int64_t got;
    while ((got = zip_fread(member.get(), block.data(), block.size())) > 0) {
        total += got;
        if (total > size)
            break;
        if (!LeBytes::WriteAll(out, QByteArrayView(block.data(), got)))
            throw EFileStuffError(cannotWrite(RestoredName, out));
        Mykpsmall::MyYieldProcess();
    }
    member.reset();
    if (got < 0 || total != size)
        throw EFileStuffError(failed);
}

bool TFileChunker::RestoreAllChunks()
{
    Mykpsmall::TReentryGuard guard(busy_);
    if (!guard.entered())
        return false;
    running_ = true;
    DirCreating = withoutTrailingSlash(DirCreating);
    DirRestoring = withoutTrailingSlash(DirRestoring);
    DirWorking = withoutTrailingSlash(DirWorking);
    QFile first(Sourcename);
    if (!first.exists() || !first.open(QIODevice::ReadOnly))
        return false;
    Header h;
    if (!readFirstHeader(first, h))
        throw EFileStuffError(msg(sNotAChunkFile, Sourcename));
    first.close();

    // The stored name, without any folder; it must name a file.
    QString stored = h.nameText();
    stored = stored.mid(std::max(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\')) + 1);
    if (stored.isEmpty() || stored == u"." || stored == u".." || stored.contains(QChar(0)))
        throw EFileStuffError(msg(sBadStoredName, Sourcename));
    RestoredName = DirRestoring + u'/' + stored;
    ZipToo = h.zipped;
    fPackLevel = h.packLevel;
    ChunkSize = h.chunkSize;

    // The restored file must not take the place of a chunk of its set. The
    // chunk names are built one at a time as they are needed: a first chunk
    // may declare a count as large as its sizes allow.
    const QString chunkFolder = QFileInfo(Sourcename).absolutePath();
    fChunkerFilenames.clear();
    if (QFileInfo(DirRestoring).absoluteFilePath() == chunkFolder && chunkNumberOf(stored, h.count) > 0)
        throw EFileStuffError(msg(sBadStoredName, Sourcename));

    if (QFileInfo::exists(RestoredName) &&
        ask(RestoredName + QString::fromLatin1(sFileExists), sOverwriteCaption,
            Mykpsmall::MB_YESNO | Mykpsmall::MB_ICONQUESTION, Mykpsmall::mrNo) != Mykpsmall::mrYes)
        return false;

    // Both written unbuffered, so that a write that fails (a full disk)
    // names its reason, not a good chunk.
    QTemporaryFile target(DirRestoring + QStringLiteral("/.restoring-XXXXXX"));
    if (!openUnbuffered(target))
        throw EFileStuffError(cannotWrite(RestoredName, target));
    if (ZipToo) {
        QTemporaryFile archive(DirRestoring + QStringLiteral("/.unzipping-XXXXXX"));
        if (!openUnbuffered(archive))
            throw EFileStuffError(cannotWrite(RestoredName, archive));
        if (!restoreData(h, chunkFolder, archive))
            return false;
        archive.close();
        if (OnStartUnZip)
            OnStartUnZip(RestoredName);
        unzipInto(archive.fileName(), target);
        if (OnEndUnZip)
            OnEndUnZip(RestoredName);
    } else if (!restoreData(h, chunkFolder, target)) {
        return false;
    }
    if (const QString failed = commitReplacing(target, RestoredName, DeleteAfterRestore); !failed.isEmpty())
        throw EFileStuffError(failed);

    if (DeleteAfterRestore)
        for (const QString &name : std::as_const(fChunkerFilenames))
            QFile::remove(name);

    const QByteArray path = QFile::encodeName(RestoredName);
    if (::chmod(path.constData(), mode_t(h.attributes & 0777) & ~currentUmask()) == 0) {
        const QDateTime when = fromDosDateTime(h.date);
        if (when.isValid()) {
            const qint64 secs = when.toSecsSinceEpoch();
            const struct timespec times[2] = {{secs, 0}, {secs, 0}};
            ::utimensat(AT_FDCWD, path.constData(), times, 0);
        }
    }
    return true;
}

}  // namespace file_chunker
