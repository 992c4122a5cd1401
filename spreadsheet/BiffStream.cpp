/*
 * Turns the bytes of a workbook stream into a sequence of BIFF records and writes records back as
 * whole blocks. Reading starts plain, straight from the stream. Once SetBIFF8Encryption is called,
 * reads go through a block buffer that holds each block both as stored (FRawBlock) and deciphered
 * with its block number (FCryptBlock). PlainBodyBytes then picks, byte by byte, which of the two a
 * record's bytes come from. Writing composes records in FRawBlock, with FMaskBlock marking the
 * bytes that stay plain, and FlushBlock writes each finished block at its own offset;
 * WriteBIFFRecordFinal must come last to write the partly filled block.
 */
#include "BiffStream.h"

#include "CFile.h"

#include "LeBytes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace BiffStream {

namespace {

// The record header is a 2-byte number and a 2-byte body size, read and written plain even in an
// encrypted stream.
constexpr int HeaderSize = 4;
constexpr int BoundSheetPositionSize = 4;

// Records the format never encrypts, besides BOF, FILEPASS and INTERFACEHDR.
constexpr int BIFF_USREXCL = 0x0194;
constexpr int BIFF_FILELOCK = 0x0195;
constexpr int BIFF_RRDINFO = 0x0196;
constexpr int BIFF_RRDHEAD = 0x0138;

} // namespace

// Example: a BOUNDSHEET of 10 bytes gives 4, one of 2 bytes gives 2, so the plain run never passes
// the body's end; a BOF of 16 gives 16; any other record gives 0, its whole body deciphered.
int PlainBodyBytes(int recNum, int size)
{
    switch (recNum) {
    case BIFF_BOF:
    case BIFF_FILEPASS:
    case BIFF_INTERFACEHDR:
    case BIFF_USREXCL:
    case BIFF_FILELOCK:
    case BIFF_RRDINFO:
    case BIFF_RRDHEAD:
        return size;
    case BIFF_BOUNDSHEET:
        return std::min(size, BoundSheetPositionSize);
    default:
        return 0;
    }
}

TBIFFStream::TBIFFStream(CFile::TCFileStream *stream) : FCFileStream(stream) {}

qint64 TBIFFStream::Size() const
{
    return FCFileStream->Size();
}

qint64 TBIFFStream::Position() const
{
    return FCFileStream->Position();
}

void TBIFFStream::Reset()
{
    FCFileStream->SetPosition(0);
    FBlockInProcess = false;
    FBlockNum = -1;
    FOffsetInBlock = 0;
}

bool TBIFFStream::RecordAt(qint64 offset, int recNum) const
{
    // A header must fit wholly before the end, so a negative offset or one within 4 bytes of the
    // end holds no record.
    if (offset < 0 || offset + HeaderSize > Size())
        return false;
    // The position is restored afterwards, so probing never disturbs a read in progress; the
    // number is read as stored, which works because headers stay plain.
    const qint64 resume = FCFileStream->Position();
    quint8 number[2] = {};
    FCFileStream->SetPosition(offset);
    const bool read = FCFileStream->Read(number, 2) == 2;
    FCFileStream->SetPosition(resume);
    return read && (number[0] | (number[1] << 8)) == recNum;
}

QByteArray TBIFFStream::RawBytes(qint64 from, qint64 to) const
{
    // With 8 bytes in the stream, from -5 and to 10 become 0 and 8, and a to before from gives an
    // empty result.
    from = std::clamp<qint64>(from, 0, Size());
    to = std::clamp<qint64>(to, from, Size());
    QByteArray bytes(to - from, '\0');
    const qint64 resume = FCFileStream->Position();
    FCFileStream->SetPosition(from);
    const qint64 read = FCFileStream->Read(bytes.data(), bytes.size());
    FCFileStream->SetPosition(resume);
    // A short read keeps only the bytes actually read; a negative result from Read gives an empty
    // array.
    bytes.truncate(std::max<qint64>(read, 0));
    return bytes;
}

void TBIFFStream::SeekRecord(qint64 offset)
{
    // With decryption on, the block holding offset is loaded and deciphered so the next read can
    // start mid-block; a plain stream just moves and drops any block in hand.
    if (FBIFF8Encryption) {
        ContinueAt(offset);
    } else {
        FCFileStream->SetPosition(offset);
        FBlockInProcess = false;
    }
}

void TBIFFStream::ContinueAt(qint64 position)
{
    // With the 1024-byte blocks, position 2100 seeks to 2048 and sets FBlockNum to 1; ReadBlock
    // raises it to 2, the block's own number for its key, and the offset inside becomes 52.
    FCFileStream->SetPosition(position - position % FBlockSize);
    FBlockNum = position / FBlockSize - 1;
    if (ReadBlock())
        FOffsetInBlock = int(position % FBlockSize);
}

// ---------------------------------------------------------------- reading

bool TBIFFStream::ReadBlock()
{
    // Zeroed first so a short last block is padded with zeros rather than bytes of the previous
    // block.
    std::memset(FRawBlock, 0, sizeof FRawBlock);
    if (FCFileStream->Read(FRawBlock, FBlockSize) <= 0) {
        FBlockInProcess = false;
        return false;
    }
    // Counted only after a successful read, so FBlockNum names the block in FRawBlock, whose
    // number keys its decryption.
    ++FBlockNum;
    FOffsetInBlock = 0;
    FBlockInProcess = true;
    if (FBIFF8Encryption)
        CryptBlock();
    return true;
}

void TBIFFStream::CryptBlock()
{
    XLSProtect::EncryptBlock(FRawBlock, FCryptBlock, quint32(FBlockNum), FBIFF8Digest);
}

// Copies count bytes from the blocks, moving on to the next block where one
// ends. The first plainCount bytes come as stored; the rest deciphered when
// decryption is on.
bool TBIFFStream::ReadFromBlocks(quint8 *target, int count, int plainCount)
{
    int done = 0;
    while (done < count) {
        // A new block is loaded when none is in hand or the current one is used up; running out of
        // stream fails the whole copy.
        if (!FBlockInProcess || FOffsetInBlock >= FBlockSize) {
            if (!ReadBlock())
                return false;
        }
        const int n = std::min(count - done, FBlockSize - FOffsetInBlock);
        if (!FBIFF8Encryption) {
            std::memcpy(target + done, FRawBlock + FOffsetInBlock, size_t(n));
        } else {
            for (int i = 0; i < n; ++i) {
                // plainCount counts from the start of this call, so for a body it is the number of
                // leading body bytes kept as stored.
                const bool plain = done + i < plainCount;
                target[done + i] =
                    plain ? FRawBlock[FOffsetInBlock + i] : FCryptBlock[FOffsetInBlock + i];
            }
        }
        done += n;
        FOffsetInBlock += n;
    }
    return true;
}

bool TBIFFStream::ReadBIFFRecord()
{
    // A plain stream is read straight into the record, with no block in
    // hand: the block that decryption starts in is loaded when it is
    // switched on.
    quint8 header[HeaderSize] = {};
    if (FBIFF8Encryption ? !ReadFromBlocks(header, HeaderSize, HeaderSize)
                         : FCFileStream->Read(header, HeaderSize) <= 0)
        return false;
    LeBytes::TLeReader h(QByteArrayView(header, HeaderSize));
    const int recNum = h.U16();
    const int size = h.U16();
    // A record number of 0 ends the data, as in the zero filler WriteBIFFRecordFinal leaves after
    // the last record.
    if (recNum == 0)
        return false;
    FBIFFRecord.RecNum = recNum;
    FBIFFRecord.Size = size;
    quint8 *body = reinterpret_cast<quint8 *>(FBIFFRecord.Data().Refill(size));
    if (FBIFF8Encryption)
        return ReadFromBlocks(body, size, PlainBodyBytes(recNum, size));
    // A body shorter than its size field counts as the end of the data.
    return FCFileStream->Read(body, size) == size;
}

void TBIFFStream::SetBIFF8Encryption(const XLSProtect::TMD5Digest &digest)
{
    FBIFF8Digest = digest;
    FBIFF8Encryption = true;
    // The rest of the block the plain reads stopped in is read deciphered.
    ContinueAt(FCFileStream->Position());
}

// ---------------------------------------------------------------- writing

void TBIFFStream::SetBIFF8EncryptionForWrite(const XLSProtect::TMD5Digest &digest)
{
    FBIFF8Digest = digest;
    FBIFF8Encryption = true;
}

void TBIFFStream::PutIntoBlocks(const quint8 *source, int count, int plainCount)
{
    int done = 0;
    while (done < count) {
        // Bytes spill into the next block where this one ends, so a record may span blocks; each
        // full block is flushed at once.
        const int n = std::min(count - done, FBlockSize - FOffsetInBlock);
        std::memcpy(FRawBlock + FOffsetInBlock, source + done, size_t(n));
        for (int i = 0; i < n; ++i)
            FMaskBlock[FOffsetInBlock + i] = done + i < plainCount;
        done += n;
        FOffsetInBlock += n;
        if (FOffsetInBlock == FBlockSize)
            FlushBlock();
    }
}

void TBIFFStream::WriteBIFFRecord()
{
    const QByteArray &body = FBIFFRecord.Data().Data();
    // The size field is 16 bits, so a larger body raises EXLS_VALUETOOLONG naming the record
    // number in 4 hex digits.
    if (body.size() > 0xFFFF)
        throw XLSBase::EXLSError::CreateFmt(
            XLSBase::EXLS_VALUETOOLONG,
            QStringLiteral("record 0x%1 of %2 bytes (at most 65535)")
                .arg(QString::number(FBIFFRecord.RecNum, 16).rightJustified(4, QLatin1Char('0')),
                     QString::number(body.size())));
    const int size = int(body.size());
    QByteArray header;
    LeBytes::TLeWriter h(header);
    h.U16(quint16(FBIFFRecord.RecNum));
    h.U16(quint16(size));
    PutIntoBlocks(reinterpret_cast<const quint8 *>(header.constData()), HeaderSize, HeaderSize);
    const int plain = FBIFF8Encryption ? PlainBodyBytes(FBIFFRecord.RecNum, size) : size;
    PutIntoBlocks(reinterpret_cast<const quint8 *>(body.constData()), size, plain);
}

void TBIFFStream::FlushBlock()
{
    // FBlockNum starts at -1, so the first flush writes block 0 at offset 0.
    ++FBlockNum;
    const quint8 *out = FRawBlock;
    if (FBIFF8Encryption) {
        CryptBlock();
        // The whole block is enciphered with its number's key, then the masked bytes are put back
        // as stored.
        for (int i = 0; i < FBlockSize; ++i)
            if (FMaskBlock[i])
                FCryptBlock[i] = FRawBlock[i];
        out = FCryptBlock;
    }
    // The position is restored around the write, so a record-by-record read of the same stream
    // continues where it was.
    const qint64 resume = FCFileStream->Position();
    FCFileStream->SetPosition(FBlockNum * FBlockSize);
    FCFileStream->Write(out, FBlockSize);
    FCFileStream->SetPosition(resume);
    FOffsetInBlock = 0;
    // All three buffers are zeroed so the next block starts clean and a final partial block is
    // padded with zeros.
    std::memset(FRawBlock, 0, sizeof FRawBlock);
    std::memset(FCryptBlock, 0, sizeof FCryptBlock);
    std::memset(FMaskBlock, 0, sizeof FMaskBlock);
}

void TBIFFStream::WriteBIFFRecordFinal()
{
    // An empty block in hand means the last full block was already flushed, so nothing is added.
    if (FOffsetInBlock == 0)
        return;
    // The filler stays plain zeros even when encrypting: enciphered, it
    // would read as records after the last one.
    std::fill(FMaskBlock + FOffsetInBlock, FMaskBlock + FBlockSize, true);
    FlushBlock();
}

} // namespace BiffStream
