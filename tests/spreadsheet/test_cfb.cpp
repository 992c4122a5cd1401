// The compound-file container: our writer judged by olefile with defects
// fatal, our reader fed files LibreOffice wrote, round trips through memory,
// the element rules, and damaged files that must end in ECFileError.

#include "CFile.h"
#include "CFileFormat.h"
#include "qvtest.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

using namespace CFile;

namespace {

// Path inside the file ("Storage/Stream") -> contents; storages map to a
// null marker so that empty storages are compared too.
using TListing = std::map<QString, QString>;
// Marks a storage in a listing in place of an MD5 digest, so an empty storage still gets a key and
// is compared like a stream.
const QString StorageMark = QStringLiteral("<storage>");

// Streams are compared by the hex MD5 of their bytes rather than by the bytes, so olefile's JSON
// and our listing hold strings of the same form.
QString Md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// Sizes the buffer from Size() and reads from offset 0, so it returns the whole stream wherever
// the position was left.
QByteArray StreamBytes(TCFileStream *stream)
{
    QByteArray data(stream->Size(), '\0');
    // Origin 0 is the start of the stream; the position tests below show that origin 1 counts from
    // the current position and origin 2 from the end.
    stream->Seek(0, 0);
    stream->Read(data.data(), data.size());
    return data;
}

// Recurses depth first, so each key is the full path from the root: "Outer", then "Outer/Inner
// storage", then "Outer/Inner storage/a".
void ListStorage(const TCFileStorage *storage, const QString &prefix, TListing &out)
{
    for (int i = 0; i < storage->Count(); ++i) {
        TCFileItem *item = storage->Item(i);
        const QString path = prefix + QString::fromLatin1(item->Name());
        // An item that is not a storage is taken to be a stream; the static_cast below relies on
        // there being only these two kinds.
        if (auto *sub = dynamic_cast<TCFileStorage *>(item)) {
            out[path] = StorageMark;
            ListStorage(sub, path + u'/', out);
        } else {
            out[path] = Md5Hex(StreamBytes(static_cast<TCFileStream *>(item)));
        }
    }
}

// Lists from the root with an empty prefix, so top-level names carry no leading slash, as in
// olefile's '/'.join form.
TListing OurListing(const TCFile &file)
{
    TListing out;
    ListStorage(file.Root(), QString(), out);
    return out;
}

// olefile's view of a file, opened so that every defect it knows is fatal.
// With checkTrees, every sibling tree must also be a red-black tree in the
// format's name order, which olefile does not check.
TListing OleListing(const QString &path, bool checkTrees = false)
{
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value; when no judge is available, the failed run below yields an empty listing, which fails
    // the comparison.
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonOlefile));
    const QString json = QDir(qvtest::scratchDir()).filePath(QStringLiteral("ole.json"));
    // With raise_defects at DEFECT_INCORRECT, olefile raises on each defect of that level or
    // worse, and the script then exits nonzero. The tree walk treats color 0 as red, orders
    // siblings by name length and then by upper-cased name, and checks that no red node has a red
    // child and that both subtrees have equal black heights. It also checks that each tree top is
    // black and that the in-order names are strictly increasing. Entry types 1 and 5 are storages
    // and the root.
    const QString script = QStringLiteral(
        "import sys, json, hashlib, olefile\n"
        "ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
        "out = {}\n"
        "for e in ole.listdir(streams=True, storages=True):\n"
        "    p = '/'.join(e)\n"
        "    if ole.get_type(e) == olefile.STGTY_STORAGE:\n"
        "        out[p] = '<storage>'\n"
        "    else:\n"
        "        out[p] = hashlib.md5(ole.openstream(e).read()).hexdigest()\n"
        "def key(d): return (len(d.name), d.name.upper())\n"
        "def walk(sid, parent_red, names):\n"
        "    if sid == olefile.NOSTREAM: return 1\n"
        "    d = ole.direntries[sid]\n"
        "    red = d.color == 0\n"
        "    assert not (red and parent_red), 'red under red'\n"
        "    left = walk(d.sid_left, red, names)\n"
        "    names.append(key(d))\n"
        "    right = walk(d.sid_right, red, names)\n"
        "    assert left == right, 'black heights differ'\n"
        "    return left + (0 if red else 1)\n"
        "if sys.argv[3] == '1':\n"
        "    for d in ole.direntries:\n"
        "        if d is not None and d.entry_type in (1, 5) and d.sid_child != olefile.NOSTREAM:\n"
        "            assert ole.direntries[d.sid_child].color == 1, 'red top'\n"
        "            names = []\n"
        "            walk(d.sid_child, False, names)\n"
        "            assert names == sorted(set(names)), 'siblings out of order'\n"
        "json.dump(out, open(sys.argv[2], 'w'))\n");
    QString log;
    // The script gets the file, the JSON output path and the tree flag as argv[1] to argv[3], with
    // a 120000 ms limit on the run.
    const int rc = qvtest::runProgram(qvtest::systemPython(),
                                      {QStringLiteral("-c"), script, path, json,
                                       checkTrees ? QStringLiteral("1") : QStringLiteral("0")},
                                      &log, 120000);
    EXPECT_EQ(rc, 0) << log.toStdString();
    QFile f(json);
    // On failure an empty listing is returned, which never equals a non-empty written listing, so
    // the caller's comparison also fails.
    if (rc != 0 || !f.open(QIODevice::ReadOnly))
        return {};
    TListing out;
    const QJsonObject obj = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        out[it.key()] = it.value().toString();
    return out;
}

// A fixed seed gives the same bytes on every run, so a file written in one place can be checked
// against the same pattern elsewhere.
QByteArray Pattern(qint64 size, quint32 seed)
{
    QByteArray data(size, '\0');
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(gen.bounded(256));
    return data;
}

void AddStream(TCFileStorage *storage, const char *name, const QByteArray &data)
{
    TCFileStream *s = storage->AddNewStream(name);
    // A failed write is accepted only for empty data.
    ASSERT_TRUE(s->WriteBytes(data.constData(), data.size()) || data.isEmpty());
}

// Streams around the mini-stream cutoff and the sector size, a storage
// inside a storage, an empty storage, and enough siblings for a sibling
// tree several levels deep.
void FillSample(TCFile &file)
{
    TCFileStorage *root = file.Root();
    // 63/64 and 4095/4096/4097 sit on either side of the mini-sector and mini-stream boundaries,
    // and 511/512 on either side of the 512-byte sector. The streams are named S0, S1, S63 and so
    // on, and each gets its own seed.
    const qint64 sizes[] = {0, 1, 63, 64, 511, 512, 4095, 4096, 4097, 70000};
    quint32 seed = 1;
    for (qint64 size : sizes)
        AddStream(root, QByteArray("S").append(QByteArray::number(size)).constData(),
                  Pattern(size, seed++));
    // Outer holds a stream and a storage, so paths go two levels deep; Empty has no children and
    // shows up only through StorageMark.
    TCFileStorage *outer = root->AddNewStorage("Outer");
    AddStream(outer, "Workbook", Pattern(5000, 77));
    TCFileStorage *inner = outer->AddNewStorage("Inner storage");
    AddStream(inner, "a", Pattern(10, 78));
    root->AddNewStorage("Empty");
}

QString ScratchFile(const QString &name)
{
    return QDir(qvtest::scratchDir()).filePath(name);
}

} // namespace

// Each file is written, closed, then read by olefile with tree checks and by our reader; both must
// match the listing taken before closing.
TEST(CFileContainer, WrittenFilesReadBackByOlefileAndByUs)
{
    struct TCase {
        const char *name;
        qint64 bigStream; // 0: none
    };
    // The second case needs more FAT sectors than the header lists.
    const TCase cases[] = {{"sample.cfb", 0}, {"large.cfb", 7500000}};
    // The large case needs a 7,500,000-byte stream. At 128 four-byte FAT entries per 512-byte
    // sector, 109 FAT sectors cover 109 × 128 × 512 = 7,143,424 bytes, so this case needs more FAT
    // sectors than 109.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = ScratchFile(QString::fromLatin1(c.name));
        TListing written;
        {
            TCFile file(cfCreateNew, path);
            FillSample(file);
            if (c.bigStream > 0)
                AddStream(file.Root(), "Big", Pattern(c.bigStream, 99));
            // The listing is taken from the in-memory tree before Commit, so it records what was
            // written, not what was read back.
            written = OurListing(file);
            file.Root()->Commit();
        }
        if (c.bigStream > 0) {
            // Confirms the file really did outgrow the 7,143,424 bytes that 109 FAT sectors can
            // map.
            EXPECT_GT(QFileInfo(path).size(), 109LL * 128 * 512);
        }
        EXPECT_EQ(OleListing(path, true), written);
        TCFile back(cfCreateFromFile, path);
        EXPECT_EQ(OurListing(back), written);
    }
}

// Checks that an in-memory file saved to a QBuffer and reopened from it lists the same streams,
// with no disk file involved.
TEST(CFileContainer, MemoryRoundTripGivesTheSameStreams)
{
    TCFile file(cfCreateNewInMemory, QString());
    FillSample(file);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The saved bytes must equal LockBytes() exactly, with no padding or change between the two.
    file.SaveLockBytesToStream(&buffer);
    EXPECT_EQ(buffer.data(), file.LockBytes());
    // The output must be whole 512-byte sectors.
    EXPECT_EQ(buffer.size() % 512, 0);

    // Leaves the buffer at its end on purpose; the constructor must still read from offset 0.
    buffer.seek(buffer.size()); // reading starts from position 0 anyway
    TCFile back(&buffer);
    EXPECT_EQ(OurListing(back), OurListing(file));
    EXPECT_TRUE(back.LockBytes() == buffer.data());
}

// LibreOffice converts a 300-row CSV to .xls. The result must list the same under olefile and our
// reader, and a copy built through our writer must list the same as the original.
TEST(CFileContainer, ReadsWhatLibreOfficeWrites)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    const QString dir = ScratchFile(QStringLiteral("lo"));
    QDir().mkpath(dir);
    const QString csv = QDir(dir).filePath(QStringLiteral("small.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Rows run "0,word0" to "299,word2093", which is enough to give the workbook stream some size.
    for (int i = 0; i < 300; ++i)
        f.write(QByteArray::number(i) + ",word" + QByteArray::number(i * 7) + "\n");
    f.close();
    QString log;
    ASSERT_TRUE(qvtest::LibreOfficeConvert({csv}, dir, QStringLiteral("xls"), &log)) << log.toStdString();
    const QString xls = QDir(dir).filePath(QStringLiteral("small.xls"));

    TListing theirs = OleListing(xls);
    TListing copied;
    const QString copy = QDir(dir).filePath(QStringLiteral("copy.cfb"));
    {
        TCFile file(cfCreateFromFile, xls);
        EXPECT_EQ(OurListing(file), theirs);
        // Found without regard to case, as the workbook reader looks for it.
        TCFileItem *wb = file.Root()->FindItem("WORKBOOK");
        // FindItem matched "WORKBOOK" against the stored name, and Name() keeps the stored case.
        ASSERT_NE(wb, nullptr);
        EXPECT_EQ(wb->Name(), QByteArray("Workbook"));

        // Our writer given every element of theirs makes a file olefile
        // reads to the same contents.
        TCFile out(cfCreateNew, copy);
        // A std::function is used because a lambda cannot call itself by name; it copies storages
        // before their contents, depth first.
        std::function<void(TCFileStorage *, TCFileStorage *)> copyAll = [&](TCFileStorage *from,
                                                                            TCFileStorage *to) {
            for (int i = 0; i < from->Count(); ++i) {
                TCFileItem *item = from->Item(i);
                if (auto *s = dynamic_cast<TCFileStorage *>(item)) {
                    copyAll(s, to->AddNewStorage(s->Name()));
                } else {
                    const QByteArray data = StreamBytes(static_cast<TCFileStream *>(item));
                    to->AddNewStream(item->Name())->WriteBytes(data.constData(), data.size());
                }
            }
        };
        // Both files close at the end of this block, before olefile reads the copy.
        copyAll(file.Root(), out.Root());
        out.Root()->Commit();
    }
    // The copy is also held to the sibling-tree rules, which the original file is not.
    EXPECT_EQ(OleListing(copy, true), theirs);
}

// Checks that lookups ignore case, that bad or duplicate names are refused for both streams and
// storages, and that a file opened for reading refuses new items and writes.
TEST(CFileContainer, NamesAndElementRules)
{
    TCFile file(cfCreateNewInMemory, QString());
    TCFileStorage *root = file.Root();
    TCFileStream *wb = root->AddNewStream("Workbook");
    // The same stream pointer is returned for any case of its name.
    EXPECT_EQ(root->FindItem("WORKBOOK"), wb);
    EXPECT_EQ(root->FindItem("workbook"), wb);
    EXPECT_EQ(root->FindItem("Workbook2"), nullptr);

    // An existing name, in any case, is refused for streams and storages.
    const char *refused[] = {"Workbook", "WORKBOOK", "",    "a/b",
                             "a\\b",     "a:b",      "a!b", "12345678901234567890123456789012"};
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        try {
            root->AddNewStream(name);
            ADD_FAILURE() << "accepted";
        } catch (const ECFileError &e) {
            // The code and the text both name stream creation as the failed step.
            EXPECT_EQ(e.ErrorCode(), ECFILE_CREATE_STREAM);
            EXPECT_STREQ(e.what(), "Can not create a stream");
        }
        EXPECT_THROW(root->AddNewStorage(name), ECFileError);
    }
    // 31 characters is the longest name accepted.
    EXPECT_NO_THROW(root->AddNewStream("1234567890123456789012345678901"));
    EXPECT_NO_THROW(root->AddNewStorage("Workbook storage"));

    // A file opened for reading takes no new elements and no writes.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    file.SaveLockBytesToStream(&buffer);
    TCFile back(&buffer);
    EXPECT_THROW(back.Root()->AddNewStream("New"), ECFileError);
    auto *readOnly = static_cast<TCFileStream *>(back.Root()->FindItem("Workbook"));
    ASSERT_NE(readOnly, nullptr);
    // A write to a read-only stream returns false instead of throwing, and leaves the size at 0.
    EXPECT_FALSE(readOnly->WriteByte(1));
    EXPECT_EQ(readOnly->Size(), 0);
}

// Checks little-endian word and dword writes, seeking from each origin, zero-filling of gaps, and
// where short reads fail.
TEST(CFileContainer, StreamPositionsReadsAndWrites)
{
    TCFile file(cfCreateNewInMemory, QString());
    TCFileStream *s = file.Root()->AddNewStream("Data");
    // Words and dwords are stored little-endian: 0x1234 becomes 34 12, and 0xA1B2C3D4 becomes d4
    // c3 b2 a1.
    EXPECT_TRUE(s->WriteWord(0x1234));
    EXPECT_TRUE(s->WriteDWord(0xA1B2C3D4));
    EXPECT_TRUE(s->WriteByte(0x7F));
    EXPECT_FALSE(s->WriteBytes(nullptr, 3));
    EXPECT_EQ(s->Size(), 7);
    // Size 7 with offset -3 from the end gives 4; 2 more from the current position gives 6.
    EXPECT_EQ(s->Seek(-3, 2), 4);
    EXPECT_EQ(s->Seek(2, 1), 6);

    // Writing past the end fills the gap with zeros.
    s->SetPosition(10);
    EXPECT_TRUE(s->WriteByte(0xEE));
    // Bytes 0–6 are the written values, 7–9 are the zero gap, and 0xee sits at offset 10, for a
    // size of 11.
    EXPECT_EQ(StreamBytes(s), QByteArray::fromHex("3412d4c3b2a17f000000ee"));

    s->SetPosition(0);
    quint16 w = 0;
    quint32 d = 0;
    EXPECT_TRUE(s->ReadWord(w));
    EXPECT_TRUE(s->ReadDWord(d));
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0xA1B2C3D4u);
    s->SetPosition(10);
    // At position 10 only one byte is left, so a two-byte read fails.
    EXPECT_FALSE(s->ReadWord(w)); // one byte left
    char buf[8];
    s->SetPosition(10);
    // A short read counts as success when any bytes arrive; the position is then 11, the end, so
    // the next read gets nothing and fails.
    EXPECT_TRUE(s->ReadBytes(buf, 8)); // at least one byte came
    EXPECT_FALSE(s->ReadBytes(buf, 8));

    try {
        s->SetPosition(-1);
        ADD_FAILURE() << "a negative position was accepted";
    } catch (const ECFileError &e) {
        EXPECT_EQ(e.ErrorCode(), ECFILE_STREAM_SETPOSITION);
    }
    // A refused SetPosition leaves the position where the earlier read ended.
    EXPECT_EQ(s->Position(), 11);
}

// Checks that each way of failing to open or create names its cause in the message: file held
// open, missing folder, not a compound file, or damaged.
TEST(CFileContainer, OpenFailuresNameTheCause)
{
    const QString path = ScratchFile(QStringLiteral("held.cfb"));
    {
        TCFile file(cfCreateNew, path);
        file.Root()->AddNewStream("Workbook");
    }
    const QString message =
        "Can not open a file (probably it is already opened or does not exist) " + path +
        ": it is open in another program";
    {
        // While holder keeps the file open, a second open and a create over the same path must
        // both fail.
        TCFile holder(cfCreateFromFile, path);
        try {
            TCFile second(cfCreateFromFile, path);
            ADD_FAILURE() << "a file held open was opened again";
        } catch (const ECFileError &e) {
            // The message text is compared as a whole, including the path and the stated cause.
            EXPECT_EQ(e.ErrorCode(), ECFILE_OPEN_DOCFILE);
            EXPECT_EQ(e.Message(), message);
        }
        // Nor may it be overwritten while it is held.
        EXPECT_THROW({ TCFile overwrite(cfCreateNew, path); }, ECFileError);
    }
    // Once the holder's scope has closed the file, it opens again.
    EXPECT_NO_THROW({ TCFile again(cfCreateFromFile, path); });
    EXPECT_THROW({ TCFile missing(cfCreateFromFile, ScratchFile(QStringLiteral("missing.cfb"))); },
                 ECFileError);
    try {
        TCFile nowhere(cfCreateNew, ScratchFile(QStringLiteral("no/such/folder/x.cfb")));
        ADD_FAILURE() << "created in a missing folder";
    } catch (const ECFileError &e) {
        EXPECT_EQ(e.ErrorCode(), ECFILE_CREATE_DOCFILE);
        // The same exception also reports the base library's file I/O code.
        EXPECT_EQ(e.XLSBase::EXLSError::ErrorCode(), XLSBase::EXLS_FILEIO);
        EXPECT_EQ(e.Message(), "Can not create a file " +
                                   ScratchFile(QStringLiteral("no/such/folder/x.cfb")) +
                                   ": No such file or directory");
    }
    QBuffer notCompound;
    // 2048 bytes of 'x' fail at the very first check.
    notCompound.setData(QByteArray(2048, 'x'));
    notCompound.open(QIODevice::ReadOnly);
    try {
        TCFile mem(&notCompound);
        ADD_FAILURE() << "opened a stream that is not a compound file";
    } catch (const ECFileError &e) {
        EXPECT_EQ(e.ErrorCode(), ECFILE_CREATE_DOCFILE);
        EXPECT_EQ(e.Message(), "the stream is no readable compound file: the file has no compound file signature");
    }
    // A damaged file says what is wrong with it, not that it may be open
    // elsewhere or missing.
    const QString damaged = ScratchFile(QStringLiteral("damaged.xls"));
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The result is 108 bytes in all, shorter than one 512-byte header. The expected text
        // reports that length problem, not a missing signature and not the open-elsewhere wording.
        out.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(100, '\0'));
    }
    try {
        TCFile file(cfCreateFromFile, damaged);
        ADD_FAILURE() << "opened a damaged file";
    } catch (const ECFileError &e) {
        EXPECT_EQ(e.ErrorCode(), ECFILE_OPEN_DOCFILE);
        EXPECT_EQ(e.Message(), damaged + " is no readable compound file: "
                                         "the file is shorter than a compound file header");
    }
}

namespace {

// Builds the sample file in memory, adds a large stream, and returns the saved bytes for the
// damage tests to corrupt.
QByteArray SampleBytes()
{
    TCFile file(cfCreateNewInMemory, QString());
    FillSample(file);
    // 120000 bytes fill about 235 sectors of 512, so the FAT and directory are not all in the
    // first few sectors.
    AddStream(file.Root(), "Big", Pattern(120000, 5)); // over 200 sectors
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    file.SaveLockBytesToStream(&buffer);
    return buffer.data();
}

// Reads and writes four-byte little-endian header and table fields in place.
quint32 Get32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
void Put32(QByteArray &b, qint64 at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}
// Sectors are numbered after the 512-byte header: sector 0 starts at 512 and sector 3 at 2048.
qint64 SectorOffset(quint32 sector)
{
    return (qint64(sector) + 1) * 512;
}

// Opening must end in ECFileError, never in a crash, a hang or another
// exception.
void ExpectRefused(const QByteArray &bytes)
{
    // Any exception other than ECFileError escapes and fails the test.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        TCFile file(&buffer);
        ADD_FAILURE() << "a damaged file was accepted";
    } catch (const ECFileError &e) {
        // A memory open reports damage under the create code, unlike a file open, which uses
        // ECFILE_OPEN_DOCFILE.
        EXPECT_EQ(e.ErrorCode(), ECFILE_CREATE_DOCFILE);
    }
}

} // namespace

TEST(CFileContainer, DamagedFilesAreRefused)
{
    // Each case damages a copy of one good file, so every case tests only its own damage.
    const QByteArray good = SampleBytes();
    const quint32 fat0 = Get32(good, 0x4C);
    const quint32 dir0 = Get32(good, 0x30);
    // dirFatEntry finds the FAT entry for dir0: FAT sector dir0/128 is looked up among the
    // header's FAT sector numbers, then entry dir0%128 within it. For dir0 = 130, that is the
    // second listed FAT sector, at byte 8.
    const quint32 miniFat0 = Get32(good, 0x3C);
    // Where the FAT holds the entry of the first directory sector.
    const qint64 dirFatEntry =
        SectorOffset(Get32(good, 0x4C + 4 * (dir0 / 128))) + 4 * (dir0 % 128);

    struct TCase {
        const char *what;
        std::function<void(QByteArray &)> damage;
    };
    // Header offsets used here: 0x1E holds the sector shift, 0x2C the FAT sector count, 0x30 the
    // directory start, 0x3C the mini FAT start, and 0x44/0x48 the DIFAT start and count. FAT
    // sector numbers begin at 0x4C. In 128-byte directory entries, 64 holds the name length, 66
    // the type, 68 the left sibling, 76 the child, and 120 the size.
    const TCase cases[] = {
        {"cut inside the header", [](QByteArray &b) { b.truncate(300); }},
        {"cut before the directory", [&](QByteArray &b) { b.truncate(SectorOffset(dir0)); }},
        {"signature", [](QByteArray &b) { b[0] = 'X'; }},
        {"sector size", [](QByteArray &b) { b[0x1E] = 10; }},
        {"FAT count beyond the file", [](QByteArray &b) { Put32(b, 0x2C, 0xFFFFFFF0); }},
        {"FAT sector outside the file", [](QByteArray &b) { Put32(b, 0x4C, 0x00FFFFFF); }},
        {"FAT sector listed twice",
         [&](QByteArray &b) {
             // With the count set to 2, the second header slot repeats the first FAT sector.
             Put32(b, 0x2C, 2);
             Put32(b, 0x50, fat0);
         }},
        {"directory start outside", [](QByteArray &b) { Put32(b, 0x30, 0x7FFFFFF0); }},
        {"chain loops on itself", [&](QByteArray &b) { Put32(b, dirFatEntry, dir0); }},
        {"chain into a free sector", [&](QByteArray &b) { Put32(b, dirFatEntry, 0xFFFFFFFF); }},
        {"DIFAT chain loops",
         [&](QByteArray &b) {
             // 300 FAT sectors need more than the header's slots, so a DIFAT sector is read;
             // sector 0's last slot points back to sector 0.
             Put32(b, 0x2C, 300);
             Put32(b, 0x44, 0);
             Put32(b, 0x48, 1);
             Put32(b, SectorOffset(0) + 508, 0);
         }},
        {"root entry is not a root", [&](QByteArray &b) { b[SectorOffset(dir0) + 66] = 1; }},
        {"root's child points at the root",
         [&](QByteArray &b) { Put32(b, SectorOffset(dir0) + 76, 0); }},
        {"sibling points outside",
         [&](QByteArray &b) {
             // Entries 1 to 3 are damaged, not just one, so the damage is hit whichever entry the
             // tree reaches first.
             for (int e = 1; e < 4; ++e)
                 Put32(b, SectorOffset(dir0) + 128 * e + 68, 0x00100000);
         }},
        {"sibling loop",
         [&](QByteArray &b) {
             // The root's child becomes entry 1, whose left sibling is itself.
             Put32(b, SectorOffset(dir0) + 76, 1);
             Put32(b, SectorOffset(dir0) + 128 + 68, 1);
         }},
        {"name length",
         [&](QByteArray &b) {
             // 0x400 is far longer than the 64 bytes the name field holds.
             for (int e = 1; e < 4; ++e)
                 qToLittleEndian<quint16>(0x400, b.data() + SectorOffset(dir0) + 128 * e + 64);
         }},
        {"stream sizes beyond the file",
         [&](QByteArray &b) {
             // Entry 0 is included, so the root's mini-stream size is also beyond the file.
             for (int e = 0; e < 4; ++e)
                 Put32(b, SectorOffset(dir0) + 128 * e + 120, 0x7FFFFFFF);
         }},
        {"mini FAT points outside",
         [&](QByteArray &b) {
             // All 128 entries of the first mini FAT sector are overwritten.
             for (int i = 0; i < 128; ++i)
                 Put32(b, SectorOffset(miniFat0) + 4 * i, 0x00FFFFFF);
         }},
    };
    // SCOPED_TRACE attaches the case name to any failure raised inside ExpectRefused.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = good;
        c.damage(bad);
        ExpectRefused(bad);
    }
    // Callers that catch the library's own exception catch these too.
    EXPECT_THROW(
        {
            QBuffer b;
            b.setData(good.left(1000));
            b.open(QIODevice::ReadOnly);
            TCFile f(&b);
        },
        XLSBase::EXLSError);

    // Random damage anywhere: the file opens or is refused, nothing else.
    QRandomGenerator gen(2024);
    // Seed 2024 makes the 400 rounds the same on every run. Each round changes 1 to 8 bytes, and
    // the only outcomes allowed are a successful open or ECFileError.
    for (int round = 0; round < 400; ++round) {
        QByteArray bad = good;
        // Half the changes land in the 512-byte header and half in the last 4096 bytes.
        const int flips = 1 + int(gen.bounded(8));
        for (int i = 0; i < flips; ++i) {
            // Most damage goes to the header and the tables at the end.
            const qint64 at = gen.bounded(2) ? qint64(gen.bounded(512))
                                             : bad.size() - 1 - qint64(gen.bounded(4096));
            bad[at] = char(gen.bounded(256));
        }
        QBuffer buffer;
        buffer.setData(bad);
        buffer.open(QIODevice::ReadOnly);
        // Whether the file opens is not checked; any other exception escapes and fails the test,
        // and a crash or hang stops the run.
        try {
            TCFile file(&buffer);
        } catch (const ECFileError &) {
        }
    }
}
