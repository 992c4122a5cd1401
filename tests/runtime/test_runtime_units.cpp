// Stream encodings, marker notation, file types, tool names and the log.

#include "File_utils.h"
#include "Logging_utilities.h"
#include "My_string_functions.h"
#include "My_types.h"
#include "Myfilestreamu.h"
#include "Wdef.h"
#include "qvtest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace Myfilestreamu;

// The wide form is a 4-byte little-endian count of UTF-16 units followed by the units. The short
// form is one count byte followed by one byte per character. The emoji is a surrogate pair, so the
// wide count is 4, not 3.
TEST(Streams, WideAndShortStringsAreLittleEndianWithTheirCounts)
{
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    ASSERT_TRUE(WriteWideString(b, QStringLiteral("A\u00e9\U0001F600")));
    ASSERT_TRUE(WriteShortString(b, QStringLiteral("caf\u00e9")));
    ASSERT_TRUE(WriteShortString(b, QString(300, u'x')));
    // The header holds 4, then the units A, é and the two surrogate halves at 2 bytes each, for 4
    // + 8 = 12 bytes.
    EXPECT_EQ(b.data().left(12), QByteArray("\x04\0\0\0A\0\xe9\0\x3d\xd8\x00\xde", 12));
    // The short string starts at offset 12 and takes 1 + 4 bytes, with é stored as the single byte
    // 0xE9.
    EXPECT_EQ(b.data().mid(12, 5), QByteArray("\x04" "caf\xe9"));
    // At offset 12 + 5 = 17, the 300-character string gets the count 255, since one byte holds no
    // more.
    EXPECT_EQ(quint8(b.data().at(17)), 255);

    b.seek(0);
    QString wide, shortText, longText;
    ASSERT_TRUE(ReadWideString(b, wide));
    ASSERT_TRUE(ReadShortString(b, shortText));
    ASSERT_TRUE(ReadShortString(b, longText));
    EXPECT_EQ(wide, QStringLiteral("A\u00e9\U0001F600"));
    EXPECT_EQ(shortText, QStringLiteral("caf\u00e9"));
    // Only the 255 characters that were counted come back, so a longer text is cut rather than
    // refused.
    EXPECT_EQ(longText, QString(255, u'x'));
}

TEST(Streams, DamagedCountsAreRefused)
{
    // In every case the read must fail, and the string that held "old" must be emptied, so a
    // caller never keeps stale text.
    const QByteArray cases[] = {
        QByteArray("\x05\0\0\0A\0", 6),          // count beyond the data
        QByteArray("\xff\xff\xff\xff", 4),       // negative count
        QByteArray("\xff\xff\xff\x7f", 4),       // huge count
        QByteArray("\x01\0", 2),                 // truncated count
    };
    for (const QByteArray &bytes : cases) {
        // QBuffer needs a non-const array to point at, and the loop's element is const.
        QByteArray copy = bytes;
        QBuffer b(&copy);
        b.open(QIODevice::ReadOnly);
        QString s = QStringLiteral("old");
        EXPECT_FALSE(ReadWideString(b, s)) << bytes.toHex().constData();
        EXPECT_TRUE(s.isEmpty());
    }
    // The count promises 5 bytes, but only 2 follow.
    QByteArray shortBytes("\x05" "ab", 3);
    QBuffer b(&shortBytes);
    b.open(QIODevice::ReadOnly);
    QString s;
    EXPECT_FALSE(ReadShortString(b, s));
}

TEST(Streams, IntegersAreLittleEndianAndTruncationFails)
{
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    ASSERT_TRUE(WriteInt32(b, -2));
    ASSERT_TRUE(WriteInt64(b, 0x0102030405060708LL));
    ASSERT_TRUE(WriteInt64(b, -1));
    // -2 in 32 bits is FE FF FF FF. The 64-bit value comes back in reverse byte order, and -1 is
    // eight FF bytes, for 4 + 8 + 8 = 20 bytes.
    EXPECT_EQ(b.data(), QByteArray("\xfe\xff\xff\xff\x08\x07\x06\x05\x04\x03\x02\x01"
                                   "\xff\xff\xff\xff\xff\xff\xff\xff", 20));
    b.seek(0);
    qint32 small = 0;
    qint64 big = 0, minusOne = 0, past = 0;
    ASSERT_TRUE(ReadInt32(b, small));
    ASSERT_TRUE(ReadInt64(b, big));
    ASSERT_TRUE(ReadInt64(b, minusOne));
    EXPECT_EQ(small, -2);
    EXPECT_EQ(big, 0x0102030405060708LL);
    EXPECT_EQ(minusOne, -1);
    EXPECT_FALSE(ReadInt64(b, past));
    // From offset 13 only 20 - 13 = 7 bytes remain, one short of an Int64, so the read fails.
    b.seek(13);
    EXPECT_FALSE(ReadInt64(b, past));  // seven bytes left
}

TEST(FileTypes, ResultsFilesGoToTheirListsAndTools)
{
    struct Case {
        const char *extension;
        int listType;
        int tool;
    };
    // Matching ignores case (.KWS, .Cnc), but the leading dot is required: "lst" without it, an
    // empty extension and an unknown one all give -1 and tt_none.
    const Case cases[] = {
        {".lst", 0, My_types_mini::tt_tallyset},  {".KWS", 1, My_types_mini::tt_prominor},
        {".Cnc", 10, My_types_mini::tt_siftline}, {".txt", -1, My_types_mini::tt_none},
        {"", -1, My_types_mini::tt_none},         {"lst", -1, My_types_mini::tt_none},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Wdef::ListTypeFromFileExt(QString::fromLatin1(c.extension)), c.listType) << c.extension;
        EXPECT_EQ(Wdef::ToolTypeFromFileExt(QString::fromLatin1(c.extension)), c.tool) << c.extension;
    }
}

TEST(Crash, PointerCrashEndsTheProgramWithAnInvalidAccess)
{
    // The threadsafe style re-runs the test binary for the child, so the crash happens in a fresh
    // process rather than a fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No core file from the child.
    const auto crash = [] {
        // A soft and a hard limit of zero keep the child from writing a core file. Only the child
        // sets it, since the lambda runs inside EXPECT_EXIT.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        Wdef::CauseAPointerCrash();
    };
    EXPECT_EXIT(crash(), testing::KilledBySignal(SIGSEGV), "");
}

TEST(Markers, ReadableNotationRoundTrips)
{
    struct Case {
        QString readable, encoded, back;
    };
    // Per these cases, <CR>, <LF> and <Tab> encode to 0x1B, 0x1C and 0x1D, and <Enter> encodes to
    // the pair 0x1B 0x1C. Tags are read in any case and written back in upper case. A CR LF pair
    // reads back as <Enter>. Raw CR, LF and tab are encoded too. An unknown tag like <p> and an
    // unfinished "<Ent" pass through unchanged.
    const Case cases[] = {
        {"<Enter><Tab>", QString::fromUtf16(u"\x1B\x1C\x1D"), "<Enter><Tab>"},
        {"<p>", "<p>", "<p>"},
        {"a<cr>b<LF>", QString::fromUtf16(u"a\x1B" u"b\x1C"), "a<CR>b<LF>"},
        {"x\r\ny\t", QString::fromUtf16(u"x\x1B\x1Cy\x1D"), "x<Enter>y<Tab>"},
        {"<Ent", "<Ent", "<Ent"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Wdef::EncodedCRLFTAB(c.readable), c.encoded) << qPrintable(c.readable);
        EXPECT_EQ(Wdef::EncodedCRLFTABToReadableStr(c.encoded), c.back) << qPrintable(c.readable);
    }
}

// The one line splitter of the settings and lemma files: CR LF, CR and LF
// each end a line; what follows the last break is a line too.
TEST(Lines, SplitAtEachKindOfBreak)
{
    // Empty text still gives one empty line, and a trailing break adds an empty last line.
    // "\n\r\r\n" is LF, CR and then one CR LF pair: three breaks, so four empty lines.
    const struct {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a", ""}},
        {"\n\r\r\n", {"", "", "", ""}},
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        QStringList got;
        for (QStringView line : My_string_functions::SplitLines(text))
            got << line.toString();
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

// The tags-to-ignore field holds 11 units: a longer pattern is refused and
// the one before it stays whole.
TEST(FixedFields, IgnoreTagPatternIsRefusedWhenItDoesNotFit)
{
    struct Case {
        const char *text;
        bool stored;
        const char *after;
    };
    // " <0123456789 " is stored once trimmed, since 11 characters fit. "<0123456789>" has 12, so
    // it is refused and the earlier "<*>" survives. The empty text is stored and reads back empty.
    const Case cases[] = {
        {" <#> ", true, "<#>"},
        {"<0123456789", true, "<0123456789"},
        {" <0123456789 ", true, "<0123456789"},
        {"<0123456789>", false, "<*>"},
        {"", true, ""},
    };
    for (const Case &c : cases) {
        Wdef::text_settings_rec32 settings{};
        // Each case starts from "<*>" so that a refusal can be told from an empty field.
        ASSERT_TRUE(Wdef::StringToIgnoreTag_Type(QStringLiteral("<*>"), settings));
        EXPECT_EQ(Wdef::StringToIgnoreTag_Type(QString::fromLatin1(c.text), settings), c.stored) << c.text;
        EXPECT_EQ(Wdef::IgnoreTag_TypeToString(settings), QString::fromLatin1(c.after)) << c.text;
    }
}

TEST(Tools, EveryIndexHasNamesAndProgramsLiveInTheProgramFolder)
{
    QSet<QString> files;
    // For each tool index, the short file name is lower case, used by no other tool, and maps back
    // to the same index. tt_none alone has no file.
    for (quint8 t = 0; t < My_types_mini::ToolCount; ++t) {
        EXPECT_FALSE(My_types::Tool_Name(t).isEmpty()) << int(t);
        const QString file = My_types::GetShortToolFilename(t);
        if (t == My_types_mini::tt_none) {
            EXPECT_TRUE(file.isEmpty());
            continue;
        }
        EXPECT_EQ(file, file.toLower());
        EXPECT_FALSE(files.contains(file));
        files.insert(file);
        EXPECT_EQ(My_types::ToolFromProgramName(file), t);
    }
    EXPECT_EQ(My_types::GetShortToolFilename(3), QStringLiteral("quorvane"));
    EXPECT_EQ(My_types::GetShortToolFilename(13), QStringLiteral("glyphtally"));
    EXPECT_TRUE(My_types::Tool_Name(22).isEmpty());
    // The variable overrides the program folder. Once it is removed, names resolve beside the
    // running executable.
    qputenv("QUORVANE_PROGRAM_DIR", "/opt/qv/bin");
    EXPECT_EQ(My_types::GetFullToolFilename(0), QStringLiteral("/opt/qv/bin/tallyset"));
    qunsetenv("QUORVANE_PROGRAM_DIR");
    EXPECT_EQ(My_types::GetFullToolFilename(0),
              QCoreApplication::applicationDirPath() + QStringLiteral("/tallyset"));
}

TEST(Log, LinesAreAppendedAndClearingEmptiesTheFile)
{
    const QString log = qvtest::scratchDir() + QStringLiteral("/QVlog.txt");
    Logging_utilities::SetLogFilename(log);
    Logging_utilities::AddToLogFile(QStringLiteral("first"), false);
    // With the flag set, the line gets some prefix ending in a blank, so it ends with the text but
    // no longer equals it. The first line is written exactly as given.
    Logging_utilities::AddToLogFile(QStringLiteral("Closing Quorvane Tools"), true);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    f.close();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("first"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" Closing Quorvane Tools")));
    EXPECT_NE(lines[1], QStringLiteral("Closing Quorvane Tools"));
    EXPECT_TRUE(Logging_utilities::ClearLogFile());
    EXPECT_EQ(QFileInfo(log).size(), 0);
    // Clearing the name keeps later tests from writing to this scratch log.
    Logging_utilities::SetLogFilename(QString());
}

TEST(BoundedRead, AFileIsReadWholeUpToItsLimitAndRefusedPastIt)
{
    QTemporaryDir dir(qvtest::scratchDir() + QStringLiteral("/bounded-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const qint64 limit = 4096;
    // A file of exactly the limit is read whole, and one byte more is refused with nothing
    // returned.
    for (const qint64 size : {qint64(0), qint64(1), qint64(1000), limit, limit + 1}) {
        SCOPED_TRACE(size);
        const QString name = dir.filePath(QStringLiteral("f%1").arg(size));
        QByteArray content(size, 'x');
        for (qint64 i = 0; i < size; ++i)
            content[i] = char(i * 7);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == size);
        f.close();
        QByteArray bytes;
        QString why;
        const auto outcome = File_utils::ReadFileBytes(name, limit, bytes, &why);
        if (size <= limit) {
            EXPECT_EQ(outcome, File_utils::TReadOutcome::Read);
            EXPECT_EQ(bytes, content);
        } else {
            EXPECT_EQ(outcome, File_utils::TReadOutcome::Refused);
            EXPECT_TRUE(bytes.isEmpty());
            EXPECT_TRUE(why.contains(QStringLiteral("larger than"))) << why.toStdString();
        }
    }
}

TEST(BoundedRead, WhatIsNoFileIsNamedAndNothingAtAllIsMissing)
{
    QTemporaryDir dir(qvtest::scratchDir() + QStringLiteral("/bounded-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString gone = dir.filePath(QStringLiteral("gone"));
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    const QString device = dir.filePath(QStringLiteral("device"));
    // QFile::link(target, link) creates "dangling", pointing at a "gone" that does not exist.
    ASSERT_TRUE(QFile::link(gone, dangling));
    // A link to /dev/zero leads to a device that never ends, and it must be refused as not an
    // ordinary file rather than read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const struct {
        QString name;
        File_utils::TReadOutcome outcome;
        const char *why;
    } cases[] = {
        {gone, File_utils::TReadOutcome::Missing, ""},
        {dangling, File_utils::TReadOutcome::Refused, "a link to nothing"},
        {device, File_utils::TReadOutcome::Refused, "not an ordinary file"},
        {dir.path(), File_utils::TReadOutcome::Refused, "a folder"},
    };
    for (const auto &c : cases) {
        QByteArray bytes;
        QString why;
        EXPECT_EQ(File_utils::ReadFileBytes(c.name, 4096, bytes, &why), c.outcome) << c.name.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
}
