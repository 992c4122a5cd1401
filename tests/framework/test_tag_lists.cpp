// The user's tag lists: reading tag files in every encoding, pairing, the
// exchange files (judged by an independent reader) and damaged input.

#include "Mykpsmall.h"
#include "colour_utils.h"
#include "myTagSwapLists.h"
#include "qvcodepages.h"
#include "qvtest.h"

#include <QFile>

#include <QMap>

#include <gtest/gtest.h>

using namespace myTagSwapLists;

namespace {

QString writeFile(const char *name, const QByteArray &bytes)
{
    const QString path = qvtest::scratchDir() + u'/' + QLatin1String(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Collects the messages the lists show instead of showing them.
struct Messages {
    QStringList shown;
    Messages()
    {
        Mykpsmall::MsgDlgHook = [this](const QString &text, const QString &, unsigned) {
            shown << text;
            return int(Mykpsmall::mrYes);
        };
    }
    ~Messages() { Mykpsmall::MsgDlgHook = nullptr; }
};

const QString kKeepText = QStringLiteral(
    "<p>,</p>\r\n; a comment, <not-a-tag>\r\n<b> /colour=\"red ON yellow\" /description \"bold\"\r\n"
    "<é> /COLOUR=\"red ON yellow\"\r\n\r\n   <h1 /play media>  ");

}  // namespace

TEST(TagLists, KeepFileReadsAlikeInEveryEncodingAndPairsTags)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"keep_le.txt", qvtest::Utf16Bytes(kKeepText, false)},
        {"keep_be.txt", qvtest::Utf16Bytes(kKeepText, true)},
        {"keep_1252.txt", qvcodepages::FromUnicode(kKeepText, 1252)},
        {"keep_utf8.txt", kKeepText.toUtf8()},
        {"keep_utf8sig.txt", "\xEF\xBB\xBF" + kKeepText.toUtf8()},
    };
    quint32 red = 0, yellow = 0;
    ASSERT_TRUE(colour_utils::ColourFromName(QStringLiteral("RED"), red));
    ASSERT_TRUE(colour_utils::ColourFromName(QStringLiteral("YELLOW"), yellow));
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        TTagsToKeepList list(0, 0x0409, 1252);
        ASSERT_TRUE(list.ReadFromUserSpecifiedFile(writeFile(file.name, file.bytes)));
        ASSERT_EQ(list.Count(), 5);
        EXPECT_EQ(list.GetTagRec(0).tag, QStringLiteral("<p>"));
        EXPECT_EQ(list.GetTagRec(0).tag_type, on_tag);
        EXPECT_EQ(list.GetPartner(0), 1);
        EXPECT_EQ(list.GetTagRec(1).tag_type, off_tag);
        EXPECT_EQ(list.GetPartner(1), 0);

        const TStoredTagRec bold = list.GetTagRec(2);
        EXPECT_EQ(bold.tag, QStringLiteral("<b>"));
        EXPECT_EQ(quint32(bold.foreground_colour), red);
        EXPECT_EQ(quint32(bold.background_colour), yellow);
        EXPECT_EQ(bold.description, QStringLiteral("bold"));
        EXPECT_EQ(bold.tag_type, unique_tag);
        EXPECT_EQ(bold.partner, -1);

        EXPECT_TRUE(list.GetTagRec(3).tag.startsWith(QStringLiteral("<é> /COLOUR=")))
            << "parameters are case-sensitive";
        EXPECT_EQ(list.GetTagRec(4).tag, QStringLiteral("<h1>"));
        EXPECT_TRUE(list.GetTagRec(4).isMediaTag);
        EXPECT_EQ(list.GetTagRec(99).tag, QString()) << "outside the list: an empty record";
    }
}

// A tag file that cannot be used says why, so that its loader can name it:
// an empty file and a link to nothing are no tag files either.
TEST(TagLists, ATagFileThatCannotBeUsedSaysWhy)
{
    const QString gone = qvtest::scratchDir() + QStringLiteral("/tags-gone.txt");
    const QString dangling = qvtest::scratchDir() + QStringLiteral("/tags-dangling.txt");
    QFile::remove(dangling);
    ASSERT_TRUE(QFile::link(gone, dangling));
    const struct {
        QString file;
        const char *why;
    } cases[] = {
        {writeFile("tags-empty.txt", QByteArray()), "empty"},
        {dangling, "link to nothing"},
        {gone, "not there"},
    };
    for (const auto &c : cases) {
        TTagsToKeepList list(0, 1033, 1252);
        EXPECT_FALSE(list.ReadFromUserSpecifiedFile(c.file)) << c.why;
        EXPECT_TRUE(list.ReadProblem().contains(QLatin1String(c.why))) << list.ReadProblem().toStdString();
    }
}

TEST(TagLists, ExcludeKeepsOnlyTagsWithASlashAndEntitiesCheckTheirForm)
{
    TTagsToDeleteList exclude(0, 0x0409, 1252);
    ASSERT_TRUE(exclude.ReadFromUserSpecifiedFile(
        writeFile("exclude.txt", "<note>\r\n<note>*</note> /description \"notes\"\r\n")));
    ASSERT_EQ(exclude.Count(), 1);
    EXPECT_EQ(exclude.GetTagRec(0).tag, QStringLiteral("<note>*</note>"));
    EXPECT_EQ(exclude.GetTagRec(0).description, QStringLiteral("notes"));
    EXPECT_EQ(exclude.GetTagRec(0).tag_type, on_middle_and_off_again_tag);

    Messages messages;
    // Line 5 onwards: eight malformed entries, only five shown.
    TTagsToTranslateList entities(0, 0x0409, 1251);
    const QByteArray text = "&amp; &\r\n&eacute; #233\r\n&euro; #8364\r\n&lt; <\r\n"
                            "x\r\n #1\r\n&bad; #-1\r\ny\r\n {2}\r\nz\r\n&c; #x\r\nq\r\n"
                            "&amp;\r\n";
    ASSERT_TRUE(entities.ReadFromUserSpecifiedFile(writeFile("entities.txt", text)));
    entities.AddEntryFromText(QStringLiteral("&nbsp;  "));
    ASSERT_EQ(entities.Count(), 6);
    QMap<QString, char16_t> entries;
    for (int i = 0; i < entities.Count(); ++i)
        entries.insert(entities.GetTagRec(i).long_form, entities.GetTagRec(i).short_form);
    // Without a blank: an empty entity replaced by the first character.
    EXPECT_EQ(entries.value(QString()), u'&');
    // A blank is a character like any other.
    EXPECT_EQ(entries.value(QStringLiteral("&nbsp;")), u' ');
    EXPECT_EQ(entities.GetTagRec(0).long_form, QStringLiteral("&amp;"));
    EXPECT_EQ(entities.GetTagRec(0).short_form, u'&');
    EXPECT_EQ(entities.GetTagRec(1).short_form, u'й') << "a number below 256 is a byte of cp1251";
    EXPECT_EQ(entities.GetTagRec(2).short_form, u'€') << "from 256 on, a code point";
    EXPECT_NE(entities.GetTagRec(1).short_C1, 0);
    EXPECT_EQ(entities.WrongFormatCount(), 8);
    ASSERT_EQ(messages.shown.size(), 5);
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("Line 5")) &&
                messages.shown[0].contains(QStringLiteral("x")))
        << messages.shown[0].toStdString();
}

// An entity file's entries lose only the blanks and control characters at
// their ends: a space-like character is what its entity stands for.
TEST(TagLists, SpaceLikeCharactersStayInEntityEntries)
{
    Messages messages;
    TTagsToTranslateList entities(0, 0x0409, 1252);
    ASSERT_TRUE(entities.ReadFromUserSpecifiedFile(
        writeFile("space-like.txt", QStringLiteral("&nbsp; \u00A0\r\n&ideo; \u3000\t\r\n").toUtf8())));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();
    ASSERT_EQ(entities.Count(), 2);
    EXPECT_EQ(entities.GetTagRec(0).short_form, u'\u00A0');
    EXPECT_EQ(entities.GetTagRec(1).short_form, u'\u3000');
}

TEST(TagLists, ExchangeFilesMatchTheLayoutAndReadBack)
{
    TTagsToKeepList keep(0, 0x0409, 1252);
    ASSERT_TRUE(keep.ReadFromUserSpecifiedFile(writeFile("keep.txt", qvtest::Utf16Bytes(kKeepText, false))));
    ASSERT_TRUE(keep.SavedToTempfile());
    TTagsToTranslateList entities(0, 0x0409, 1252);
    entities.AddEntryFromText(QStringLiteral("&eacute; é"));
    ASSERT_TRUE(entities.SavedToTempfile());

    // An independent reader written from the layout.
    QString out;
    ASSERT_EQ(qvtest::runProgram(qvtest::systemPython(),
                                 {QStringLiteral("-c"), qvtest::TagExchangeReaderScript(), keep.TempFilename(),
                                  entities.TempFilename()},
                                 &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("<p>/1/1/0/|</p>/2/0/0/|<b>/0/-1/0/bold|")))
        << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("|&eacute;=é"))) << out.toStdString();

    TTagsToKeepList back(0, 0x0409, 1252);
    ASSERT_TRUE(back.LoadFromTempFile());
    ASSERT_EQ(back.Count(), keep.Count());
    for (int i = 0; i < keep.Count(); ++i)
        EXPECT_EQ(back.IndexOf(keep.GetTagRec(i)), i);
}

TEST(TagLists, DamagedExchangeFilesAreRefusedAndLeaveTheList)
{
    TTagsToKeepList keep(0, 0x0409, 1252);
    keep.AddEntryFromText(QStringLiteral("<kept>"));
    const QString file = keep.TempFilename();
    ASSERT_TRUE(keep.SavedToTempfile());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();

    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"truncated in the string", whole.left(whole.size() - 3)},
        {"truncated in the block", whole.left(10)},
        {"a count beyond the file", QByteArray("\xFF\xFF\xFF\x7F", 4) + whole.mid(4)},
        {"a negative count", QByteArray("\xFE\xFF\xFF\xFF", 4)},
        {"a string length beyond the file",
         whole.left(16) + QByteArray("\x00\x00\x00\x40", 4) + whole.mid(20)},
        {"three bytes", QByteArray("\x01\x00\x00", 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("x", {});
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        TTagsToKeepList list(0, 0x0409, 1252);
        list.AddEntryFromText(QStringLiteral("<before>"));
        EXPECT_FALSE(list.LoadFromTempFile());
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetTagRec(0).tag, QStringLiteral("<before>"));
    }

    // An empty list is four zero bytes and reads back empty.
    TTagsToKeepList empty(0, 0x0409, 1252);
    ASSERT_TRUE(empty.SavedToTempfile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4, '\0'));
    f.close();
    EXPECT_TRUE(empty.LoadFromTempFile());
    EXPECT_EQ(empty.Count(), 0);
}
