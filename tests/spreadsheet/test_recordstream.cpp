// The BIFF record stream: records cut into 1024-byte blocks at any offset,
// the end of the data, encryption that leaves the format's plain parts
// plain, and an encrypted workbook stream decrypted by msoffcrypto.

#include "BiffStream.h"
#include "CFile.h"
#include "XLSProtect.h"
#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace BiffStream;
using namespace CFile;

namespace {

// One record as its number and body; equality compares both, so whole vectors of records can be
// checked with a single EXPECT_EQ.
struct TRecord {
    int num;
    QByteArray body;
    bool operator==(const TRecord &o) const { return num == o.num && body == o.body; }
};

// Lays out records as a raw stream: each gets a 4-byte header (16-bit little-endian number, then
// 16-bit body size) and then its body, so {0x000A, {}} becomes the four bytes 0A 00 00 00.
QByteArray Bytes(const std::vector<TRecord> &records)
{
    QByteArray out;
    for (const TRecord &r : records) {
        char header[4];
        qToLittleEndian(quint16(r.num), header);
        qToLittleEndian(quint16(r.body.size()), header + 2);
        out.append(header, 4).append(r.body);
    }
    return out;
}

// Makes the same bytes for the same seed; each byte is 1 + a value in 0..254, so no body byte is
// ever zero and cannot be mistaken for the zero fill written after the last record.
QByteArray Filler(int size, quint32 seed)
{
    QByteArray b(size, '\0');
    QRandomGenerator gen(seed);
    for (int i = 0; i < size; ++i)
        b[i] = char(1 + gen.bounded(255));
    return b;
}

// Reads the whole stream from offset 0, whatever position the earlier writes left it at.
QByteArray StreamBytes(TCFileStream *stream)
{
    QByteArray data(stream->Size(), '\0');
    stream->Seek(0, 0);
    stream->Read(data.data(), data.size());
    return data;
}

// Reads records until ReadBIFFRecord returns false, and checks that each record's Size matches the
// body length and that its data position starts at 0.
std::vector<TRecord> ReadAll(TBIFFStream &biff)
{
    std::vector<TRecord> out;
    while (biff.ReadBIFFRecord()) {
        TRecord r{biff.BIFFRecord().RecNum, biff.BIFFRecord().Data().Data()};
        EXPECT_EQ(biff.BIFFRecord().Size, r.body.size());
        EXPECT_EQ(biff.BIFFRecord().Data().Position(), 0);
        out.push_back(r);
    }
    return out;
}

// Each case lays its records so that a boundary falls where it matters.
struct TLayout {
    // Label passed to SCOPED_TRACE, so a failure names the layout.
    const char *what;
    std::vector<TRecord> records;
};

std::vector<TLayout> Layouts()
{
    std::vector<TLayout> out;
    // 4+16 + 4+14 + 4+54 + 4+0 = 100 bytes, all inside block 0.
    out.push_back({"a stream of 100 bytes",
                   {{0x0809, Filler(16, 1)},
                    {0x0203, Filler(14, 2)},
                    {0x0204, Filler(54, 3)},
                    {0x000A, {}}}});
    // 4 + 1018 = 1022: the number ends block 0, the size starts block 1.
    out.push_back({"header from offset 1022",
                   {{0x0809, Filler(1018, 4)}, {0x0203, Filler(14, 5)}, {0x000A, {}}}});
    // 4 + 1019 = 1023: only the low byte of the next number is in block 0, and its high byte and
    // the whole size field are in block 1.
    out.push_back({"header from offset 1023",
                   {{0x0809, Filler(1019, 6)}, {0x0203, Filler(14, 7)}, {0x000A, {}}}});
    // 1016 + 4 + 4 = 1024: a body of exactly one block from offset 0 of block 1.
    out.push_back({"body of 1024 bytes at a block start",
                   {{0x0809, Filler(1016, 8)}, {0x00EB, Filler(1024, 9)}}});
    // Sixty records numbered 0x0100 + i, with body sizes 0..2999 drawn from a fixed seed, so most
    // bodies cross one or more block boundaries.
    std::vector<TRecord> many;
    QRandomGenerator gen(10);
    for (int i = 0; i < 60; ++i)
        many.push_back({0x0100 + i, Filler(int(gen.bounded(3000)), 100 + i)});
    out.push_back({"records across many blocks", many});
    return out;
}

} // namespace

TEST(BiffRecordStream, PlainRecordsAcrossBlockBoundaries)
{
    for (const TLayout &layout : Layouts()) {
        SCOPED_TRACE(layout.what);
        const QByteArray plain = Bytes(layout.records);
        // An in-memory compound file with no path; both the raw stream and the written stream live
        // in it.
        TCFile file(cfCreateNewInMemory, QString());

        // Read from a stream holding exactly the record bytes: the records,
        // then false at the end of the data.
        TCFileStream *raw = file.Root()->AddNewStream("Raw");
        raw->WriteBytes(plain.constData(), plain.size());
        TBIFFStream reader(raw);
        reader.Reset();
        EXPECT_EQ(ReadAll(reader), layout.records);
        // Asking again after the end still returns false.
        EXPECT_FALSE(reader.ReadBIFFRecord());

        // Written through blocks: the same bytes, zero-filled to whole blocks,
        // and nothing more when the last record ends on a block boundary.
        TCFileStream *out = file.Root()->AddNewStream("Written");
        TBIFFStream writer(out);
        for (const TRecord &r : layout.records) {
            writer.BIFFRecord().RecNum = r.num;
            writer.BIFFRecord().Data().LoadFromBytes(r.body);
            writer.WriteBIFFRecord();
        }
        writer.WriteBIFFRecordFinal();
        QByteArray expected = plain;
        // Pads to the next multiple of 1024: 100 bytes gets (1024 - 100) % 1024 = 924 zeros, and
        // the 2048-byte layout gets (1024 - 0) % 1024 = 0.
        expected.append((1024 - plain.size() % 1024) % 1024, '\0');
        EXPECT_EQ(StreamBytes(out), expected);
    }
}

TEST(BiffRecordStream, ShortBodyEndsTheReading)
{
    TCFile file(cfCreateNewInMemory, QString());
    TCFileStream *raw = file.Root()->AddNewStream("Raw");
    // The second body runs into a block the stream does not have.
    const QByteArray bytes =
        Bytes({{0x0809, Filler(1018, 1)}, {0x0203, Filler(2000, 2)}}).left(1126);
    // The first record takes bytes 0..1021 and the second header takes 1022..1025; cutting at 1126
    // leaves only 100 of its 2000 body bytes.
    raw->WriteBytes(bytes.constData(), bytes.size());
    TBIFFStream reader(raw);
    reader.Reset();
    ASSERT_TRUE(reader.ReadBIFFRecord());
    EXPECT_EQ(reader.BIFFRecord().RecNum, 0x0809);
    // A truncated body makes the read fail; no partial record is returned.
    EXPECT_FALSE(reader.ReadBIFFRecord());
}

namespace {

// A small workbook stream: globals with FILEPASS right after BOF, two
// sheets, records crossing several blocks.
std::vector<TRecord> Workbook(const QByteArray &filePass)
{
    // A 16-byte BOF body: 0x0600 in bytes 0..1, the given type in bytes 2..3, zeros after. The
    // globals use 0x0005 and each sheet uses 0x0010.
    auto bof = [](quint16 type) {
        QByteArray b(16, '\0');
        qToLittleEndian<quint16>(0x0600, b.data());
        qToLittleEndian<quint16>(type, b.data() + 2);
        return b;
    };
    std::vector<TRecord> r;
    r.push_back({BIFF_BOF, bof(0x0005)});
    r.push_back({BIFF_FILEPASS, filePass});
    r.push_back({BIFF_INTERFACEHDR, QByteArray::fromHex("b004")});
    r.push_back({0x005C, Filler(112, 1)}); // WRITEACCESS
    for (int i = 0; i < 25; ++i)
        r.push_back({0x0031, Filler(20 + i * 7, 10 + i)}); // FONT-sized records
    // Index of the first BOUNDSHEET, kept so each sheet's stream position can be patched in once
    // its BOF is about to be added.
    const qsizetype sheetsAt = r.size();
    // BOUNDSHEET body: a 4-byte position (zero for now), 4 more bytes, then the name. Its size
    // never changes, so patching the position does not move any later offset.
    r.push_back(
        {BIFF_BOUNDSHEET, QByteArray(4, '\0') + QByteArray::fromHex("00000600") + "Sheet1"});
    r.push_back(
        {BIFF_BOUNDSHEET, QByteArray(4, '\0') + QByteArray::fromHex("00000600") + "Sheet2"});
    r.push_back({0x000A, {}});
    for (int sheet = 0; sheet < 2; ++sheet) {
        // The sheet's stream position goes into its BOUNDSHEET.
        qToLittleEndian<quint32>(quint32(Bytes(r).size()), r[sheetsAt + sheet].body.data());
        // Bytes(r) was measured before this push, so the position patched in is the offset of this
        // BOF's header.
        r.push_back({BIFF_BOF, bof(0x0010)});
        for (int i = 0; i < 40; ++i)
            r.push_back({0x0203, Filler(14, 200 + i + 100 * sheet)});
        // A 2100-byte body, longer than two whole blocks.
        r.push_back({0x00EC, Filler(2100, 300 + sheet)});
        r.push_back({0x000A, {}});
    }
    return r;
}

// MakeRC4FilePass fills salt, verifier, hash and the key digest. The body is six fixed bytes
// followed by those three; the readers below take them back at offsets 6, 22 and 38, 16 bytes
// each.
QByteArray FilePassBody(const QString &password, XLSProtect::TMD5Digest &digest)
{
    QByteArray salt, verifier, hash;
    XLSProtect::MakeRC4FilePass(password, salt, verifier, hash, digest);
    return QByteArray::fromHex("010001000100") + salt + verifier + hash;
}

// The encryption pass of a finished plain stream, in place: records are
// read plainly by one record stream and written back enciphered by a
// second one, switched to encryption after the record that follows FILEPASS.
void EncryptInPlace(TCFileStream *stream, const XLSProtect::TMD5Digest &digest)
{
    // Both record streams work on the same stream; the reader reads each record before the writer
    // writes it back to the same place.
    TBIFFStream reader(stream);
    TBIFFStream writer(stream);
    reader.Reset();
    // -1 until FILEPASS is seen; FILEPASS sets it to 0. The next record (INTERFACEHDR in Workbook)
    // raises it to 1 and switches encryption on after that record is written, so both records stay
    // plain. Later records raise it to 2 and beyond without switching again.
    int sinceFilePass = -1;
    while (reader.ReadBIFFRecord()) {
        writer.BIFFRecord().RecNum = reader.BIFFRecord().RecNum;
        writer.BIFFRecord().Data().LoadFromBytes(reader.BIFFRecord().Data().Data());
        writer.WriteBIFFRecord();
        if (reader.BIFFRecord().RecNum == BIFF_FILEPASS)
            sinceFilePass = 0;
        else if (sinceFilePass >= 0 && ++sinceFilePass == 1)
            writer.SetBIFF8EncryptionForWrite(digest);
    }
    // Writes out the last partial block, zero-filled to a whole block.
    writer.WriteBIFFRecordFinal();
}

} // namespace

TEST(BiffRecordStream, EncryptedStreamReadsBackAndKeepsPlainParts)
{
    XLSProtect::TMD5Digest digest;
    const std::vector<TRecord> records = Workbook(FilePassBody(QStringLiteral("Secret"), digest));
    TCFile file(cfCreateNewInMemory, QString());
    TCFileStream *stream = file.Root()->AddNewStream("Workbook");
    const QByteArray plain = Bytes(records);
    stream->WriteBytes(plain.constData(), plain.size());
    EncryptInPlace(stream, digest);
    // After encryption the stream is still a whole number of 1024-byte blocks.
    EXPECT_EQ(stream->Size() % 1024, 0);

    // With the key, from FILEPASS on, every record comes back as written.
    {
        TBIFFStream reader(stream);
        reader.Reset();
        std::vector<TRecord> back;
        while (reader.ReadBIFFRecord()) {
            back.push_back({reader.BIFFRecord().RecNum, reader.BIFFRecord().Data().Data()});
            // Once FILEPASS is read, its salt, verifier and hash are checked against the password.
            // The digest found turns on decryption for the records read after it.
            if (back.back().num == BIFF_FILEPASS) {
                QByteArray body = back.back().body;
                XLSProtect::TMD5Digest found;
                ASSERT_TRUE(XLSProtect::VerifyRC4Password(QStringLiteral("Secret"), body.mid(6, 16),
                                                          body.mid(22, 16), body.mid(38, 16),
                                                          found));
                reader.SetBIFF8Encryption(found);
            }
        }
        EXPECT_EQ(back, records);
    }
    // Without it, headers, BOF, FILEPASS, INTERFACEHDR and the sheet
    // positions read plain; every other body is changed.
    {
        TBIFFStream reader(stream);
        reader.Reset();
        const std::vector<TRecord> raw = ReadAll(reader);
        ASSERT_EQ(raw.size(), records.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(raw[i].num, records[i].num);
            // The helper's count of leading body bytes that this record number keeps plain.
            const int plainBytes = PlainBodyBytes(records[i].num, int(records[i].body.size()));
            EXPECT_EQ(raw[i].body.left(plainBytes), records[i].body.left(plainBytes));
            // Only bodies with at least 8 enciphered bytes are required to differ, because a
            // shorter span can match by chance.
            if (records[i].body.size() - plainBytes >= 8) {
                EXPECT_NE(raw[i].body.mid(plainBytes), records[i].body.mid(plainBytes));
            }
        }
    }
}

namespace {

// msoffcrypto's decryption of an encrypted workbook file: the Workbook
// stream it leaves, in which FILEPASS is blanked (number 0, body zero).
// A wrong password must be refused first.
QByteArray PeerDecrypt(const QString &encrypted, const QString &password)
{
    // Both Python modules must be available; a missing one is reported as a failure here.
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonMsoffcrypto));
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonOlefile));
    const QDir dir(qvtest::scratchDir());
    const QString decrypted = dir.filePath(QStringLiteral("peer.xls"));
    const QString stream = dir.filePath(QStringLiteral("peer.bin"));
    // An old output file is removed first, so a failed run yields an empty array rather than the
    // previous run's bytes.
    QFile::remove(stream);
    // The script first loads the key with the password plus 'x' and exits nonzero if that is
    // accepted. It then decrypts with the real password and extracts the Workbook stream, with
    // olefile raising on incorrect structure.
    const QString script =
        QStringLiteral("import sys, msoffcrypto, olefile\n"
                       "src, pw, out, stream = sys.argv[1:5]\n"
                       "try:\n"
                       "    msoffcrypto.OfficeFile(open(src, 'rb')).load_key(password=pw + 'x')\n"
                       "    sys.exit('a wrong password was accepted')\n"
                       "except msoffcrypto.exceptions.InvalidKeyError:\n"
                       "    pass\n"
                       "f = msoffcrypto.OfficeFile(open(src, 'rb'))\n"
                       "f.load_key(password=pw)\n"
                       "f.decrypt(open(out, 'wb'))\n"
                       "ole = olefile.OleFileIO(out, raise_defects=olefile.DEFECT_INCORRECT)\n"
                       "open(stream, 'wb').write(ole.openstream('Workbook').read())\n");
    QString log;
    // The script must exit with 0; its output is printed when it does not.
    EXPECT_EQ(qvtest::runProgram(
                  qvtest::systemPython(),
                  {QStringLiteral("-c"), script, encrypted, password, decrypted, stream}, &log),
              0)
        << log.toStdString();
    QFile f(stream);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns the FILEPASS record at offset at into what the peer leaves: the 2-byte number and the body
// become zero, and the size field is kept.
void BlankFilePass(QByteArray &stream, qint64 at, qint64 bodySize)
{
    stream[at] = 0;
    stream[at + 1] = 0;
    stream.replace(at + 4, bodySize, QByteArray(bodySize, '\0'));
}

} // namespace

// One password has non-ASCII characters; the other is the library's default write-protect
// password.
TEST(BiffRecordStream, MsoffcryptoDecryptsOurEncryptedWorkbook)
{
    const QString passwords[] = {QStringLiteral("Ünïcødé ключ"),
                                 XLSProtect::WriteProtectDefaultPassword};
    for (const QString &password : passwords) {
        SCOPED_TRACE(password.toStdString());
        XLSProtect::TMD5Digest digest;
        const std::vector<TRecord> records = Workbook(FilePassBody(password, digest));
        const QByteArray plain = Bytes(records);
        const QString encrypted = QDir(qvtest::scratchDir()).filePath(QStringLiteral("enc.xls"));
        qint64 encryptedSize = 0;
        {
            // The file is created on disk inside this block, so the file object is destroyed
            // before the peer opens the path.
            TCFile file(cfCreateNew, encrypted);
            TCFileStream *wb = file.Root()->AddNewStream("Workbook");
            wb->WriteBytes(plain.constData(), plain.size());
            EncryptInPlace(wb, digest);
            encryptedSize = wb->Size();
            file.Root()->Commit();
        }
        QByteArray expected = plain;
        // The expected stream is the plain bytes padded with zeros to the encrypted size.
        expected.append(encryptedSize - plain.size(), '\0');
        // FILEPASS follows BOF, so its header starts at 4 + 16 = 20, and its body length is
        // records[1]'s.
        BlankFilePass(expected, 4 + records[0].body.size(), records[1].body.size());
        EXPECT_TRUE(PeerDecrypt(encrypted, password) == expected);
    }
}

TEST(BiffRecordStream, DecryptsWhatLibreOfficeEncrypts)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOfficeUno));
    const QDir dir(qvtest::scratchDir());
    const QString csv = dir.filePath(QStringLiteral("book.csv"));
    const QString encrypted = dir.filePath(QStringLiteral("lo.xls"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 400 CSV lines with accented and Greek text give a workbook of several blocks.
    for (int i = 0; i < 400; ++i)
        f.write(QStringLiteral("%1,café %1,Ελληνικά %2\n").arg(QString::number(i), QString::number(i * 3)).toUtf8());
    f.close();
    QString log;
    ASSERT_EQ(xlstest::LibreOfficeSaveXls(csv, {{encrypted, QStringLiteral("s3cr3t")}}, &log), 0)
        << log.toStdString();

    // Our reading: FILEPASS checked with the password (and refused with
    // another), then decryption on; the records put back together.
    TCFile file(cfCreateFromFile, encrypted);
    auto *wb = dynamic_cast<TCFileStream *>(file.Root()->FindItem("Workbook"));
    ASSERT_NE(wb, nullptr);
    TBIFFStream reader(wb);
    reader.Reset();
    QByteArray ours;
    qint64 filePassAt = -1, filePassSize = 0;
    while (reader.ReadBIFFRecord()) {
        const TBIFFRecord &r = reader.BIFFRecord();
        if (r.RecNum == BIFF_FILEPASS) {
            const QByteArray body = r.Data().Data();
            // LibreOffice's FILEPASS must start with the same six bytes that FilePassBody writes.
            ASSERT_EQ(body.left(6), QByteArray::fromHex("010001000100"));
            XLSProtect::TMD5Digest digest;
            // A password differing only in letter case must be refused.
            EXPECT_FALSE(XLSProtect::VerifyRC4Password(QStringLiteral("s3cr3T"), body.mid(6, 16),
                                                       body.mid(22, 16), body.mid(38, 16), digest));
            ASSERT_TRUE(XLSProtect::VerifyRC4Password(QStringLiteral("s3cr3t"), body.mid(6, 16),
                                                      body.mid(22, 16), body.mid(38, 16), digest));
            reader.SetBIFF8Encryption(digest);
            // Offset of the FILEPASS header in the reassembled bytes; the records before it are
            // appended plain.
            filePassAt = ours.size();
            filePassSize = r.Size;
        }
        // Each record is laid out again with its header. After FILEPASS these are the decrypted
        // bodies.
        ours.append(Bytes({{r.RecNum, r.Data().Data()}}));
    }
    ASSERT_GE(filePassAt, 0);
    // More than four blocks, so block boundaries are crossed under decryption.
    ASSERT_GT(ours.size(), 4 * 1024);
    BlankFilePass(ours, filePassAt, filePassSize);
    // Only the reassembled length is compared, since the stream can hold bytes after the last
    // record read.
    EXPECT_TRUE(PeerDecrypt(encrypted, QStringLiteral("s3cr3t")).left(ours.size()) == ours);
}
