#pragma once
// The records of a BIFF8 workbook stream, read one at a time and decrypted
// when the workbook is encrypted, or written back enciphered in place.
//
// A record is its number (2 bytes), its body size (2 bytes) and the body,
// little-endian. The stream is handled in 1024-byte blocks numbered from 0;
// in an encrypted stream every block is enciphered as a whole with the RC4
// key of its number, while the bytes that must stay readable keep their
// plain value in place: every record header, the whole body of the records
// the format never encrypts (BOF, FILEPASS, INTERFACEHDR, USREXCL, FILELOCK,
// RRDINFO, RRDHEAD), and the stream position at the start of BOUNDSHEET.

#include "XLSProtect.h"
#include "XLSStream.h"

#include <QtGlobal>

namespace CFile {
class TCFileStream;
}

namespace BiffStream {

// Record numbers the stream itself has to know.
constexpr int BIFF_BOF = 0x0809;
constexpr int BIFF_FILEPASS = 0x002F;
constexpr int BIFF_BOUNDSHEET = 0x0085;
constexpr int BIFF_INTERFACEHDR = 0x00E1;

// How many leading body bytes of a record stay plain in an encrypted
// stream: all of them for the records never encrypted, the 4-byte stream
// position of BOUNDSHEET, none for the rest.
int PlainBodyBytes(int recNum, int size);

// The current record: number, body size and body (positioned at 0 after a
// read).
class TBIFFRecord {
public:
    XLSStream::TEasyStream &Data() { return FDataStream; }
    const XLSStream::TEasyStream &Data() const { return FDataStream; }
    int RecNum = 0;
    int Size = 0;

private:
    XLSStream::TEasyStream FDataStream;
};

class TBIFFStream {
public:
    // Works on stream, which it does not own.
    explicit TBIFFStream(CFile::TCFileStream *stream);

    TBIFFRecord &BIFFRecord() { return FBIFFRecord; }
    qint64 Size() const;
    qint64 Position() const;

    // Back to the start of the stream, with no block in hand.
    void Reset();
    // Whether a record of number recNum begins at offset (its header is
    // plain also in an encrypted stream), and the next read from there.
    bool RecordAt(qint64 offset, int recNum) const;
    void SeekRecord(qint64 offset);
    // The bytes of the stream from offset from up to to, as stored: record
    // headers read plain also in an encrypted stream.
    QByteArray RawBytes(qint64 from, qint64 to) const;
    // The next record into BIFFRecord; false at the end of the data (no more
    // bytes, a record number of 0, or a body cut short).
    bool ReadBIFFRecord();
    // Decrypts from now on with digest; the rest of the block in hand is
    // read deciphered.
    void SetBIFF8Encryption(const XLSProtect::TMD5Digest &digest);

    // Encrypts the blocks flushed from now on with digest.
    void SetBIFF8EncryptionForWrite(const XLSProtect::TMD5Digest &digest);
    // Appends the record held in BIFFRecord (RecNum and the whole Data
    // stream) to the block being composed. A full block is written at its
    // own place in the stream (block number x 1024) and the stream position
    // is restored, so a pass that reads a plain stream record by record can
    // rewrite it in place: the write never overtakes the read.
    void WriteBIFFRecord();
    // Writes a partly filled block, completing the stream with zero bytes
    // (plain also when encrypting) to a whole number of blocks.
    void WriteBIFFRecordFinal();

private:
    bool ReadBlock();
    // Reads on from position, through its block when decrypting.
    void ContinueAt(qint64 position);
    void CryptBlock();
    bool ReadFromBlocks(quint8 *target, int count, int plainCount);
    void PutIntoBlocks(const quint8 *source, int count, int plainCount);
    void FlushBlock();

    static constexpr int FBlockSize = XLSProtect::RC4BlockSize;

    CFile::TCFileStream *FCFileStream;
    TBIFFRecord FBIFFRecord;
    bool FBIFF8Encryption = false;
    XLSProtect::TMD5Digest FBIFF8Digest;
    bool FBlockInProcess = false;
    qint64 FBlockNum = -1;
    int FOffsetInBlock = 0;
    quint8 FRawBlock[FBlockSize] = {};
    quint8 FCryptBlock[FBlockSize] = {};
    bool FMaskBlock[FBlockSize] = {};
};

} // namespace BiffStream
