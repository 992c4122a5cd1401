// Long-int lists, comparisons, number texts, the day count and zip members.

#include "Day_count.h"
#include "Mykpsmall.h"
#include "Myfilestreamu.h"
#include "Useful_classes.h"
#include "Wingenok.h"
#include "qvresourcestrings.h"
#include "qvruntimedir.h"
#include "qvtest.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

using namespace Useful_classes;

// Adding 9 before each bad read shows that a failed read empties the list rather than keeping old
// or partly read entries.
TEST(LongintList, StreamsAsCountThenValuesAndRefusesShortData)
{
    TQVLongintList list;
    for (qint32 v : {5, -1, 70000})
        list.Add(v);
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    ASSERT_TRUE(list.SaveToStream(b));
    // The expected sixteen bytes hold the count, then the three values in the order they were
    // added.
    EXPECT_EQ(b.data(), QByteArray("\x03\0\0\0\x05\0\0\0\xff\xff\xff\xff\x70\x11\x01\0", 16));

    b.seek(0);
    TQVLongintList back;
    ASSERT_TRUE(back.ReadFromStream(b));
    // Reading back restores the insertion order, so the unsorted values must match the saved list
    // exactly.
    EXPECT_EQ(back.Values(), list.Values());
    // SortLongints orders the values ascending, so -1 moves ahead of 5.
    SortLongints(back);
    EXPECT_EQ(back.Values(), (QList<qint32>{-1, 5, 70000}));

    for (const QByteArray &bad : {QByteArray("\x02\0\0\0\x01\0\0\0", 8), QByteArray("\xff\xff\xff\x7f", 4),
                                  QByteArray("\xfe\xff\xff\xff", 4), QByteArray("\x01\0", 2)}) {
        QByteArray copy = bad;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        // Each malformed input follows an Add, so the Count check below proves the failure cleared
        // that entry as well.
        back.Add(9);
        EXPECT_FALSE(back.ReadFromStream(in)) << bad.toHex().constData();
        EXPECT_EQ(back.Count(), 0);
    }
}

TEST(LongintList, AnEmptyListStreamsAsItsCountAlone)
{
    // An entry without jumps, as in every chosen-texts file: no values are
    // copied (a sanitized build once stopped on the empty copy).
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    ASSERT_TRUE(TQVLongintList().SaveToStream(b));
    // An empty list is four zero bytes: the count and nothing after it.
    EXPECT_EQ(b.data(), QByteArray(4, '\0'));
    b.seek(0);
    TQVLongintList back;
    // The extra entry must be gone after the read, so reading replaces the contents instead of
    // appending to them.
    back.Add(9);
    ASSERT_TRUE(back.ReadFromStream(b));
    EXPECT_EQ(back.Count(), 0);
}

TEST(Comparisons, GiveMinusOneZeroOne)
{
    // The extremes of qint64 must still give -1, even though their difference does not fit in a
    // qint64.
    EXPECT_EQ(CompareInt64s(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()), -1);
    EXPECT_EQ(CompareInt64s(5'000'000'000, 5'000'000'000), 0);
    EXPECT_EQ(CompareInt64s(3, -3), 1);
    EXPECT_EQ(CompareWidestrings(QStringLiteral("abc"), QStringLiteral("abd")), -1);
    EXPECT_EQ(CompareWidestrings(QStringLiteral("x"), QStringLiteral("x")), 0);
    EXPECT_EQ(CompareWidestrings(QStringLiteral("b"), QStringLiteral("a")), 1);
}

TEST(NumberText, ThousandsSeparators)
{
    // A default TFormatSettings groups digits with a comma, as every expected text in the table
    // shows.
    const Wingenok::TFormatSettings comma;
    Wingenok::TFormatSettings dot;
    dot.ThousandSeparator = u'.';
    const struct { qint64 value; const char *withComma; } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1234567, "-1,234,567"},
        {2'147'483'648, "2,147,483,648"},
        {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Wingenok::IntToDecStr(c.value, comma), QString::fromLatin1(c.withComma)) << c.value;
    // Only the separator differs here: the grouping by three digits stays the same.
    EXPECT_EQ(Wingenok::IntToDecStr(1234567, dot), QStringLiteral("1.234.567"));
}

// A text that changes with a count takes the entry for one at 1 alone; the
// entry for more gets the count as the interface writes numbers, and its
// further placeholders stay for the caller.
TEST(NumberText, CountTextTakesTheEntryForOneOrForMore)
{
    namespace RS = qvresourcestrings;
    // Myformatsettings returns shared settings that CountText reads, so they are saved here and
    // put back at the end for the tests that follow.
    const Wingenok::TFormatSettings before = Wingenok::Myformatsettings();
    // The comma is set explicitly so that 1234 must come out as "1,234" whatever the settings were
    // before.
    Wingenok::Myformatsettings().ThousandSeparator = u',';
    const struct { qint64 count; const char *loaded, *saved; } cases[] = {
        {1, "1 file loaded.", "1 file saved in\rlist.txt"},
        {0, "0 files loaded.", "0 files saved in\rlist.txt"},
        {2, "2 files loaded.", "2 files saved in\rlist.txt"},
        {1234, "1,234 files loaded.", "1,234 files saved in\rlist.txt"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Wingenok::CountText(RS::_QV1FileLoaded, RS::_QVNFilesLoaded, c.count), QString::fromLatin1(c.loaded));
        // The saved texts keep one placeholder for the caller, filled here with the list name, and
        // use \r between their lines.
        EXPECT_EQ(Wingenok::CountText(RS::_QV1FileSavedIn, RS::_QVNFilesSavedIn, c.count).arg(QStringLiteral("list.txt")),
                  QString::fromLatin1(c.saved));
    }
    Wingenok::Myformatsettings() = before;
}

// Too little room is asked about through the owner's event, never in a box
// of its own; enough room asks nothing; nobody to ask means stop.
TEST(DiskSpace, LittleRoomIsAskedOfTheOwner)
{
    int boxes = 0;
    // Every message box goes through this hook, so counting its calls shows that no box of its own
    // is ever opened.
    Mykpsmall::MsgDlgHook = [&](const QString &, const QString &, unsigned) {
        ++boxes;
        return int(Mykpsmall::mrYes);
    };
    const QString folder = qvtest::scratchDir();
    // No disk has this many free bytes, so the space check must always find too little room.
    const qint64 tooMuch = std::numeric_limits<qint64>::max();
    QStringList asked;
    int answer = Mykpsmall::mrNo;
    // Each question is recorded as caption, flags in hex and the first three \r-separated lines of
    // the text, so that one string can be matched.
    const Mykpsmall::TMessageEvent owner = [&](const QString &text, const QString &caption,
                                               unsigned flags) {
        asked << caption + u'|' + QString::number(flags, 16) + u'|' + text.section(u'\r', 0, 2);
        return answer;
    };
    // A single byte always fits, so nothing is asked and the call goes on.
    EXPECT_TRUE(Wingenok::ProceedIfLittleDiskSpace(folder, 1, owner));
    EXPECT_TRUE(asked.isEmpty());
    // The owner answers No, so the call refuses to go on.
    EXPECT_FALSE(Wingenok::ProceedIfLittleDiskSpace(folder, tooMuch, owner));
    answer = Mykpsmall::mrYes;
    EXPECT_TRUE(Wingenok::ProceedIfLittleDiskSpace(folder, tooMuch, owner));
    // Only the two tooMuch calls asked; the one-byte call added nothing.
    EXPECT_EQ(asked.size(), 2);
    // The room left is said as people read it ("69.4 GB"), not in bytes.
    EXPECT_TRUE(asked.value(0).contains(QRegularExpression(
        QStringLiteral("^Quorvane Tools\\|34\\|There is little space left on the disk holding\r") +
        QRegularExpression::escape(folder) + QStringLiteral("\r\\(\\d+\\.\\d [KMGT]B free\\)\\.$"))))
        << asked.value(0).toStdString();
    // With no owner to ask, little room means stop, and the hook count below shows that no box
    // appeared instead.
    EXPECT_FALSE(Wingenok::ProceedIfLittleDiskSpace(folder, tooMuch, nullptr));
    EXPECT_EQ(boxes, 0);
    // The hook captures the local boxes by reference, so it must be cleared before that local goes
    // out of scope.
    Mykpsmall::MsgDlgHook = nullptr;
}

TEST(DayCount, RoundTripsAndMatchesKnownDays)
{
    using namespace Day_count;
    // Day zero is midnight on 30 December 1899.
    EXPECT_DOUBLE_EQ(DateTimeToDayCount(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // Two whole days after day zero plus half a day at noon gives 2.5.
    EXPECT_DOUBLE_EQ(DateTimeToDayCount(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_DOUBLE_EQ(DateTimeToDayCount(QDateTime(QDate(2007, 12, 1), QTime(6, 0))), 39417.25);
    // Before day zero the whole days go back and the fraction still runs forward.
    EXPECT_EQ(DayCountToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(DayCountToDateTime(39417.25), QDateTime(QDate(2007, 12, 1), QTime(6, 0)));
    // An infinite day count has no date, so an invalid QDateTime comes back.
    EXPECT_FALSE(DayCountToDateTime(std::numeric_limits<double>::infinity()).isValid());

    const QString file = qvtest::scratchDir() + QStringLiteral("/dated.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QDateTime stamp(QDate(2020, 2, 29), QTime(13, 30));
    // setFileTime needs an open file, so the file is opened again after the write.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    f.close();
    // The tolerance of 1e-6 days is about a tenth of a second, which leaves room for the file
    // system's time precision.
    EXPECT_NEAR(FileAgeAsDayCount(file), DateTimeToDayCount(stamp), 1e-6);
    // FileTimeToDayCount takes milliseconds since the Unix epoch, as QDateTime gives them.
    EXPECT_NEAR(FileTimeToDayCount(stamp.toMSecsSinceEpoch()), DateTimeToDayCount(stamp), 1e-6);
    // A file that does not exist has age 0.0 rather than an error.
    EXPECT_EQ(FileAgeAsDayCount(file + u'x'), 0.0);
}

TEST(ZipMembers, ReadWithCapAndUnpackUnderGeneratedNames)
{
    const QString zip = qvtest::scratchDir() + QStringLiteral("/members.zip");
    // Members are numbered from 1 in the order written, so member 2 is the one whose path climbs
    // out with "../".
    ASSERT_TRUE(qvtest::writeZip(zip, {{QStringLiteral("a/first.txt"), "hello"},
                                       {QStringLiteral("../escape.sh"), "#!/bin/sh\necho hi\n"},
                                       {QStringLiteral("big.txt"), QByteArray(5000, 'b')}}));
    QByteArray data;
    QString error;
    ASSERT_TRUE(Myfilestreamu::ZipMemberToStream(zip, 1, data));
    EXPECT_EQ(data, "hello");
    // The cap is one byte below the 5000-byte member, so the read is refused, data is emptied and
    // the error says why.
    EXPECT_FALSE(Myfilestreamu::ZipMemberToStream(zip, 3, data, 4999, &error));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    // Only 1 to 3 name members, so zero, one past the end and a negative index all fail.
    for (qint32 missing : {0, 4, -1})
        EXPECT_FALSE(Myfilestreamu::ZipMemberToStream(zip, missing, data)) << missing;
    EXPECT_FALSE(Myfilestreamu::ZipMemberToStream(zip + u'x', 1, data));

    QString temp;
    ASSERT_TRUE(Myfilestreamu::OpenedAZipFileToTempDir(zip, 2, temp, Myfilestreamu::kZipMemberCap, &error))
        << error.toStdString();
    const QFileInfo info(temp);
    // Despite the "../" in the member's path, the unpacked file lands directly in the swap folder.
    EXPECT_EQ(info.absolutePath(), QFileInfo(qvplatform::SwapDir()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".sh")));
    // The file name is generated and keeps only the extension, never the member's own name.
    EXPECT_FALSE(info.fileName().contains(QStringLiteral("escape")));
    EXPECT_FALSE(info.isExecutable());
    // The unpacked copy is readable by neither group nor others.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QFile f(temp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "#!/bin/sh\necho hi\n");
}
