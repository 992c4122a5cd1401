// Splitting files into chunk sets and restoring them, with damaged, foreign
// and missing chunks.

#include "Mykpsmall.h"
#include "MyFileStuffConst.h"
#include "file_chunker.h"
#include "file_stuff_errors.h"
#include "helper_files.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

using namespace file_chunker;
using namespace MyFileStuffConst;

namespace {

// Fills n bytes from a generator seeded with seed, so a seed gives the same bytes on every run;
// tests use another seed where two files of one size must differ.
QByteArray randomBytes(qint64 n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// Compares with the external cmp tool, which exits with 0 only for identical files, so the
// comparison is made outside this process.
bool sameAsCmp(const QString &a, const QString &b)
{
    return qvtest::runProgram(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}) == 0;
}

// Each test works in its own folder under the scratch folder, with src, chunks and out inside;
// split and restorer wire a chunker to those folders and answer its questions as its owner would.
class Chunking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Named after the running test so tests share no files; the folder is emptied first so
        // leftovers of an earlier run cannot satisfy or upset a check.
        root = QDir(qvtest::scratchDir()).filePath(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QDir(root).removeRecursively();
        for (const char *d : {"src", "chunks", "out"})
            QDir().mkpath(root + u'/' + QString::fromLatin1(d));
        // The hook returns mrOK so a box of the chunker's own never blocks; it only raises boxes,
        // which TearDown requires to stay 0.
        prompts.clear();
        // The chunker asks its owner; a box of its own would be counted.
        Mykpsmall::MsgDlgHook = [this](const QString &, const QString &, unsigned) {
            ++boxes;
            return int(Mykpsmall::mrOK);
        };
    }
    void TearDown() override
    {
        // Cleared before the check because the hook captures this fixture.
        Mykpsmall::MsgDlgHook = nullptr;
        EXPECT_EQ(boxes, 0);
    }

    // The owner's answers: recorded, then `answer`.
    void answerAsOwner(TFileChunker &c)
    {
        // Each question is stored as caption|text in prompts, and the reply is whatever answer
        // holds at that moment, so a test sets answer before the call that may ask.
        c.OnMessage = [this](const QString &text, const QString &caption, unsigned) {
            prompts << caption + u'|' + text;
            return answer;
        };
    }

    // Splits the bytes held in src/<name> into chunks/ and returns the chunker.
    std::unique_ptr<TFileChunker> split(const QByteArray &bytes, int chunkSize, bool zip = false,
                                        const QString &name = QStringLiteral("data.bin"))
    {
        // Kept in the fixture so later checks can compare the restored file with it and change its
        // mode.
        source = root + QStringLiteral("/src/") + name;
        filetest::writeWholeFile(source, bytes);
        auto c = std::make_unique<TFileChunker>();
        c->Sourcename = source;
        c->ChunkSize = chunkSize;
        c->ZipToo = zip;
        // Given with a trailing slash here, while other tests set it without one; the chunk names
        // the tests expect have a single separator either way.
        c->DirCreating = root + QStringLiteral("/chunks/");
        c->DirRestoring = root + QStringLiteral("/out");
        answerAsOwner(*c);
        return c;
    }

    // A restore is given only the first chunk's path and the restore folder; the zip flag and the
    // stored name come from the set, as RoundTripPlainAndZipped checks through ZipToo.
    std::unique_ptr<TFileChunker> restorer(const QString &first)
    {
        auto c = std::make_unique<TFileChunker>();
        c->Sourcename = first;
        c->DirRestoring = root + QStringLiteral("/out");
        answerAsOwner(*c);
        return c;
    }

    // Path of chunk i of a set of k in the chunks folder, e.g. chunk(3, 6) is root/chunks/chunk 3
    // of 6.tmp.
    QString chunk(int i, int k) const
    {
        return root + QStringLiteral("/chunks/chunk %1 of %2.tmp")
            .arg(QString::number(i), QString::number(k));
    }

    QString root, source;
    QStringList prompts;
    // Reply to the chunker's questions: mrOK unless a test sets mrYes to agree to a replace or
    // mrNo to refuse it.
    int answer = Mykpsmall::mrOK;
    int boxes = 0;
};

}  // namespace

TEST_F(Chunking, ChunkCountsAtTheBoundaries)
{
    // Chunk 1 holds 44 bytes plus the name besides its data, the others 24.
    const int chunkSize = 1000;
    // The stored name is measured as the Latin-1 bytes of the whole source path, so chunk 1's room
    // for data changes with where the scratch folder lies.
    const qint64 nameLength = (root + QStringLiteral("/src/data.bin")).toLatin1().size();
    // With a 60-byte path, cap1 is 1000 - 44 - 60 = 896: 896 bytes make one chunk and 897 two;
    // later chunks hold 976, so 1872 bytes make two and 1873 three. An empty file still makes one
    // chunk.
    const qint64 cap1 = chunkSize - 44 - nameLength;
    const struct { qint64 size; int chunks; } cases[] = {
        {0, 1}, {1, 1}, {cap1, 1}, {cap1 + 1, 2}, {chunkSize - 1, 2},
        {cap1 + (chunkSize - 24), 2}, {cap1 + (chunkSize - 24) + 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        // Emptied for each case so chunks of a set with another count cannot remain among the
        // names.
        QDir(root + QStringLiteral("/chunks")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/chunks"));
        auto chunker = split(randomBytes(c.size, 7), chunkSize);
        QStringList made;
        // Every report must already carry the final count; the names are collected to check their
        // order and sizes.
        chunker->OnChunkMade = [&](const QString &name, int, int outOf) {
            EXPECT_EQ(outOf, c.chunks);
            made << name;
        };
        EXPECT_EQ(chunker->MakeChunkFiles(), c.chunks);
        ASSERT_EQ(made.size(), c.chunks);
        EXPECT_EQ(made.first(), chunk(1, c.chunks));
        EXPECT_EQ(chunker->FirstFileInSet, chunk(1, c.chunks));
        // Each chunk, header included, stays within chunkSize.
        for (const QString &name : made)
            EXPECT_LE(QFileInfo(name).size(), chunkSize);
        auto back = restorer(chunk(1, c.chunks));
        // From the second case on, out already holds data.bin from the case before, so the owner
        // is asked whether to replace it and agrees.
        answer = Mykpsmall::mrYes;  // replace the file of the case before
        ASSERT_TRUE(back->RestoreAllChunks());
        EXPECT_TRUE(sameAsCmp(source, back->RestoredName));
    }
}

TEST_F(Chunking, RoundTripPlainAndZipped)
{
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip);
        // Emptied for each round so the restore has no file to replace and asks nothing.
        QDir(root + QStringLiteral("/out")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/out"));
        // Random bytes followed by 100,000 equal ones give data that zipping cannot shrink next to
        // data it can.
        QByteArray bytes = randomBytes(50'000, 3);
        bytes += QByteArray(100'000, 'x');  // compressible
        auto chunker = split(bytes, 20'000, zip);
        const int k = chunker->MakeChunkFiles();
        ASSERT_GT(k, 1);
        auto back = restorer(chunk(1, k));
        // Every chunk must be gone after a successful restore, which the loop below checks.
        back->DeleteAfterRestore = true;
        QList<int> restored;
        back->OnRestoreOne = [&](const QString &, int number, int outOf) {
            EXPECT_EQ(outOf, k);
            restored << number;
        };
        ASSERT_TRUE(back->RestoreAllChunks());
        EXPECT_EQ(back->RestoredName, root + QStringLiteral("/out/data.bin"));
        // The restorer was never given ZipToo; it reads it from the set.
        EXPECT_EQ(back->ZipToo, zip);
        EXPECT_EQ(restored.size(), k);
        EXPECT_TRUE(sameAsCmp(source, back->RestoredName));
        // Permissions come back exactly and the modification time within two seconds of the
        // source's.
        EXPECT_EQ(QFileInfo(back->RestoredName).permissions(), QFileInfo(source).permissions());
        EXPECT_LE(qAbs(QFileInfo(back->RestoredName).lastModified().secsTo(QFileInfo(source).lastModified())), 2);
        for (int i = 1; i <= k; ++i)
            EXPECT_FALSE(QFile::exists(chunk(i, k)));
        // Only data.bin may be left in out, hidden files included: no temporary or backup file.
        EXPECT_TRUE(QDir(root + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden) ==
                    QStringList{QStringLiteral("data.bin")});
    }
}

TEST_F(Chunking, DamagedOrForeignChunksAreRefusedAndNothingIsLost)
{
    enum Fault { ChangedData, ChangedChecksum, Truncated, FromAnotherSet, WrongNumber };
    const struct { Fault fault; const char *message; } cases[] = {
        {ChangedData, "This chunk is damaged: "},
        {ChangedChecksum, "This chunk is damaged: "},
        {Truncated, "This chunk is damaged: "},
        {FromAnotherSet, "This chunk belongs to another set: "},
        {WrongNumber, "This chunk belongs to another set: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.fault));
        QDir(root + QStringLiteral("/chunks")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/chunks"));
        // A file already at the restore target, which the failed restore must leave as it was even
        // though the owner agrees to overwrite.
        const QString older = root + QStringLiteral("/out/data.bin");
        filetest::writeWholeFile(older, "the file that was there before");
        auto chunker = split(randomBytes(10'000, 11), 2'000);
        const int k = chunker->MakeChunkFiles();
        // 10,000 bytes in chunks of 2,000 make six because each chunk also carries its header;
        // chunk 3 is the one spoiled.
        ASSERT_EQ(k, 6);
        const QString bad = chunk(3, k);
        QByteArray bytes = filetest::readWholeFile(bad);
        switch (c.fault) {
        // One bit flipped at byte 100 of chunk 3.
        case ChangedData: bytes[100] = char(bytes[100] ^ 1); break;
        // The last byte of chunk 3 flipped.
        case ChangedChecksum: bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1); break;
        // Five bytes cut from the end of chunk 3.
        case Truncated: bytes.chop(5); break;
        case FromAnotherSet: {
            // The same chunk of a set of another file of the same size.
            auto other = split(randomBytes(10'000, 12), 2'000, false, QStringLiteral("other.bin"));
            // Made in src so its chunks replace nothing in the set under test; its chunk 3 is
            // intact but comes from another file.
            other->DirCreating = root + QStringLiteral("/src");
            ASSERT_EQ(other->MakeChunkFiles(), k);
            bytes = filetest::readWholeFile(root + QStringLiteral("/src/chunk 3 of 6.tmp"));
            break;
        }
        // An intact chunk 4 copied into chunk 3's place.
        case WrongNumber: bytes = filetest::readWholeFile(chunk(4, k)); break;
        }
        filetest::writeWholeFile(bad, bytes);
        // Kept to check that the failed restore leaves chunk 4 as it was even with
        // DeleteAfterRestore set.
        const QByteArray fourth = filetest::readWholeFile(chunk(4, k));

        auto back = restorer(chunk(1, k));
        back->DeleteAfterRestore = true;
        answer = Mykpsmall::mrYes;  // overwrite
        int restored = 0;
        back->OnRestoreOne = [&](const QString &, int, int) { ++restored; };
        try {
            back->RestoreAllChunks();
            ADD_FAILURE() << "no error";
        } catch (const EFileStuffError &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message) + bad);
        }
        // Two chunks are reported before the error at chunk 3, and the older file is not replaced.
        EXPECT_EQ(restored, 2);  // stopped at the third chunk
        EXPECT_EQ(filetest::readWholeFile(older), QByteArray("the file that was there before"));
        // No chunk is deleted when the restore fails.
        for (int i = 1; i <= k; ++i)
            EXPECT_TRUE(QFile::exists(chunk(i, k))) << i;
        EXPECT_EQ(filetest::readWholeFile(chunk(4, k)), fourth);
        // Only the older data.bin remains in out, so no partial or backup file is left.
        EXPECT_EQ(QDir(root + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("data.bin")});
    }
}

// A chunk or a restored file that cannot be written is named with the
// system's reason, never taken for a damaged chunk: a folder that is
// missing or is a file, and a file that cannot grow (as on a full disk;
// root is held to it too). The chunks stay, and no part of the file is left.
TEST_F(Chunking, AWriteThatFailsNamesTheFileAndTheReason)
{
    // A plain file given as a folder, to get ENOTDIR.
    const QString plainFile = root + QStringLiteral("/a plain file");
    filetest::writeWholeFile(plainFile, "x");
    // The system's text for an errno value, which the messages are expected to quote in
    // parentheses.
    auto reason = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    // Runs work under a file size limit when sizeLimit is positive and returns the message of the
    // EFileStuffError it throws, or "no error". The limit object lives only inside this call, so
    // work done before it is not limited.
    auto failureOf = [](qint64 sizeLimit, const std::function<void()> &work) {
        std::optional<qvtest::FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit.emplace(sizeLimit);
        try {
            work();
        } catch (const EFileStuffError &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };

    // With a 3,000-byte limit and 5,000-byte chunks, the first chunk cannot be filled, so the
    // failure is EFBIG rather than a folder error.
    const struct {
        const char *what;
        QString folder;
        qint64 sizeLimit;
        int error;
    } splits[] = {
        {"a missing folder", root + QStringLiteral("/none"), 0, ENOENT},
        {"a folder that is a file", plainFile, 0, ENOTDIR},
        {"a chunk that cannot grow", root + QStringLiteral("/chunks"), 3'000, EFBIG},
    };
    for (const auto &c : splits) {
        SCOPED_TRACE(c.what);
        auto chunker = split(randomBytes(10'000, 5), 5'000);
        chunker->DirCreating = c.folder;
        // The message names the path of chunk 1 in the given folder and ends with the system's
        // reason.
        const QString message = failureOf(c.sizeLimit, [&] { chunker->MakeChunkFiles(); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Copy failure: ") + c.folder + QStringLiteral("/chunk 1 of ")))
            << qPrintable(message);
        EXPECT_TRUE(message.endsWith(QStringLiteral(" cannot be written (") + reason(c.error) + u')'))
            << qPrintable(message);
    }

    // The split runs first without a limit and only the restore is limited; a zipped set of 50,000
    // equal bytes has small chunks but cannot be unzipped into a 5,000-byte file.
    const struct {
        const char *what;
        QByteArray bytes;
        bool zip;
        QString folder;
        qint64 sizeLimit;
        int error;
    } restores[] = {
        {"a file that cannot grow", randomBytes(10'000, 6), false, root + QStringLiteral("/out"), 5'000, EFBIG},
        {"an unzipped file that cannot grow", QByteArray(50'000, 'x'), true, root + QStringLiteral("/out"), 5'000,
         EFBIG},
        {"a folder that is a file", randomBytes(10'000, 6), false, plainFile, 0, ENOTDIR},
    };
    for (const auto &c : restores) {
        SCOPED_TRACE(c.what);
        // A fresh chunks folder per case so chunk names of the case before are gone.
        QDir(root + QStringLiteral("/chunks")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/chunks"));
        const int k = split(c.bytes, 2'000, c.zip)->MakeChunkFiles();
        auto back = restorer(chunk(1, k));
        back->DirRestoring = c.folder;
        back->DeleteAfterRestore = true;
        const QString message = failureOf(c.sizeLimit, [&] { back->RestoreAllChunks(); });
        // The message names the restored file's path, not a chunk, so the write error is not
        // reported as damage.
        EXPECT_EQ(message, c.folder + QStringLiteral("/data.bin cannot be written (") + reason(c.error) + u')');
        for (int i = 1; i <= k; ++i)
            EXPECT_TRUE(QFile::exists(chunk(i, k))) << i;
        // out stays empty: no partial data.bin is left, and in the plain-file case nothing was
        // written there at all.
        EXPECT_TRUE(QDir(root + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(Chunking, DamagedFirstChunkHeaders)
{
    auto chunker = split(randomBytes(5'000, 5), 1'000);
    const int k = chunker->MakeChunkFiles();
    const QByteArray good = filetest::readWholeFile(chunk(1, k));
    // The first byte of chunk 1 is the stored name's length n.
    const int n = quint8(good[0]);
    // Offsets as these cases use them: a flag byte at 1+n, the chunk size at 1+n+3, the chunk
    // count at n+16, the 8-byte data size after it and the chunk number at countAt+16; with n =
    // 20, countAt is 36.
    const int countAt = 1 + n + 1 + 2 + 4 + 4 + 4;
    const QString damaged = root + QStringLiteral("/chunks/damaged.tmp");
    const struct { const char *what; int at; QByteArray bytes; } cases[] = {
        {"cut short", -1, {}},
        {"zero chunks", countAt, QByteArray("\0\0\0\0", 4)},
        {"huge chunk count", countAt, QByteArray("\xFF\xFF\xFF\x7F", 4)},
        {"negative chunk size", 1 + n + 3, QByteArray("\x00\x00\x00\x80", 4)},
        {"tiny chunk size", 1 + n + 3, QByteArray("\x10\x00\x00\x00", 4)},
        {"huge data size", countAt + 4, QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8)},
        {"not chunk number 0", countAt + 16, QByteArray("\x01\x00\x00\x00", 4)},
        {"unknown flag bits", 1 + n, QByteArray("\x07", 1)},
    };
    for (const auto &c : cases) {
        QByteArray bytes = good;
        // Half of the chunk is cut off, or else the case's bytes overwrite the field at its
        // offset; each damaged copy must throw.
        if (c.at < 0)
            bytes.chop(bytes.size() / 2);
        else
            bytes.replace(c.at, c.bytes.size(), c.bytes);
        filetest::writeWholeFile(damaged, bytes);
        auto back = restorer(damaged);
        EXPECT_THROW(back->RestoreAllChunks(), EFileStuffError) << c.what;
    }
    // A first chunk that does not exist makes the restore return false rather than throw.
    auto back = restorer(root + QStringLiteral("/chunks/missing.tmp"));
    EXPECT_FALSE(back->RestoreAllChunks());
}

TEST_F(Chunking, StoredNameNeverLeavesTheRestoreFolder)
{
    auto chunker = split(QByteArray("small file"), 1'000);
    ASSERT_EQ(chunker->MakeChunkFiles(), 1);
    const QByteArray good = filetest::readWholeFile(chunk(1, 1));
    // Everything in chunk 1 after the stored name.
    const QByteArray rest = good.mid(1 + quint8(good[0]));
    // Chunk 1 with another stored name; the chunk size grows with the name
    // so that the header stays consistent with the file's size.
    auto withName = [&](const QByteArray &name) {
        // The length byte and the new name replace the old ones.
        QByteArray bytes = char(name.size()) + name + rest;
        // The chunk size field changes by the difference in name length, e.g. a 40-byte stored
        // name swapped for the 16 bytes of ../../escape.txt gives 1000 - 40 + 16 = 976.
        const qint32 newSize = 1'000 - quint8(good[0]) + qint32(name.size());
        // The field starts 3 bytes after the name, at 1 + length + 3, which is name.size() + 4 in
        // the rebuilt chunk; its 4 bytes are copied from newSize as they lie in memory.
        bytes.replace(name.size() + 4, 4, QByteArray(reinterpret_cast<const char *>(&newSize), 4));
        return bytes;
    };
    const struct { const char *stored; const char *restoredAs; } cases[] = {
        {"../../escape.txt", "escape.txt"},
        {"C:\\docs\\win.txt", "win.txt"},
        {"..", nullptr},
        {"folder/", nullptr},
        {".", nullptr},
    };
    for (const auto &c : cases) {
        const QString crafted = root + QStringLiteral("/chunks/chunk 1 of 1.tmp");
        filetest::writeWholeFile(crafted, withName(QByteArray(c.stored)));
        auto back = restorer(crafted);
        if (c.restoredAs) {
            ASSERT_TRUE(back->RestoreAllChunks()) << c.stored;
            EXPECT_EQ(back->RestoredName, root + QStringLiteral("/out/") + QString::fromLatin1(c.restoredAs));
            EXPECT_EQ(filetest::readWholeFile(back->RestoredName), QByteArray("small file"));
        } else {
            EXPECT_THROW(back->RestoreAllChunks(), EFileStuffError) << c.stored;
        }
    }
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/escape.txt")));

    // A set whose stored name is one of its own chunks, restored beside them.
    const QString crafted = root + QStringLiteral("/chunks/chunk 1 of 1.tmp");
    const QByteArray bytes = withName("chunk 1 of 1.tmp");
    filetest::writeWholeFile(crafted, bytes);
    auto back = restorer(crafted);
    // Restored into the chunks folder, the target would be the chunk itself; the restore must
    // throw and leave the chunk unchanged byte for byte.
    back->DirRestoring = root + QStringLiteral("/chunks");
    back->DeleteAfterRestore = true;
    EXPECT_THROW(back->RestoreAllChunks(), EFileStuffError);
    EXPECT_EQ(filetest::readWholeFile(crafted), bytes);
}

TEST_F(Chunking, MissingChunkAsksForTheDiskThenFails)
{
    auto chunker = split(randomBytes(3'000, 9), 1'000);
    const int k = chunker->MakeChunkFiles();
    ASSERT_EQ(k, 4);
    // With chunk 2 gone, the owner is asked once to insert disk 2, the answer mrOK changes
    // nothing, and the restore fails on opening it without leaving data.bin.
    QFile::remove(chunk(2, k));
    auto back = restorer(chunk(1, k));
    try {
        back->RestoreAllChunks();
        ADD_FAILURE() << "no error";
    } catch (const EFileStuffError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open: ") + chunk(2, k));
    }
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Change Disk|Insert disk 2 in ") + root + QStringLiteral("/chunks")});
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/out/data.bin")));

    // With the owner's event instead, no prompt is shown.
    prompts.clear();
    back->Sourcename = chunk(1, k);  // a restore sets it to the stored name
    back->WaitForNewDisk = true;
    QList<int> asked;
    // With WaitForNewDisk set, OnNewDiskNeeded is raised for disk 1 and for disk 2 before the
    // failure, and OnMessage is not used.
    back->OnNewDiskNeeded = [&](int number) { asked << number; };
    EXPECT_THROW(back->RestoreAllChunks(), EFileStuffError);
    EXPECT_EQ(asked, (QList<int>{1, 2}));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(Chunking, ExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    auto chunker = split(QByteArray("new contents"), 1'000);
    ASSERT_EQ(chunker->MakeChunkFiles(), 1);
    const QString target = root + QStringLiteral("/out/data.bin");
    filetest::writeWholeFile(target, "old contents");
    // mrNo declines the replace: the restore returns false and the old contents stay.
    answer = Mykpsmall::mrNo;
    EXPECT_FALSE(restorer(chunk(1, 1))->RestoreAllChunks());
    EXPECT_EQ(filetest::readWholeFile(target), QByteArray("old contents"));
    // With nobody to ask, nothing is overwritten.
    auto unasked = restorer(chunk(1, 1));
    unasked->OnMessage = nullptr;
    EXPECT_FALSE(unasked->RestoreAllChunks());
    EXPECT_EQ(filetest::readWholeFile(target), QByteArray("old contents"));
    answer = Mykpsmall::mrYes;
    EXPECT_TRUE(restorer(chunk(1, 1))->RestoreAllChunks());
    EXPECT_EQ(filetest::readWholeFile(target), QByteArray("new contents"));
    // On mrYes the old file is kept as data.bin.bak beside the new one.
    EXPECT_EQ(filetest::readWholeFile(target + QStringLiteral(".bak")), QByteArray("old contents"));
}

TEST_F(Chunking, DegenerateChunkSizesAndMissingSource)
{
    // Sizes of 0 or less, and 10 and 44, which leave chunk 1 no room beside its 44 fixed bytes and
    // the name, throw before any chunk is written.
    for (const int size : {0, -5, 10, 44}) {
        auto chunker = split(QByteArray("some data"), size);
        EXPECT_THROW(chunker->MakeChunkFiles(), EFileStuffError) << size;
        EXPECT_TRUE(QDir(root + QStringLiteral("/chunks")).isEmpty());
    }
    auto chunker = split(QByteArray("x"), 1'000);
    chunker->Sourcename = root + QStringLiteral("/src/none.bin");
    // A missing source makes no chunks and returns 0 without throwing.
    EXPECT_EQ(chunker->MakeChunkFiles(), 0);
}

TEST_F(Chunking, StopBeforeTheNextChunkFailsTheSplit)
{
    auto chunker = split(randomBytes(5'000, 2), 1'000);
    // Stop called from the report of chunk 2 makes the split throw, and ChunkerFilenames is empty
    // afterwards.
    chunker->OnChunkMade = [&](const QString &, int number, int) {
        if (number == 2)
            chunker->Stop();
    };
    EXPECT_THROW(chunker->MakeChunkFiles(), EFileStuffError);
    EXPECT_TRUE(chunker->ChunkerFilenames().isEmpty());
}

TEST_F(Chunking, ZippedFlagOnDataThatIsNoArchive)
{
    // The header is not covered by the checksums: a set whose flag says
    // "zipped" over plain data must fail to unzip and leave nothing behind.
    auto chunker = split(randomBytes(3'000, 4), 1'000);
    const int k = chunker->MakeChunkFiles();
    QByteArray first = filetest::readWholeFile(chunk(1, k));
    // The flag byte follows the name, at 1 + its length; 1 marks the set as zipped while the data
    // stays plain.
    first[1 + quint8(first[0])] = 1;
    filetest::writeWholeFile(chunk(1, k), first);
    auto back = restorer(chunk(1, k));
    back->DeleteAfterRestore = true;
    try {
        back->RestoreAllChunks();
        ADD_FAILURE() << "no error";
    } catch (const EFileStuffError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unzip operation failed: ") + root + QStringLiteral("/out/data.bin"));
    }
    // Neither the failed unzip's output nor any temporary file remains, and DeleteAfterRestore
    // removes no chunk.
    EXPECT_TRUE(QDir(root + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    for (int i = 1; i <= k; ++i)
        EXPECT_TRUE(QFile::exists(chunk(i, k)));
}

// Making or restoring asked for from a handler while either runs returns at
// once; the running job goes on undisturbed.
TEST_F(Chunking, ASecondJobFromAHandlerIsTurnedAway)
{
    auto chunker = split(randomBytes(5'000, 3), 1'000);
    int nested = -1;
    bool restored = true;
    bool asked = false;  // once: without the guard the calls would recurse
    chunker->OnChunkMade = [&](const QString &, int number, int) {
        // std::exchange sets the flag and returns its old value, so only the first report of chunk
        // 2 runs the nested calls.
        if (number != 2 || std::exchange(asked, true))
            return;
        nested = chunker->MakeChunkFiles();
        restored = chunker->RestoreAllChunks();
    };
    const int made = chunker->MakeChunkFiles();
    EXPECT_GT(made, 2);
    // The nested split returns 0 and the nested restore false, while the outer split still writes
    // its last chunk.
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(restored);
    EXPECT_TRUE(QFileInfo::exists(chunk(made, made)));
}

TEST_F(Chunking, AChunkThatWouldBeTheSourceIsRefusedBeforeWriting)
{
    // 100,000 bytes in chunks of 30,000 make a set of four. The source is
    // one of the set's own names in the output folder, or reached there
    // under a chunk's name through a hard or a symbolic link.
    const QByteArray bytes = randomBytes(100'000, 11);
    // linkAs > 0 adds a hard link to the source as chunk linkAs, linkAs < 0 a symbolic link as
    // chunk -linkAs, and 0 names the source like chunk 1 itself.
    const struct { const char *what; const char *sourceName; int linkAs; } cases[] = {
        {"named like chunk 1", "chunk 1 of 4.tmp", 0},
        {"hard link as chunk 3", "data.bin", 3},
        {"symbolic link as chunk 4", "data.bin", -4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root + QStringLiteral("/chunks")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/chunks"));
        const QString source = root + QStringLiteral("/chunks/") + QString::fromLatin1(c.sourceName);
        ASSERT_TRUE(filetest::writeWholeFile(source, bytes));
        if (c.linkAs > 0) {
            ASSERT_EQ(::link(QFile::encodeName(source).constData(),
                             QFile::encodeName(chunk(c.linkAs, 4)).constData()), 0);
        }
        if (c.linkAs < 0) {
            ASSERT_TRUE(QFile::link(source, chunk(-c.linkAs, 4)));
        }
        TFileChunker chunker;
        chunker.Sourcename = source;
        chunker.ChunkSize = 30'000;
        // Chunks go to the folder holding the source and its links.
        chunker.DirCreating = root + QStringLiteral("/chunks");
        try {
            chunker.MakeChunkFiles();
            ADD_FAILURE() << "no error";
        } catch (const EFileStuffError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("A chunk file would take the place of the file being split: ") + source);
        }
        EXPECT_EQ(filetest::readWholeFile(source), bytes);
        const QStringList left = QDir(root + QStringLiteral("/chunks")).entryList(QDir::Files | QDir::System);
        // Only the source and, where one was made, its link remain: no chunk was written before
        // the refusal.
        EXPECT_EQ(left.size(), c.linkAs ? 2 : 1) << left.join(u',').toStdString();
    }
}

TEST_F(Chunking, AHugeDeclaredChunkCountCostsNoMemory)
{
    // 46 bytes whose sizes agree with 2^31-1 chunks of 46 bytes: the second
    // chunk is missing, and that is all the restore may find out.
    const QString first = qvtest::dataDir() + QStringLiteral("/support/chunks-huge-count/chunk 1 of 2147483647.tmp");
    // The restore must fail on opening chunk 2 and write nothing to out.
    ASSERT_EQ(QFileInfo(first).size(), 46);
    auto back = restorer(first);
    const QString second = qvtest::dataDir() + QStringLiteral("/support/chunks-huge-count/chunk 2 of 2147483647.tmp");
    try {
        back->RestoreAllChunks();
        ADD_FAILURE() << "no error";
    } catch (const EFileStuffError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open: ") + second);
    }
    EXPECT_TRUE(QDir(root + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Chunking, NamesAreKeptWhole)
{
    // Names beyond the ANSI code page survive a round trip; a set of the
    // older kind, its name in the ANSI code page, still restores.
    for (const QString &name : {QStringLiteral("Ελληνικά.dat"), QStringLiteral("日本語.txt")}) {
        // A Greek and a Japanese name, stored in chunk 1 and read back unchanged.
        auto chunker = split(QByteArray("text"), 1'000, false, name);
        ASSERT_EQ(chunker->MakeChunkFiles(), 1);
        auto back = restorer(chunk(1, 1));
        ASSERT_TRUE(back->RestoreAllChunks());
        EXPECT_EQ(back->RestoredName, root + QStringLiteral("/out/") + name);
        EXPECT_EQ(filetest::readWholeFile(back->RestoredName), QByteArray("text"));
    }
    // A set from the data folder whose stored name is ANSI bytes restores as café.txt.
    auto old = restorer(qvtest::dataDir() + QStringLiteral("/support/chunks-ansi-name/chunk 1 of 1.tmp"));
    ASSERT_TRUE(old->RestoreAllChunks());
    EXPECT_EQ(old->RestoredName, root + QStringLiteral("/out/café.txt"));
    EXPECT_EQ(filetest::readWholeFile(old->RestoredName), QByteArray("old set\n"));
}

TEST_F(Chunking, RestoredModeHonoursTheUmask)
{
    // The restored mode is the stored one less the umask bits: 0777 with 022 gives 0755, 0666 with
    // 077 gives 0600.
    const struct { mode_t stored, umask, restored; } cases[] = {
        {0777, 022, 0755}, {0666, 077, 0600}, {0644, 0, 0644},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.umask);
        auto chunker = split(QByteArray("mode"), 1'000);
        // The mode is set on the source before the split, so the set carries it.
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.stored), 0);
        ASSERT_EQ(chunker->MakeChunkFiles(), 1);
        // The previous case's restore is removed so no replace question comes up.
        QFile::remove(root + QStringLiteral("/out/data.bin"));
        // The umask is changed only around the restore and put back before any ASSERT can end the
        // test with it changed.
        const mode_t before = ::umask(c.umask);
        auto back = restorer(chunk(1, 1));
        const bool restored = back->RestoreAllChunks();
        ::umask(before);
        ASSERT_TRUE(restored);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(back->RestoredName).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.restored);
    }
}

// A set in the plain layout, made byte by byte: chunk 1 holds the name and a
// 28-byte header and checksum besides its data, chunk 2 its number and a
// checksum. It restores; a chunk out of place or of an impossible size is
// refused.
TEST_F(Chunking, SetsInThePlainLayoutRestore)
{
    const QByteArray data = randomBytes(50, 7);
    const QByteArray name = "C:\\corpus\\caf\xe9.bin";  // ANSI bytes, Windows folders
    // Chunk 1 holds the name, the 28 bytes and 20 data bytes, so with this 18-byte name the chunk
    // size is 66.
    const qint32 chunkSize = qint32(name.size()) + 28 + 20;
    const auto le = [](qint64 v, int width) {
        QByteArray b;
        for (int i = 0; i < width; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
        return b;
    };
    const auto write = [&](int number, const QByteArray &bytes) { filetest::writeWholeFile(chunk(number, 2), bytes); };
    QByteArray first;
    first += char(name.size()) + name;
    // Name length and name, then a zero flag byte, a 2-byte field, the chunk size, mode 0644, four
    // zero bytes and the count of 2.
    first += char(0) + le(9, 2) + le(chunkSize, 4) + le(0644, 4) + le(0, 4) + le(2, 4);
    // Chunk number 0, the first 20 data bytes and a 4-byte checksum field: 1 + 18 + 19 + 4 + 20 +
    // 4 = 66 bytes.
    first += le(0, 4) + data.left(20) + le(0x12345678, 4);
    ASSERT_EQ(first.size(), chunkSize);
    // Chunk 2: number 1, the remaining 30 data bytes and a checksum, 38 bytes in all.
    const QByteArray second = le(1, 4) + data.mid(20) + le(0x9abcdef0, 4);
    write(1, first);
    write(2, second);

    auto r = restorer(chunk(1, 2));
    ASSERT_TRUE(r->RestoreAllChunks());
    // The Windows folders are dropped and the ANSI name is decoded to café.bin.
    EXPECT_EQ(r->RestoredName, root + QStringLiteral("/out/caf\u00e9.bin"));
    EXPECT_EQ(filetest::readWholeFile(r->RestoredName), data);

    // A chunk 2 numbered 0 comes from another set; one of 70 bytes, larger than a chunk of 66, or
    // one with no data is damaged.
    const struct { const char *what; QByteArray second; const char *error; } damaged[] = {
        {"another number", le(0, 4) + data.mid(20) + le(0, 4), sChunkFromAnotherSet},
        {"larger than a chunk", le(1, 4) + QByteArray(chunkSize, 'x'), sDamagedChunk},
        {"no data", le(1, 4) + le(0, 4), sDamagedChunk},
    };
    for (const auto &d : damaged) {
        write(2, d.second);
        // Removed before each case so the check after it sees only what the failed restore left.
        QFile::remove(root + QStringLiteral("/out/caf\u00e9.bin"));
        try {
            restorer(chunk(1, 2))->RestoreAllChunks();
            ADD_FAILURE() << d.what;
        } catch (const EFileStuffError &e) {
            EXPECT_TRUE(QString(e.what()).startsWith(QString::fromLatin1(d.error))) << d.what << ": " << e.what();
        }
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("/out/caf\u00e9.bin"))) << d.what;
    }
}
