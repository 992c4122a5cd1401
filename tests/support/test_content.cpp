// Content types of files, the UTF-8 checks and the conversion of 8-bit text
// files to UTF-16.

#include "MyFileHandling.h"
#include "Mykpsmall.h"
#include "UTF8_UNit.h"
#include "file_stuff_errors.h"
#include "helper_files.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace MyFileHandling;
using namespace UTF8_UNit;

namespace {

// QString's UTF-16 units as they lie in memory, two bytes each, without a byte-order mark.
QByteArray utf16le(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

}  // namespace

TEST(Utf8Check, CheckedUTFTable)
{
    // Validity rests on the first non-ASCII sequence. A valid one makes the text valid whatever
    // follows, as the trailing FF bytes after é show, and only then is allSingle false. With no
    // such sequence, or a bad one, allSingle is true; empty and pure ASCII texts are valid.
    const struct { const char *what; QByteArray bytes; bool valid; bool allSingle; } cases[] = {
        {"plain ASCII", "plain ASCII text", true, true},
        {"empty", "", true, true},
        {"e acute", "caf\xC3\xA9", true, false},
        {"euro sign", "\xE2\x82\xAC", true, false},
        {"four bytes", "x\xF0\x9F\x98\x80", true, false},
        {"highest code point", "\xF4\x8F\xBF\xBF", true, false},
        {"only the first sequence counts", "ab\xC3\xA9\xFF\xFF", true, false},
        {"E0 80 80 overlong", "\xE0\x80\x80", false, true},
        {"C0 AF overlong", "\xC0\xAF", false, true},
        {"C1 lead", "\xC1\xBF", false, true},
        {"F0 80 overlong", "\xF0\x80\x80\x80", false, true},
        {"encoded surrogate", "\xED\xA0\x80", false, true},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, true},
        {"F5 lead", "\xF5\x80\x80\x80", false, true},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false, true},
        {"stray continuation", "abc\x80", false, true},
        {"cut off by the end", "abc\xE2\x82", false, true},
        {"bad third byte", "\xE2\x82\x41", false, true},
        {"ANSI e acute", "caf\xE9 ok", false, true},
    };
    for (const auto &c : cases) {
        bool allSingle = false;
        EXPECT_EQ(CheckedUTF(c.bytes, allSingle), c.valid) << c.what;
        EXPECT_EQ(allSingle, c.allSingle) << c.what;
        // Byte by byte (every sequence split between pieces), the same answer.
        TUTF8Check check;
        for (char b : c.bytes)
            check.add(&b, 1);
        check.finish();
        EXPECT_EQ(check.valid(), c.valid) << c.what << " byte by byte";
        EXPECT_EQ(check.allSingle(), c.allSingle) << c.what << " byte by byte";
    }
    // A long ASCII run before the first multi-byte sequence is crossed.
    QByteArray longText(5'000'001, 'a');
    longText += "\xC3\xA9";
    // Starts as true, while the loop above started from false, so the out-parameter is shown to be
    // written in both directions.
    bool allSingle = true;
    EXPECT_TRUE(CheckedUTF(longText, allSingle));
    EXPECT_FALSE(allSingle);
}

TEST(Utf8Check, Signatures)
{
    EXPECT_EQ(UTF8SignatureAsUTF8String(), QByteArray("\xEF\xBB\xBF"));
    EXPECT_TRUE(IsUTF8SignatureA("\xEF\xBB\xBFtext"));
    // The char pointer overload stops at the terminating zero, so a two-byte prefix gives false
    // instead of being read past its end.
    EXPECT_FALSE(IsUTF8SignatureA("\xEF\xBB"));  // stops at the terminating zero
    EXPECT_FALSE(IsUTF8SignatureA(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(IsUTF8SignatureA(QByteArray("\xEF\xBB")));
    // Each signature byte is widened to its own UTF-16 unit; IsUTF8SignatureW looks for those
    // three units, not for U+FEFF.
    const char16_t widened[] = {0xEF, 0xBB, 0xBF, u'a', 0};
    EXPECT_TRUE(IsUTF8SignatureW(widened));
    EXPECT_FALSE(IsUTF8SignatureW(u"\uFEFFa"));
    EXPECT_FALSE(IsUTF8SignatureW(nullptr));
    EXPECT_TRUE(IsUTF8Signature(0xEF, 0xBB, 0xBF));
    // Byte order matters: the same three bytes in another order are no signature.
    EXPECT_FALSE(IsUTF8Signature(0xEF, 0xBF, 0xBB));
}

TEST(ContentType, FilesInBothModes)
{
    const QString latinText = QStringLiteral("Some text of Latin letters only.");
    // The explicit lengths are needed because QByteArray built from a plain char pointer stops at
    // the first zero byte. Quick mode reports fcAnsi for text that only whole mode recognises as
    // UTF-8 or unmarked UTF-16. A signature gives fcUTF8 | fcAnsi in quick mode but fcUTF8 alone
    // in whole mode.
    const struct { const char *what; QByteArray bytes; TFileContentsSet quick; TFileContentsSet whole; } cases[] = {
        {"three bytes", "abc", 0, 0},
        {"zip", QByteArray("PK\x03\x04rest of it", 14), fcZip, fcZip},
        {"compound file", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), fcCompoundFile, fcCompoundFile},
        {"Word 2", QByteArray("\xDB\xA5\x2D\x00more", 8), fcWord2, fcWord2},
        {"ASCII", "abcd plain", fcAnsi, fcAnsi},
        {"UTF-8 without signature", "abcd\xC3\xA9", fcAnsi, fcUTF8},
        {"ANSI e acute", "abcd\xE9", fcAnsi, fcAnsi},
        {"UTF-8 signature", "\xEF\xBB\xBF" "abc", fcUTF8 | fcAnsi, fcUTF8},
        {"UTF-16 LE mark", QByteArray("\xFF\xFE", 2) + utf16le(latinText), fcUTF16LE, fcUTF16LE},
        {"UTF-16 BE mark", QByteArray("\xFE\xFF\x00\x41", 4), fcUTF16BE, fcUTF16BE},
        {"UTF-16 LE without mark", utf16le(latinText), fcAnsi, fcUTF16LE},
        // A signature wins over the guess at byte-order-less UTF-16.
        {"UTF-8 signature, zero bytes", QByteArray("\xEF\xBB\xBF\x00" "a\x00" "b\x00", 8), fcUTF8 | fcAnsi, fcUTF8},
        {"invalid UTF-8 after a zero byte", QByteArray("abcd\x00\xFF\xFE", 7), fcAnsi, fcAnsi},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = filetest::scratchFile(QStringLiteral("content%1.txt").arg(n++), c.bytes);
        EXPECT_EQ(FileContentsType(path, false), c.quick) << c.what;
        EXPECT_EQ(FileContentsType(path, true), c.whole) << c.what;
    }
    // A missing file throws EFileStuffError in whole mode instead of giving the empty set.
    EXPECT_THROW(FileContentsType(QDir(qvtest::scratchDir()).filePath("missing"), true), EFileStuffError);

    // Files read in several blocks: what decides comes after the first block.
    const QByteArray ascii(3'000'001, 'a');
    // Each text is 3,000,001 bytes or more, so the byte that decides is read after the first
    // block. A lone surrogate, an odd length or a sequence cut off at the end each turn the result
    // back to fcAnsi.
    const struct { const char *what; QByteArray bytes; TFileContentsSet whole; } large[] = {
        {"long ASCII", ascii, fcAnsi},
        {"UTF-8 far in", ascii + "\xC3\xA9", fcUTF8},
        {"ANSI far in", ascii + "\xE9", fcAnsi},
        {"UTF-8 cut off at the end", ascii + "\xE2\x82", fcAnsi},
        {"long UTF-16 without mark", utf16le(latinText.repeated(50'000)), fcUTF16LE},
        {"long UTF-16, lone surrogate far in", utf16le(latinText.repeated(50'000) + QChar(0xD800) + latinText), fcAnsi},
        {"long UTF-16, odd length", utf16le(latinText.repeated(50'000)) + "x", fcAnsi},
    };
    for (const auto &c : large) {
        const QString path = filetest::scratchFile(QStringLiteral("content%1.txt").arg(n++), c.bytes);
        EXPECT_EQ(FileContentsType(path, true), c.whole) << c.what;
        // The same bytes checked in memory must give the file read's answer, so block boundaries
        // cannot change the result.
        EXPECT_EQ(ContentsTypeOfBytes(c.bytes.constData(), c.bytes.size(), true), c.whole) << c.what;
    }
}

TEST(ContentType, FileCutShortWhileReadIsAReadFailure)
{
    // The file shrinks under us after the first block: no crash, the empty set.
    const QString path = filetest::scratchFile(QStringLiteral("shrinking.txt"),
                                               QByteArray(3'000'000, 'a') + "\xC3\xA9");
    // AYieldProcessProc is a global hook called during the read; it is saved here and restored
    // right after the check.
    const Mykpsmall::TYieldProc saved = Mykpsmall::AYieldProcessProc;
    bool cut = false;
    // The first call shrinks the file to 10 bytes, and cut turns true only once the resize
    // succeeds, so it happens once.
    Mykpsmall::AYieldProcessProc = [&] {
        if (!cut)
            cut = QFile::resize(path, 10);
    };
    Mykpsmall::ResetYieldThrottle();
    const TFileContentsSet kind = FileContentsType(path, true);
    Mykpsmall::AYieldProcessProc = saved;
    // Without the cut, the 0 below would prove nothing about a read failure.
    ASSERT_TRUE(cut);
    EXPECT_EQ(kind, 0);
}

TEST(ContentType, ComparisonAndPathHelpers)
{
    // FileContentsComparison orders content sets: ANSI before UTF-8, UTF-8 before UTF-16 LE, and
    // zip before UTF-16 BE.
    EXPECT_LT(FileContentsComparison(fcAnsi, fcUTF8), 0);
    EXPECT_LT(FileContentsComparison(fcUTF8, fcUTF16LE), 0);
    EXPECT_GT(FileContentsComparison(fcUTF16BE, fcZip), 0);
    EXPECT_EQ(FileContentsComparison(0, 0), 0);
    EXPECT_EQ(CompareIntegers(-5, 3), -1);
    // 1 << 40 does not fit in 32 bits; CompareIntegers still sees it as the larger value.
    EXPECT_EQ(CompareIntegers(qint64(1) << 40, 3), 1);
    EXPECT_EQ(CompareIntegers(7, 7), 0);

    // upTo is the text before the x-th '/', counted from the start. For "/a/b/c.txt", x = 2 gives
    // "/a" and x = 1 gives "" because the first '/' is at offset 0; x = 0 or a count past the last
    // '/' gives "". count is the number of '/'.
    const struct { const char *path; int x; const char *upTo; int count; } cases[] = {
        {"/a/b/c.txt", 2, "/a", 3},
        {"/a/b/c.txt", 1, "", 3},
        {"/a/b/c.txt", 3, "/a/b", 3},
        {"/a/b/c.txt", 4, "", 3},
        {"a/b", 0, "", 1},
        {"name", 1, "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NameUpToXPathDelimiters(QString::fromUtf8(c.path), c.x), QString::fromUtf8(c.upTo))
            << c.path << " " << c.x;
        EXPECT_EQ(PathDelimiterCount(QString::fromUtf8(c.path)), c.count) << c.path;
    }
}

TEST(ContentType, ConvertAnsiFileToUtf16AgreesWithIconv)
{
    // Russian in windows-1251, converted under a Russian locale id.
    const QByteArray cp1251("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\r\nline two\r\n");
    const QString path = filetest::scratchFile(QStringLiteral("russian.txt"), cp1251);
    // The converted file must equal iconv's CP1251-to-UTF-16LE output with the FF FE mark in
    // front.
    ASSERT_TRUE(ConvertATextFileAnsiToUTF16(path, 0x0419));
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "CP1251", "-t", "UTF-16LE"});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write(cp1251);
    // Closing the write channel sends end of input, so iconv can finish and its output be read.
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    EXPECT_EQ(filetest::readWholeFile(path), QByteArray("\xFF\xFE", 2) + iconv.readAllStandardOutput());

    // Converting again changes nothing; a UTF-8 file, with its signature or
    // without one, is decoded as UTF-8; an empty file gets only the mark; a
    // missing file fails.
    const QByteArray converted = filetest::readWholeFile(path);
    // A file that already starts with the mark is left byte for byte the same.
    EXPECT_TRUE(ConvertATextFileAnsiToUTF16(path, 0x0419));
    EXPECT_EQ(filetest::readWholeFile(path), converted);
    const QString utf8 = filetest::scratchFile(QStringLiteral("utf8.txt"), "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9");
    // The signature is dropped, and the rest is decoded as UTF-8 whatever the locale id.
    ASSERT_TRUE(ConvertATextFileAnsiToUTF16(utf8, 0x0409));
    EXPECT_EQ(filetest::readWholeFile(utf8), QByteArray("\xFF\xFE", 2) + utf16le(QStringLiteral("\u00E9t\u00E9")));
    const QString russian = QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442");
    const QString unsignedUtf8 = filetest::scratchFile(QStringLiteral("utf8-unsigned.txt"), russian.toUtf8());
    // Without a signature the bytes are still read as UTF-8, although the locale id is the same
    // one used for the windows-1251 file above.
    ASSERT_TRUE(ConvertATextFileAnsiToUTF16(unsignedUtf8, 0x0419));
    EXPECT_EQ(filetest::readWholeFile(unsignedUtf8), QByteArray("\xFF\xFE", 2) + utf16le(russian));
    const QString empty = filetest::scratchFile(QStringLiteral("empty.txt"), QByteArray());
    ASSERT_TRUE(ConvertATextFileAnsiToUTF16(empty, 0x0409));
    // An empty file gets only the two mark bytes.
    EXPECT_EQ(filetest::readWholeFile(empty), QByteArray("\xFF\xFE", 2));
    EXPECT_FALSE(ConvertATextFileAnsiToUTF16(QDir(qvtest::scratchDir()).filePath("none.txt"), 0x0409));
}

TEST(ContentType, ConvertFailureKeepsTheFile)
{
    // In a folder where no temporary file can be made the original stays.
    // Root ignores folder permissions: as root the convert runs in a child
    // that has become the user nobody, on a folder and file of that user's.
    const bool root = ::geteuid() == 0;
    const passwd *pw = ::getpwnam("nobody");
    // 65534 is used when there is no passwd entry for nobody.
    const uid_t nobody = pw ? pw->pw_uid : 65534;
    const gid_t nogroup = pw ? pw->pw_gid : 65534;
    // Made under the temp path so it can be handed to nobody; QTemporaryDir removes it when it
    // goes out of scope.
    QTemporaryDir theirs(QDir::tempPath() + QStringLiteral("/qvtest-nobody-XXXXXX"));
    const QString dir = (root ? theirs.path() : qvtest::scratchDir()) + QStringLiteral("/readonly");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/ansi.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("caf\xE9");
    }
    if (root) {
        for (const QString &p : {theirs.path(), dir, path})
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), nobody, nogroup), 0);
    }
    // Read and search for the owner but no write, so no new file can be created in the folder.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool refused = false;
    if (root) {
        // The privilege drop happens only in the forked child; the parent stays root and can
        // inspect and clean up afterwards.
        const pid_t child = ::fork();
        if (child == 0) {
            // The groups must be dropped while the process is still root; once setresuid succeeds
            // it may no longer change them. The isWritable check makes a drop that failed to take
            // effect count as a failure.
            const bool ok = ::setgroups(0, nullptr) == 0 && ::setresgid(nogroup, nogroup, nogroup) == 0 &&
                            ::setresuid(nobody, nobody, nobody) == 0 && !QFileInfo(dir).isWritable() &&
                            !ConvertATextFileAnsiToUTF16(path, 0x0409);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A pass requires a normal exit with status 0; a signal or exit status 1 counts as not
        // refused.
        refused = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else {
        ASSERT_FALSE(QFileInfo(dir).isWritable());
        refused = !ConvertATextFileAnsiToUTF16(path, 0x0409);
    }
    EXPECT_TRUE(refused);
    // Checked in both branches: the original bytes are still there.
    EXPECT_EQ(filetest::readWholeFile(path), QByteArray("caf\xE9"));
    // Write permission is restored so the folder can be deleted afterwards.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ContentType, OnlyRegularFilesAreRead)
{
    // A named pipe without a writer would block a reader for ever; a folder
    // has no content. The check gives the empty set and the conversion
    // false at once, and both leave them as they are. The alarm ends this
    // test program should either block.
    const QString fifo = QDir(qvtest::scratchDir()).filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = QDir(qvtest::scratchDir()).filePath(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ::alarm(20);
    // Both quick and whole modes must return at once with the empty set.
    for (const QString &path : {fifo, folder})
        for (const bool whole : {false, true})
            EXPECT_EQ(FileContentsType(path, whole), 0) << path.toStdString();
    for (const QString &path : {fifo, folder})
        EXPECT_FALSE(ConvertATextFileAnsiToUTF16(path, 0x0409)) << path.toStdString();
    ::alarm(0);
    struct stat st {};
    // After the calls the pipe is still a FIFO and the folder still a folder.
    EXPECT_TRUE(::stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
