/*
 * Keeps a compound file as a tree of TCFileStorage and TCFileStream objects in memory, each
 * storage owning its children, with TCFile at the top holding the root, the source bytes and the
 * flags all items consult. Opening reads the whole file or caller stream into bytes, has
 * CFileFormat parse them and fills the tree from the parsed entries. Saving walks the tree back
 * into entries, has CFileFormat lay them out and writes the result to disk or to FLockBytes.
 * Streams write into their own byte arrays and mark the TCFile dirty, which decides whether the
 * destructor commits; read-only files refuse writes and new children.
 */
#include "CFile.h"

#include "CFileFormat.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include "LeBytes.h"
#include "XLSLargeMemory.h"

#include <sys/file.h>

#include <cstring>

namespace CFile {

namespace {

// The caller's streams are copied in and out in pieces of this size.
constexpr qint64 ChunkSize = 100000;
// Names handed in as byte text are cut to this many UTF-16 units before
// they are checked.
constexpr int MaxConvertedNameUnits = 100;

// Takes the exclusive lock on an open file without waiting.
bool LockExclusive(QFile &file)
{
    // Non-blocking, so a file someone else has locked fails at once; the lock lasts while the
    // QFile stays open.
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

} // namespace

QString CFileErrorMessage(TCFileErrorCode code)
{
    switch (code) {
    case ECFILE_CREATE_DOCFILE:
        return QStringLiteral("Can not create a file");
    case ECFILE_CREATE_STREAM:
        return QStringLiteral("Can not create a stream");
    case ECFILE_CREATE_STORAGE:
        return QStringLiteral("Can not create a storage");
    case ECFILE_OPEN_DOCFILE:
        return QStringLiteral(
            "Can not open a file (probably it is already opened or does not exist)");
    case ECFILE_OPEN_STREAM:
        return QStringLiteral("Can not open a stream");
    case ECFILE_OPEN_STORAGE:
        return QStringLiteral("Can not open a storage");
    case ECFILE_STREAM_SETPOSITION:
        return QStringLiteral("Can not set stream position");
    case ECFILE_COMMIT_STORAGE:
        return QStringLiteral("Can not commit a storage");
    }
    // An unlisted code gives an empty message.
    return QString();
}

ECFileError::ECFileError(TCFileErrorCode code)
    : XLSBase::EXLSError(XLSBase::EXLS_FILEIO, CFileErrorMessage(code)), FErrorCode(code)
{
}

ECFileError::ECFileError(TCFileErrorCode code, const QString &path, const QString &reason)
    : XLSBase::EXLSError(XLSBase::EXLS_FILEIO,
                         QStringLiteral("%1 %2: %3").arg(CFileErrorMessage(code), path, reason)),
      FErrorCode(code)
{
}

// The unused int only tells this constructor, which takes the whole message, apart from the one
// that builds it from path and reason.
ECFileError::ECFileError(TCFileErrorCode code, const QString &message, int)
    : XLSBase::EXLSError(XLSBase::EXLS_FILEIO, message), FErrorCode(code)
{
}

ECFileError ECFileError::Damaged(TCFileErrorCode code, const QString &path, const QString &reason)
{
    return ECFileError(code, QStringLiteral("%1 is no readable compound file: %2").arg(path, reason), 0);
}

void RequireSaveTarget(const QString &path, TCFileErrorCode code)
{
    const QFileInfo info(path);
    // An existing folder or special file is refused; a missing path passes, since saving will
    // create it.
    if (info.isDir())
        throw ECFileError(code, path, QStringLiteral("it is a folder"));
    if (info.exists() && !info.isFile())
        throw ECFileError(code, path, QStringLiteral("it is no regular file (a FIFO, device or socket)"));
}

// ------------------------------------------------------------------ items

TCFileItem::TCFileItem(TCFile *owner, const QString &wideName)
    : FOwner(owner), FWideName(wideName), FName(XLSBase::WideToCodePage(wideName))
{
}

TCFileStream::TCFileStream(TCFile *owner, const QString &wideName, const QByteArray &data)
    : TCFileItem(owner, wideName), FData(data)
{
}

qint64 TCFileStream::Read(void *buffer, qint64 count)
{
    // Nothing is read without a buffer, for a non-positive count, or at or past the end. Example:
    // 10 bytes at position 8 with count 5 copies 2 and leaves the position at 10.
    if (!buffer || count <= 0 || FPosition >= FData.size())
        return 0;
    const qint64 n = std::min(count, FData.size() - FPosition);
    std::memcpy(buffer, FData.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

qint64 TCFileStream::Write(const void *buffer, qint64 count)
{
    // Returns 0 and changes nothing on a read-only file.
    if (!buffer || count <= 0 || FOwner->FReadOnly)
        return 0;
    const qint64 end = FPosition + count;
    // Seek may leave the position past the end, so room is first made with zeros. Example: 4
    // bytes, position 6, writing 2 appends 4 zeros and copies at 6.
    if (end > FData.size())
        FData.append(end - FData.size(), '\0');
    std::memcpy(FData.data() + FPosition, buffer, size_t(count));
    FPosition = end;
    // Any write marks the file dirty so the destructor commits it.
    FOwner->Changed();
    return count;
}

qint64 TCFileStream::Seek(qint64 offset, int origin)
{
    qint64 base = 0;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = FPosition;
        break;
    case 2:
        base = FData.size();
        break;
    // An unknown origin leaves the position as it is and reports it.
    default:
        return FPosition;
    }
    // A negative target is ignored; a target past the end is accepted.
    if (base + offset >= 0)
        FPosition = base + offset;
    return FPosition;
}

void TCFileStream::SetPosition(qint64 position)
{
    // Only a negative position fails here, since Seek accepts any other.
    if (Seek(position, 0) != position)
        throw ECFileError(ECFILE_STREAM_SETPOSITION);
}

bool TCFileStream::WriteByte(quint8 value)
{
    return Write(&value, 1) == 1;
}

bool TCFileStream::WriteWord(quint16 value)
{
    QByteArray bytes;
    LeBytes::TLeWriter(bytes).U16(value);
    return Write(bytes.constData(), 2) == 2;
}

bool TCFileStream::WriteDWord(quint32 value)
{
    QByteArray bytes;
    LeBytes::TLeWriter(bytes).U32(value);
    return Write(bytes.constData(), 4) == 4;
}

bool TCFileStream::WriteBytes(const void *buffer, qint64 size)
{
    return buffer && Write(buffer, size) == size;
}

bool TCFileStream::ReadWord(quint16 &value)
{
    char bytes[2];
    if (Read(bytes, 2) != 2)
        return false;
    value = LeBytes::TLeReader(QByteArrayView(bytes, 2)).U16();
    return true;
}

bool TCFileStream::ReadDWord(quint32 &value)
{
    char bytes[4];
    if (Read(bytes, 4) != 4)
        return false;
    value = LeBytes::TLeReader(QByteArrayView(bytes, 4)).U32();
    return true;
}

bool TCFileStream::ReadBytes(void *buffer, qint64 size)
{
    // Unlike ReadWord and ReadDWord, a partial read counts as success.
    return Read(buffer, size) > 0;
}

// --------------------------------------------------------------- storages

TCFileStorage::TCFileStorage(TCFile *owner, const QString &wideName) : TCFileItem(owner, wideName)
{
}

TCFileStorage::~TCFileStorage() = default;

TCFileItem *TCFileStorage::FindItem(const QByteArray &name) const
{
    // Compares the byte names, whereas CheckNewName compares the UTF-16 names with
    // CFileFormat::CompareNames.
    const QByteArray key = XLSBase::AnsiUpperCaseEach(name);
    for (const auto &item : FItems)
        if (XLSBase::AnsiUpperCaseEach(item->FName) == key)
            return item.get();
    return nullptr;
}

void TCFileStorage::CheckNewName(const QString &wideName, TCFileErrorCode failure) const
{
    // A read-only file, an invalid name or a name matching an existing child all raise the given
    // failure code before anything is added.
    if (FOwner->FReadOnly || !CFileFormat::IsValidName(wideName))
        throw ECFileError(failure);
    for (const auto &item : FItems)
        if (CFileFormat::CompareNames(item->FWideName, wideName) == 0)
            throw ECFileError(failure);
}

TCFileStorage *TCFileStorage::AddNewStorage(const QByteArray &name)
{
    // The byte name becomes UTF-16 and is cut to 100 units before the check, so IsValidName judges
    // only those units.
    const QString wide = XLSBase::CodePageToWide(name).left(MaxConvertedNameUnits);
    CheckNewName(wide, ECFILE_CREATE_STORAGE);
    // The new storage belongs to FItems; the returned pointer stays valid while its parent keeps
    // it.
    auto *storage = new TCFileStorage(FOwner, wide);
    FItems.emplace_back(storage);
    FOwner->Changed();
    return storage;
}

TCFileStream *TCFileStorage::AddNewStream(const QByteArray &name)
{
    const QString wide = XLSBase::CodePageToWide(name).left(MaxConvertedNameUnits);
    CheckNewName(wide, ECFILE_CREATE_STREAM);
    auto *stream = new TCFileStream(FOwner, wide, QByteArray());
    FItems.emplace_back(stream);
    FOwner->Changed();
    return stream;
}

void TCFileStorage::Commit()
{
    // Only the root commits, which writes the whole file; any other storage does nothing.
    if (FOwner->Root() == this)
        FOwner->CommitRoot();
}

void TCFileStorage::FillFromIStorage(const CFileFormat::TCFBEntry &storage)
{
    // Cleared first so a refill never keeps earlier items.
    FItems.clear();
    for (const CFileFormat::TCFBEntry &child : storage.Children) {
        if (child.IsStorage) {
            auto *sub = new TCFileStorage(FOwner, child.Name);
            FItems.emplace_back(sub);
            sub->FillFromIStorage(child);
        } else {
            FItems.emplace_back(new TCFileStream(FOwner, child.Name, child.Data));
        }
    }
}

void TCFileStorage::ToEntry(CFileFormat::TCFBEntry &entry) const
{
    entry.Name = FWideName;
    entry.IsStorage = true;
    entry.Children.reserve(FItems.size());
    for (const auto &item : FItems) {
        CFileFormat::TCFBEntry child;
        // Anything that is not a storage is taken as a stream.
        if (const auto *storage = dynamic_cast<const TCFileStorage *>(item.get())) {
            storage->ToEntry(child);
        } else {
            child.Name = item->FWideName;
            child.Data = static_cast<const TCFileStream *>(item.get())->FData;
        }
        entry.Children.push_back(std::move(child));
    }
}

// ------------------------------------------------------------------ files

TCFile::TCFile(TCFileCreateMode mode, const QString &fileName) : FName(fileName)
{
    FRoot.reset(new TCFileStorage(this, QStringLiteral("Root Entry")));
    switch (mode) {
    case cfCreateNew: {
        // The target must not be a folder nor held by another open; the
        // temporary file beside it shows that the folder takes new files.
        if (fileName.isEmpty())
            throw ECFileError(ECFILE_CREATE_DOCFILE, fileName, QStringLiteral("no file name"));
        RequireSaveTarget(fileName, ECFILE_CREATE_DOCFILE);
        QFile existing(fileName);
        // An existing target that opens but cannot be locked is held by another open; a lock taken
        // here is released when existing goes out of scope.
        if (existing.exists() && existing.open(QIODevice::ReadOnly) && !LockExclusive(existing))
            throw ECFileError(ECFILE_CREATE_DOCFILE, fileName,
                              QStringLiteral("it is open in another program"));
        // Opening a QSaveFile creates a temporary file in the target's folder, and cancelWriting
        // discards it, so the target itself is left untouched.
        QSaveFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw ECFileError(ECFILE_CREATE_DOCFILE, fileName, probe.errorString());
        probe.cancelWriting();
        // Marked dirty so the destructor writes the file even if nothing is added.
        FDirty = true;
        break;
    }
    case cfCreateFromFile: {
        auto file = std::make_unique<QFile>(fileName);
        if (fileName.isEmpty())
            throw ECFileError(ECFILE_OPEN_DOCFILE, fileName, QStringLiteral("no file name"));
        if (!file->open(QIODevice::ReadOnly))
            throw ECFileError(ECFILE_OPEN_DOCFILE, fileName, file->errorString());
        if (!LockExclusive(*file))
            throw ECFileError(ECFILE_OPEN_DOCFILE, fileName,
                              QStringLiteral("it is open in another program"));
        const QByteArray bytes = ReadWhole(*file);
        FReadOnly = true;
        // The locked QFile stays open for the life of the TCFile, keeping the lock held.
        FLockedFile = std::move(file);
        OpenBytes(bytes, ECFILE_OPEN_DOCFILE);
        break;
    }
    case cfCreateNewInMemory:
        FInMemory = true;
        // Builds an empty compound file into FLockBytes, so LockBytes holds a readable file from
        // the start.
        CommitRoot();
        break;
    }
}

// Memory that may lie on huge pages (a large file then takes a few page
// faults to read rather than one per 4 KB), freed with the file object.
struct TCFile::TFileBuffer {
    explicit TFileBuffer(size_t size)
        : Data(static_cast<char *>(XLSLargeMemory::AllocateLargeTable(size))), Size(size)
    {
    }
    ~TFileBuffer() { XLSLargeMemory::FreeLargeTable(Data, Size); }
    // Not copyable, so only one object frees the memory.
    TFileBuffer(const TFileBuffer &) = delete;
    TFileBuffer &operator=(const TFileBuffer &) = delete;

    char *Data;
    size_t Size;
};

QByteArray TCFile::ReadWhole(QFile &file)
{
    const qint64 size = file.size();
    // Sequential devices and files of zero or unknown size fall back to readAll.
    if (file.isSequential() || size <= 0)
        return file.readAll();
    FFileBuffer = std::make_unique<TFileBuffer>(size_t(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(FFileBuffer->Data + done, size - done);
        // A short read stops the loop; the result then holds only the bytes read.
        if (n <= 0)
            break;
        done += n;
    }
    // fromRawData does not copy: the array views FFileBuffer, which lives as long as the TCFile.
    return QByteArray::fromRawData(FFileBuffer->Data, done);
}

TCFile::TCFile(QIODevice *stream)
{
    FRoot.reset(new TCFileStorage(this, QStringLiteral("Root Entry")));
    // FInMemory must be set before ReadLockBytesFromStream, which does nothing otherwise.
    FInMemory = true;
    FReadOnly = true;
    if (!stream || !stream->isReadable())
        throw ECFileError(ECFILE_CREATE_DOCFILE);
    ReadLockBytesFromStream(stream);
    OpenBytes(FLockBytes, ECFILE_CREATE_DOCFILE);
}

TCFile::~TCFile()
{
    // Only a changed disk file that is not read-only is written.
    if (!FReadOnly && !FInMemory && FDirty) {
        try {
            CommitRoot();
        } catch (...) {
            // A destructor cannot report; callers commit the root to know.
        }
    }
}

void TCFile::OpenBytes(const QByteArray &bytes, TCFileErrorCode failure)
{
    try {
        // The streams refer into the file's bytes where they can, which
        // the file object keeps for them.
        FFileBytes = bytes;
        const CFileFormat::TCFBEntry root = CFileFormat::ParseCompoundFile(FFileBytes, true);
        FRoot->FillFromIStorage(root);
    } catch (const CFileFormat::ECFBFormatError &e) {
        // A format error names the file, or the stream when opened from a device.
        throw ECFileError::Damaged(failure, FName.isEmpty() ? QStringLiteral("the stream") : FName,
                                   e.Message());
    }
}

void TCFile::CommitRoot()
{
    // A read-only file commits nothing and raises nothing.
    if (FReadOnly)
        return;
    CFileFormat::TCFBEntry root;
    FRoot->ToEntry(root);
    const QByteArray bytes = CFileFormat::BuildCompoundFile(root);
    if (FInMemory) {
        FLockBytes = bytes;
    } else {
        QSaveFile file(FName);
        // QSaveFile writes a temporary file and commit renames it over the target, so a failure at
        // any step leaves the target as it was.
        if (!file.open(QIODevice::WriteOnly) || !LeBytes::WriteAll(file, bytes) || !file.flush() ||
            !file.commit())
            throw ECFileError(ECFILE_COMMIT_STORAGE, FName, file.errorString());
    }
    // Cleared only after success, so after a failed commit the destructor tries again.
    FDirty = false;
}

void TCFile::ReadLockBytesFromStream(QIODevice *stream)
{
    if (!FInMemory || !stream)
        return;
    FLockBytes.clear();
    // A buffer's bytes are shared, not copied.
    if (const auto *buffer = qobject_cast<const QBuffer *>(stream)) {
        FLockBytes = buffer->data();
        return;
    }
    if (!stream->isSequential()) {
        // Its size is known: read in one piece of that size.
        stream->seek(0);
        FLockBytes = stream->readAll();
        return;
    }
    for (;;) {
        // A sequential device is read in chunks until a read returns nothing.
        const QByteArray chunk = stream->read(ChunkSize);
        if (chunk.isEmpty())
            break;
        FLockBytes.append(chunk);
    }
}

void TCFile::SaveLockBytesToStream(QIODevice *stream)
{
    if (!FInMemory || !stream)
        return;
    // Committed first so the lock bytes hold the current tree.
    CommitRoot();
    // Example: 250000 bytes go out as 100000, 100000 and 50000; a short write raises
    // ECFILE_COMMIT_STORAGE.
    for (qint64 offset = 0; offset < FLockBytes.size(); offset += ChunkSize) {
        const qint64 n = std::min(ChunkSize, FLockBytes.size() - offset);
        if (stream->write(FLockBytes.constData() + offset, n) != n)
            throw ECFileError(ECFILE_COMMIT_STORAGE, QStringLiteral("the stream"),
                              stream->errorString());
    }
}

} // namespace CFile
