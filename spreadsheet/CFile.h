#pragma once
// The object layer over a compound file: a root storage holding storages and
// streams, kept in memory and laid out by CFileFormat. A compound file lives
// in a disk file or in memory (its "lock bytes"), so that workbooks can be
// written to and read from any byte stream of the caller.
//
// A disk file opened for reading is held with an exclusive lock until the
// TCFile is destroyed; a second open of it fails as it would for a file
// another program holds open. A created disk file reaches the disk when the
// root storage is committed or the TCFile is destroyed, through a temporary
// file renamed over the target; commit the root to see a failure.

#include "XLSBase.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QFile;
class QIODevice;

namespace CFileFormat {
struct TCFBEntry;
}

namespace CFile {

enum TCFileErrorCode : int {
    ECFILE_CREATE_DOCFILE = 0,
    ECFILE_CREATE_STREAM = 1,
    ECFILE_CREATE_STORAGE = 2,
    ECFILE_OPEN_DOCFILE = 3,
    ECFILE_OPEN_STREAM = 4,
    ECFILE_OPEN_STORAGE = 5,
    ECFILE_STREAM_SETPOSITION = 6,
    ECFILE_COMMIT_STORAGE = 7,
};

// The message of a code.
QString CFileErrorMessage(TCFileErrorCode code);

// The container's exception: what() is the code's message, followed by the
// file and the system's reason where they are known. It is an EXLSError with
// the workbook error code EXLS_FILEIO, so that whoever catches the library's
// errors also catches a damaged, missing or unwritable file.
class ECFileError : public XLSBase::EXLSError {
public:
    explicit ECFileError(TCFileErrorCode code);
    ECFileError(TCFileErrorCode code, const QString &path, const QString &reason);
    // The file or stream at path opened but holds no compound file that can
    // be read (its signature, sectors or directory): the message names it
    // and says what is wrong.
    static ECFileError Damaged(TCFileErrorCode code, const QString &path, const QString &reason);
    TCFileErrorCode ErrorCode() const { return FErrorCode; }

private:
    ECFileError(TCFileErrorCode code, const QString &message, int);
    TCFileErrorCode FErrorCode;
};

// Raises ECFileError (code, path, why) unless path names a regular file or
// nothing: a save would put a regular file in the place of a folder, a FIFO,
// a device or a socket.
void RequireSaveTarget(const QString &path, TCFileErrorCode code);

class TCFile;

// A storage or stream. Its name is byte text in the workbook code page; the
// element's own name in the file is UTF-16.
class TCFileItem {
public:
    virtual ~TCFileItem() = default;
    QByteArray Name() const { return FName; }

protected:
    TCFileItem(TCFile *owner, const QString &wideName);

    TCFile *FOwner;
    QString FWideName;
    QByteArray FName;

    friend class TCFileStorage;
};

// A stream: its bytes and a position. Reads and writes move the position;
// writing past the end extends the stream, a gap is filled with zeros.
// Streams of a file opened for reading refuse writes.
class TCFileStream : public TCFileItem {
public:
    qint64 Read(void *buffer, qint64 count);
    qint64 Write(const void *buffer, qint64 count);
    // origin 0 start, 1 current, 2 end; returns the new position. A target
    // before the start leaves the position unchanged.
    qint64 Seek(qint64 offset, int origin);
    qint64 Size() const { return FData.size(); }
    qint64 Position() const { return FPosition; }
    // Raises ECFILE_STREAM_SETPOSITION when the position cannot be set.
    void SetPosition(qint64 position);

    // True when everything was written (false without a buffer).
    bool WriteByte(quint8 value);
    bool WriteWord(quint16 value);
    bool WriteDWord(quint32 value);
    bool WriteBytes(const void *buffer, qint64 size);
    // True when 2 or 4 bytes were read.
    bool ReadWord(quint16 &value);
    bool ReadDWord(quint32 &value);
    // True when at least one byte was read.
    bool ReadBytes(void *buffer, qint64 size);

private:
    TCFileStream(TCFile *owner, const QString &wideName, const QByteArray &data);

    QByteArray FData;
    qint64 FPosition = 0;

    friend class TCFileStorage;
};

// A storage: its child storages and streams in the order found or added.
class TCFileStorage : public TCFileItem {
public:
    ~TCFileStorage() override;

    int Count() const { return int(FItems.size()); }
    TCFileItem *Item(int index) const { return FItems.at(size_t(index)).get(); }

    // The first child whose name equals name, upper-cased byte by byte on
    // both sides; nullptr when there is none.
    TCFileItem *FindItem(const QByteArray &name) const;
    // A new child. The name (workbook code page) must be 1 to 31 characters
    // without '/', '\\', ':' or '!' and must not name an existing child;
    // otherwise ECFILE_CREATE_STORAGE or ECFILE_CREATE_STREAM.
    TCFileStorage *AddNewStorage(const QByteArray &name);
    TCFileStream *AddNewStream(const QByteArray &name);
    // On the root, writes the compound file out (to disk or to the lock
    // bytes); raises ECFILE_COMMIT_STORAGE when that fails. Inner storages
    // have nothing of their own to commit.
    void Commit();

private:
    TCFileStorage(TCFile *owner, const QString &wideName);
    // Drops the items and lists those of a parsed storage.
    void FillFromIStorage(const CFileFormat::TCFBEntry &storage);
    void CheckNewName(const QString &wideName, TCFileErrorCode failure) const;
    void ToEntry(CFileFormat::TCFBEntry &entry) const;

    std::vector<std::unique_ptr<TCFileItem>> FItems;

    friend class TCFile;
};

enum TCFileCreateMode { cfCreateNew, cfCreateFromFile, cfCreateNewInMemory };

class TCFile {
public:
    // cfCreateNew: a new compound file at fileName (ECFILE_CREATE_DOCFILE
    // when it cannot be created). cfCreateFromFile: opens fileName read-only
    // and lists its items (ECFILE_OPEN_DOCFILE when missing, locked or not a
    // sound compound file). cfCreateNewInMemory: a new compound file in
    // memory; fileName is not used.
    TCFile(TCFileCreateMode mode, const QString &fileName);
    // Copies the whole of stream into memory and opens it read-only
    // (ECFILE_CREATE_DOCFILE when it is not a sound compound file).
    explicit TCFile(QIODevice *stream);
    // A created disk file is written out if it was changed since the last
    // commit; failures are not reported here.
    ~TCFile();

    TCFile(const TCFile &) = delete;
    TCFile &operator=(const TCFile &) = delete;

    QString Name() const { return FName; }
    TCFileStorage *Root() const { return FRoot.get(); }
    // The in-memory file as of the last commit; empty for a disk file.
    QByteArray LockBytes() const { return FLockBytes; }

    // From position 0, the whole caller stream into the lock bytes, in
    // chunks of 100000 bytes. Nothing for a disk file.
    void ReadLockBytesFromStream(QIODevice *stream);
    // Commits the root, then copies the lock bytes to the caller stream in
    // chunks of 100000 bytes. Nothing for a disk file.
    void SaveLockBytesToStream(QIODevice *stream);

    bool ReadOnly() const { return FReadOnly; }

private:
    void OpenBytes(const QByteArray &bytes, TCFileErrorCode failure);
    // The whole of a file opened for reading, in FFileBuffer where its size
    // is known.
    QByteArray ReadWhole(QFile &file);
    void CommitRoot();
    void Changed() { FDirty = true; }

    QString FName;
    std::unique_ptr<TCFileStorage> FRoot;
    QByteArray FLockBytes;
    // The bytes the file was opened from; streams read from it refer into
    // them until they are written.
    QByteArray FFileBytes;
    // The memory FFileBytes views when the file was read from disk.
    struct TFileBuffer;
    std::unique_ptr<TFileBuffer> FFileBuffer;
    bool FInMemory = false;
    bool FReadOnly = false;
    bool FDirty = false;
    std::unique_ptr<QFile> FLockedFile;

    friend class TCFileStorage;
    friend class TCFileStream;
};

} // namespace CFile
