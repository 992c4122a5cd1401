// Column-heading sets: standard sets, the customised headings file (round
// trip, short, truncated and foreign files refused, the current set kept),
// and the extra columns of collocate and relationship lists.

#include "Base_headingsu.h"
#include "File_utils.h"
#include "headingsU.h"
#include "qvtest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

using headingsU::TGridHeaderList;

// Fixture that gives each test an empty headings folder and records messages instead of showing
// them. customised_folder, collocate_left, collocate_right and DefaultMessageEvent are globals
// shared by every test, so SetUp sets all of them again each time.
class Headings : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = QDir(qvtest::scratchDir()).filePath(QStringLiteral("headings"));
        // Leftovers from an earlier run are removed so that no test reads a customised file saved
        // by another one.
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
        headingsU::customised_folder = folder_;
        // The collocate spans are zeroed so that the column count of list type 5 is the same
        // whatever order the tests run in; only CollocatePositionsAndRelationshipColumns sets
        // them.
        headingsU::collocate_left = headingsU::collocate_right = 0;
        messages_.clear();
        // The handler keeps only the message text and returns 1 to its caller, so tests can count
        // the messages and check what they say.
        headingsU::DefaultMessageEvent = [this](const QString &text, const QString &, unsigned) {
            messages_ << text;
            return 1;
        };
    }
    // The global handler is cleared so that it never calls into a fixture that has already been
    // destroyed.
    void TearDown() override { headingsU::DefaultMessageEvent = nullptr; }

    // Gives an empty array when the file cannot be opened, so a missing file and an empty file
    // look the same to callers.
    QByteArray fileBytes(int type)
    {
        QFile f(headingsU::CustomisedFileName(type));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the customised file of a list type with raw bytes; the tests use it to plant
    // damaged files.
    void writeFile(int type, const QByteArray &bytes)
    {
        QFile f(headingsU::CustomisedFileName(type));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QString folder_;
    QStringList messages_;
};

TEST_F(Headings, StandardSetsHaveTheirCountsAndSharedTables)
{
    // standard: the count a customised file must reach (the table's
    // captions; list types without a table have their own).
    const struct {
        // standard is what StandardHeadingCount gives; count is what LoadStandardSet loads. The
        // two differ for types 29 and 16, which load no headings but still have a standard count
        // of 2 and 1.
        int type, count, standard;
        QString first, second;
    } cases[] = {{0, 8, 8, "N", "Word"},   {7, 8, 8, "N", "Word"}, {10, 15, 15, "N", "Concordance"},
                 {19, 78, 78, "N", "1"},   {29, 0, 2, "", ""},     {16, 0, 1, "", ""},
                 {28, 15, 15, "N", "File"}, {-1, 0, 0, "", ""}};
    // Type -1 only checks that its standard count is 0; no load is tried.
    for (const auto &c : cases) {
        EXPECT_EQ(Base_headingsu::StandardHeadingCount(c.type), c.standard) << c.type;
        if (c.type < 0)
            continue;
        TGridHeaderList list;
        EXPECT_TRUE(list.LoadStandardSet(c.type));
        EXPECT_EQ(list.Count(), c.count) << c.type;
        EXPECT_EQ(list.HeadingCaption(0), c.first) << c.type;
        EXPECT_EQ(headingsU::GetHeadingText(&list, 1), c.second) << c.type;
        // The folder is fresh, so every load here comes from the standard table and none from a
        // customised file.
        EXPECT_FALSE(headingsU::customised_loaded);
    }
    TGridHeaderList list;
    list.LoadStandardSet(0);
    // The heading's text_number maps back to the same caption text, "Word".
    EXPECT_EQ(Base_heading_consts::WideHStringFromN(list.GetHeading(1).text_number),
              QStringLiteral("Word"));
    // An index past the end gives an empty caption and a default heading rather than an error.
    EXPECT_TRUE(list.HeadingCaption(99).isEmpty());
    EXPECT_EQ(list.GetHeading(99).caption, QString());
}

TEST_F(Headings, CustomisedSetRoundTripsAndReplacesTheStandardSet)
{
    TGridHeaderList list;
    list.LoadStandardSet(0);
    // The fields changed are of several kinds (a non-ASCII caption, a hint, a width, a flag, a
    // double and one float statistic), so the round trip checks each kind.
    Wdef::grid_head_type32 h = list.GetHeading(1);
    h.caption = QStringLiteral("Wörter ✓");
    h.hint = QStringLiteral("a hint");
    h.width_px = 123;
    h.visible = false;
    h.threshold = 2.5;
    h.statistics[16] = 7.25f;
    list.SetHeading(1, h);
    ASSERT_TRUE(list.SaveAsCustomised(0));

    const QByteArray bytes = fileBytes(0);
    ASSERT_GE(bytes.size(), 13);
    // Read as little-endian qint32, byte 5 holds the version negated (-4 for version 4) and byte 9
    // holds the heading count, 8.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 5), -4);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 9), 8);

    TGridHeaderList back;
    // A plain standard load now finds the customised file and uses it in place of the table.
    ASSERT_TRUE(back.LoadStandardSet(0));
    EXPECT_TRUE(headingsU::customised_loaded);
    ASSERT_EQ(back.Count(), 8);
    const Wdef::grid_head_type32 r = back.GetHeading(1);
    EXPECT_EQ(r.caption, h.caption);
    EXPECT_EQ(r.hint, h.hint);
    EXPECT_EQ(r.width_px, 123);
    EXPECT_FALSE(r.visible);
    EXPECT_DOUBLE_EQ(r.threshold, 2.5);
    EXPECT_FLOAT_EQ(r.statistics[16], 7.25f);
    EXPECT_EQ(r.stored_version, 4);
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(Headings, BadFilesAreRefusedAndTheCurrentSetStays)
{
    TGridHeaderList good;
    good.LoadStandardSet(1);
    ASSERT_TRUE(good.SaveAsCustomised(1));
    const QByteArray whole = fileBytes(1);

    // huge claims a million headings but holds the bytes of only eight.
    QByteArray huge = whole;
    qToLittleEndian<qint32>(1000000, huge.data() + 9);
    QByteArray newer = whole;
    // A version field of -9 means version 9, newer than the 4 that is written.
    qToLittleEndian<qint32>(-9, newer.data() + 5);
    // Versions 3 and below stored an older block layout: refused, not
    // misread as today's.
    QByteArray older = whole;
    qToLittleEndian<qint32>(-3, older.data() + 5);
    QByteArray versionZero = whole.left(5) + whole.mid(9);  // the count alone, no version field
    const struct {
        const char *what;
        QByteArray bytes;
        int readAs;
    } cases[] = {{"truncated", whole.left(whole.size() - 3), 1},
                 {"header only", whole.left(7), 1},
                 {"count beyond the bytes", huge, 1},
                 {"newer version", newer, 1},
                 {"older version", older, 1},
                 {"version 0", versionZero, 1},
                 {"another list type", whole, 3}};
    for (const auto &c : cases) {
        // The file is written under the readAs type's name. The list being read into already holds
        // type 0's standard set plus one blank heading, so a refused read must leave exactly those
        // entries.
        writeFile(c.readAs, c.bytes);
        TGridHeaderList list;
        list.LoadStandardSet(0);
        list.SetListType(c.readAs);
        // The extra heading makes the count match no standard count, so a read that replaced the
        // set would show up in the count.
        list.AddOne(Wdef::grid_head_type32{});
        const int before = list.Count();
        messages_.clear();
        EXPECT_FALSE(list.ReadCustomised(c.readAs)) << c.what;
        EXPECT_EQ(list.Count(), before) << c.what;
        ASSERT_EQ(messages_.size(), 1) << c.what;
        // The one message names the refused file, so the user knows which file to fix.
        EXPECT_TRUE(messages_[0].contains(headingsU::CustomisedFileName(c.readAs))) << c.what;

        // The standard set then serves.
        TGridHeaderList fallback;
        fallback.LoadStandardSet(c.readAs);
        EXPECT_FALSE(headingsU::customised_loaded) << c.what;
        EXPECT_EQ(fallback.Count(), Base_headingsu::StandardHeadingCount(c.readAs)) << c.what;
    }
    // List type 12 makes ReadCustomised throw EHeadingsError instead of returning false.
    EXPECT_THROW(TGridHeaderList().ReadCustomised(12), headingsU::EHeadingsError);
}

TEST_F(Headings, AVersionFieldBeyondEveryVersionIsRefused)
{
    // The version is stored negated: 0x80000000 stands for version
    // 2147483648, which no 32-bit negation gives.
    const QByteArray header = QByteArray::fromHex("00000000" "01" "00000080");
    // cutShort stops two bytes into the count field, so the stream ends too early. noHeadings has
    // a whole count of zero, which leaves the version as the only thing that can be refused.
    const QByteArray cutShort = header + QByteArray::fromHex("0000");
    const QByteArray noHeadings = header + QByteArray::fromHex("00000000");
    const struct {
        QByteArray bytes;
        QString reason;
    } cases[] = {{cutShort, QStringLiteral("too short")},
                 {noHeadings, QStringLiteral("version 2147483648 is not")}};
    for (const auto &c : cases) {
        QByteArray copy = c.bytes;
        // ReadFromStream takes any QIODevice, so a QBuffer over a copy feeds it the bytes without
        // any file.
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        TGridHeaderList list;
        EXPECT_FALSE(list.ReadFromStream(in)) << c.bytes.toHex().constData();
        EXPECT_TRUE(list.LastError().contains(c.reason)) << list.LastError().toStdString();
    }
}

TEST_F(Headings, CustomisedFileThatCannotBeOpenedIsToldAndTheStandardSetServes)
{
    const QString name = headingsU::CustomisedFileName(0);
    const struct {
        const char *what;
        std::function<bool()> plant;
    } cases[] = {
        {"a folder", [&] { return QDir().mkpath(name); }},
        {"larger than a settings file may be", [&] {
             QFile f(name);
             return f.open(QIODevice::WriteOnly) && f.resize(File_utils::SettingsFileMaxBytes + 1);
         }},
        {"a link to nothing", [&] { return QFile::link(name + QStringLiteral(".gone"), name); }},
    };
    // Each case puts something unreadable at the customised name. The load must not throw, must
    // give the standard count and must report exactly once, naming the file.
    for (const auto &c : cases) {
        ASSERT_TRUE(c.plant()) << c.what;
        messages_.clear();
        TGridHeaderList list;
        EXPECT_NO_THROW(list.LoadStandardSet(0)) << c.what;
        EXPECT_FALSE(headingsU::customised_loaded) << c.what;
        EXPECT_EQ(list.Count(), Base_headingsu::StandardHeadingCount(0)) << c.what;
        ASSERT_EQ(messages_.size(), 1) << c.what;
        EXPECT_TRUE(messages_[0].contains(name)) << c.what << ": " << messages_[0].toStdString();
        // Both removals run because the planted thing may be a folder, a file or a dangling link.
        QDir(name).removeRecursively();
        QFile::remove(name);
    }
}

TEST_F(Headings, FewerHeadingsThanStandardGiveTheStandardSet)
{
    TGridHeaderList seven;
    seven.LoadStandardSet(0);
    // Deleting heading 7 leaves 7 of type 0's 8 headings. The saved file is then short of the
    // standard count, so loading ignores it and heading 1's changed caption does not come back.
    seven.Delete(7);
    seven.SetHeading(1, [&] {
        auto h = seven.GetHeading(1);
        h.caption = QStringLiteral("changed");
        return h;
    }());
    ASSERT_TRUE(seven.SaveAsCustomised(0));
    TGridHeaderList list;
    ASSERT_TRUE(list.LoadStandardSet(0));
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(list.HeadingCaption(1), QStringLiteral("Word"));
}

TEST_F(Headings, SaveIntoAMissingFolderFailsAndLeavesNothing)
{
    // A folder two levels deep that does not exist, so the save has nowhere to write.
    headingsU::customised_folder = folder_ + QStringLiteral("/not/there");
    TGridHeaderList list;
    list.LoadStandardSet(0);
    EXPECT_THROW(list.SaveAsCustomised(0), headingsU::EHeadingsError);
    EXPECT_FALSE(QFileInfo::exists(headingsU::CustomisedFileName(0)));
    EXPECT_FALSE(QFileInfo::exists(headingsU::customised_folder)) << "the folder is not made either";
}

TEST_F(Headings, CollocatePositionsAndRelationshipColumns)
{
    // With these spans, list type 5 gets the nine position columns listed below after its 8
    // standard ones.
    headingsU::collocate_left = 45;
    headingsU::collocate_right = 53;
    auto list = headingsU::CreateStandardHeaderList(5);
    const QStringList expected = {"L5", "L4", "L3", "L2", "L1", "Centre", "R1", "R2", "R3"};
    ASSERT_EQ(list->Count(), 8 + expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list->HeadingCaption(8 + i), expected[i]);
        // Each extra column's owner_column equals its own index.
        EXPECT_EQ(list->GetHeading(8 + i).owner_column, 8 + i);
    }

    TGridHeaderList relations;
    relations.LoadStandardSet(18);
    Wdef::grid_head_type32 h = relations.GetHeading(3);
    // Once heading 3 is renamed to _QVRelation, CheckMIHeadings leaves 6 headings, with heading 2
    // captioned _QVWith and heading 3's threshold set to -999.999.
    h.caption = headingsU::_QVRelation;
    relations.SetHeading(3, h);
    relations.CheckMIHeadings();
    ASSERT_EQ(relations.Count(), 6);
    EXPECT_EQ(relations.HeadingCaption(2), headingsU::_QVWith);
    EXPECT_FLOAT_EQ(float(relations.GetHeading(3).threshold), -999.999f);
    // A second check leaves the count at 6, so running it again adds no columns.
    relations.CheckMIHeadings();
    EXPECT_EQ(relations.Count(), 6);

    // Column 1 gives the non-numerical marker; column 40, past the end, gives an empty string.
    EXPECT_EQ(relations.ColumnTotalData(1), headingsU::_QVNonNumerical);
    EXPECT_TRUE(relations.ColumnTotalData(40).isEmpty());
}

}  // namespace
