#pragma once
// TFileChunker splits one file into a numbered set of chunk files of at most
// ChunkSize bytes (to carry it on removable disks, for instance) and
// restores the file from such a set.
//
// Chunk file "chunk <i> of <k>.tmp", integers little-endian:
//   chunk 1 only: source name (length byte, then that many bytes), flags
//     (1: bit 0 zipped, bit 1 name in UTF-8; sets without bit 1 hold the
//     name in the ANSI code page and are still read), pack level (2), chunk
//     size (4), the file's permission bits (4), its date as a packed DOS
//     date-time (4), number of chunks (4);
//   every chunk: size of the whole data split (8) and a random number of the
//     set (4), so a chunk of another set is refused; chunk number from 0
//     (4); the data; CRC-32 of this chunk's data (4); CRC-32 of all data up
//     to the end of this chunk (4), which for the last chunk is the whole
//     file's.
// The overhead of chunk 1 is 44 bytes plus the name, of the others 24.

#include "Mykpsmall.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace file_chunker {

using TOnChunkFileMadeEvent = std::function<void(const QString &filename, int number, int out_of)>;
using TOnRestoreFileEvent = std::function<void(const QString &filename, int number, int out_of)>;
// Before each chunk: the 1-based number of the chunk to come.
using TOnNewDiskNeededEvent = std::function<void(int num_done)>;
// Start and end of zipping or unzipping, with the file concerned.
using TZipEvent = std::function<void(const QString &filename)>;

// A file stream that keeps the CRC-32 of everything MyCopyFrom copied.
class TMyFileStream : public QFile
{
public:
    using QFile::QFile;
    // Copies count bytes from source block by block, adding them to the
    // CRC-32 in fChecksum. Returns the bytes copied (less than count when a
    // read or write failed; *writeFailed then tells whether this file
    // refused them, its reason in errorString()).
    qint64 MyCopyFrom(QIODevice &source, qint64 count, bool *writeFailed = nullptr);
    std::uint32_t fChecksum = 0;
};

class TFileChunker : public QObject
{
public:
    explicit TFileChunker(QObject *owner = nullptr);

    QString Sourcename;
    std::int32_t ChunkSize = 1400000;
    bool ZipToo = false;
    std::uint16_t PackLevel() const { return fPackLevel; }
    QString DirCreating, DirRestoring, DirWorking;
    QString RestoredName;
    QString FirstFileInSet;
    bool WaitForNewDisk = false;
    // Delete the chunk files once the whole file was restored and checked.
    bool DeleteAfterRestore = false;
    const QStringList &ChunkerFilenames() const { return fChunkerFilenames; }

    TOnChunkFileMadeEvent OnChunkMade;
    TOnRestoreFileEvent OnRestoreOne;
    TOnNewDiskNeededEvent OnNewDiskNeeded;
    TZipEvent OnStartZip, OnEndZip, OnStartUnZip, OnEndUnZip;
    // The questions the chunker asks, each with OK and Cancel or Yes and No:
    // "Change Disk" when a chunk file is missing (the answer is not used:
    // a chunk still missing fails when it is opened), "No room" when the
    // folder lacks the room a chunk needs (OK looks again, anything else
    // stops), "Overwrite" when the restored file exists already (only Yes
    // replaces it). Unassigned, missing room stops and nothing is overwritten.
    Mykpsmall::TMessageEvent OnMessage;

    // Splits Sourcename into chunk files in DirCreating; returns the number
    // written (0 when the source does not exist). Raises EFileStuffError
    // when zipping fails, the chunk size leaves no room for data, a chunk
    // file would be the source itself (checked before anything is written),
    // or not every chunk could be written ("Copy failure", with the chunk
    // file and the system's reason when one could not be written).
    int MakeChunkFiles();
    // Restores the file from the set whose first chunk is Sourcename into
    // DirRestoring. False when a chunk is missing, the user declines, or the
    // operation was stopped; a damaged chunk or one of another set raises
    // EFileStuffError naming it, and a restored file that cannot be written
    // (a full disk, a folder that cannot be written) raises it naming that
    // file and the system's reason. Nothing is overwritten and no chunk is
    // deleted unless the whole file was restored and checked. The restored
    // file gets the stored permission bits less the user's umask.
    bool RestoreAllChunks();
    // Both return at once (0, false) when called while either runs; Stop is
    // what may be called meanwhile.
    void Stop();

private:
    struct Header;
    QString chunkName(const QString &folder, int number, int outOf);
    int ask(const QString &text, const char *caption, unsigned flags, int unanswered) const;
    bool askForDisk(int number, qint64 bytesNeeded, bool checkRoom, const QString &path);
    bool readFirstHeader(QIODevice &file, Header &h) const;
    bool readCheckedHeader(QIODevice &file, Header &h) const;
    bool readPlainHeader(QIODevice &file, Header &h) const;
    bool restoreData(const Header &h, const QString &chunkFolder, QIODevice &out);
    void refuseSourceAsChunk(int count) const;
    void unzipInto(const QString &archive, QIODevice &out);

    std::uint16_t fPackLevel = 9;
    QStringList fChunkerFilenames;
    bool running_ = false;
    // Making or restoring runs the event loop; one job at a time.
    Mykpsmall::TReentryFlag busy_;
};

}  // namespace file_chunker
