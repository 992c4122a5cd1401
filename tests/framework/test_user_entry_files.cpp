/*
 * Tests for loading entity lists through TEntityRecList, from byte streams and from files. Each
 * stream is wrapped by load, which runs the list's loader and flattens each entry to "p=n" so a
 * whole result can be compared at once. The tests cover several text encodings, line ends,
 * comments and malformed lines, short or empty streams, lists past the size limit, device links,
 * and the default batch-procedure callbacks.
 */
#include "File_utils.h"
#include "batch_procs.h"
#include "html_utils.h"

#include "qvtest.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using html_utils::TEntityRecList;

namespace {

// The result of one load: whether the loader reported success, and every entry it kept, in order.
struct Loaded {
    bool ok = false;
    QStringList entries;  // "p=n"
};

// Reads the bytes through an in-memory read-only QBuffer, so the stream path is tested without
// touching the disk.
Loaded load(const QByteArray &bytes)
{
    TEntityRecList list;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Loaded r;
    r.ok = list.LoadedFromStream(buffer);
    for (int i = 0; i < list.Count(); ++i) {
        r.entries << list.Item(i).p + u'=' + QString::number(list.Item(i).n);
        // Each entry's len field must equal the length of its name.
        EXPECT_EQ(list.Item(i).len, list.Item(i).p.size());
    }
    return r;
}

}  // namespace

TEST(UserEntryFiles, EntitiesFromEveryEncoding)
{
    // Only lines starting with "&" that have a name and a value are kept. Values may be decimal,
    // "$" hex, or a literal character; "&amp; &" gives 38 from the character itself. Lines with no
    // "&", no value, or a leading ";" are dropped.
    const QString text = QStringLiteral(
        "&amp;\t38\r\n&amp; &\n; a comment, with &lt; 60, commas\r\n"
        "&gt; 62,&quot;\t\x22, noamp 5,&x,  \f&nbsp;\t$A0\r\r&e\t\r\n");
    const QStringList expected = {QStringLiteral("&amp;=38"), QStringLiteral("&amp;=38"),
                                  QStringLiteral("&gt;=62"),  QStringLiteral("&quot;=34"),
                                  QStringLiteral("&nbsp;=160")};
    // The same text as little-endian and then big-endian UTF-16 must give the same entries.
    for (const bool big : {false, true}) {
        const Loaded r = load(qvtest::Utf16Bytes(text, big));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.entries, expected) << big;
    }
    // Latin-1 bytes with no signature must give the same list.
    const Loaded ansi = load(text.toLatin1());
    EXPECT_EQ(ansi.entries, expected);
    // UTF-8, with its signature or without, is read as UTF-8.
    const QString accented = QStringLiteral("&eacute; \u00E9\r\n&hellip; \u2026");
    const QStringList accentedEntries = {QStringLiteral("&eacute;=233"), QStringLiteral("&hellip;=8230")};
    EXPECT_EQ(load(accented.toUtf8()).entries, accentedEntries);
    EXPECT_EQ(load("\xEF\xBB\xBF" + accented.toUtf8()).entries, accentedEntries);
    // A lone byte E9 is not valid UTF-8, so it is read as cp1252 and gives 233.
    EXPECT_EQ(load("&eacute; \xE9").entries, QStringList{QStringLiteral("&eacute;=233")}) << "cp1252";

    // Wide text also ends entries at VT and the Unicode line and paragraph
    // separators; 8-bit text does not.
    const QString separators = QStringLiteral("&a 1\v&b 2\u2028&c 3\u2029&d 4");
    EXPECT_EQ(load(qvtest::Utf16Bytes(separators, false)).entries.size(), 4);
    // In 8-bit text VT does not end the entry, so only one entry is kept here, with 49 as its
    // number.
    EXPECT_EQ(load(QByteArray("&a 1\v&b 2")).entries, QStringList{QStringLiteral("&a=49")});
}

// Entries lose only the blanks and control characters at their ends: a
// space-like character is what its entity stands for.
TEST(UserEntryFiles, SpaceLikeCharactersStayInTheirEntries)
{
    const QString text = QStringLiteral("&nbsp;\t\u00A0\r\n&ensp; \u2002 \r\n&ideo;\t\u3000\t\r\n");
    const QStringList expected = {QStringLiteral("&nbsp;=160"), QStringLiteral("&ensp;=8194"),
                                  QStringLiteral("&ideo;=12288")};
    EXPECT_EQ(load(qvtest::Utf16Bytes(text, false)).entries, expected);
    EXPECT_EQ(load(text.toUtf8()).entries, expected);
}

TEST(UserEntryFiles, ShortStreamsAndMissingFiles)
{
    // An empty stream and a lone "&" fail. A signature alone, or text with no entries, loads fine
    // but gives an empty list.
    const struct { QByteArray bytes; bool ok; int entries; } cases[] = {
        {QByteArray(), false, 0},
        {QByteArray("&"), false, 0},
        {QByteArray("\xFF\xFE", 2), true, 0},
        {QByteArray("xx"), true, 0},
    };
    for (const auto &c : cases) {
        const Loaded r = load(c.bytes);
        EXPECT_EQ(r.ok, c.ok) << c.bytes.toHex().constData();
        EXPECT_EQ(r.entries.size(), c.entries);
    }
    TEntityRecList list;
    EXPECT_FALSE(list.LoadedFromFile(qvtest::scratchDir() + QStringLiteral("/none.txt")));

    // Loading a file replaces what the list held.
    const QString file = qvtest::scratchDir() + QStringLiteral("/entities.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("&lt;\t60\n&gt;\t62\n");
    f.close();
    EXPECT_TRUE(list.LoadedFromFile(file));
    // Loading the same two-line file twice still leaves 2 entries, not 4.
    EXPECT_TRUE(list.LoadedFromFile(file));
    EXPECT_EQ(list.Count(), 2);
}

// A list past the limit, or a link to a device, is refused by name and
// never read for long, from its file or from a stream.
TEST(UserEntryFiles, AListPastTheLimitOrADeviceIsRefused)
{
    const QString large = qvtest::scratchDir() + QStringLiteral("/entities-large.txt");
    const QString device = qvtest::scratchDir() + QStringLiteral("/entities-device.txt");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("&lt;\t60\n");
        // The file is made one byte larger than the limit by resizing, not by writing.
        ASSERT_TRUE(f.resize(File_utils::SettingsFileMaxBytes + 1));
    }
    QFile::remove(device);
    // Any entry left over from an earlier run is removed first, because link fails if the target
    // name already exists.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QString &name : {large, device}) {
        TEntityRecList list;
        try {
            list.LoadedFromFile(name);
            ADD_FAILURE() << "read: " << name.toStdString();
        } catch (const simple_user_entry_fileU::ESimpleUserTextFileError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(name)) << e.what();
        }
        // A refused file leaves the list empty.
        EXPECT_EQ(list.Count(), 0);
    }
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TEntityRecList list;
    // The limit also holds when the large file is handed over as an open stream.
    EXPECT_THROW(list.LoadedFromStream(f), simple_user_entry_fileU::ESimpleUserTextFileError);
    QFile::remove(large);
}

TEST(UserEntryFiles, BatchCallbacksDoNothingUntilSet)
{
    batch_procs::TBatchProceduresRec &rec = batch_procs::BatchProcedures();
    // Every callback is set by default, and the first two calls must simply return.
    ASSERT_TRUE(rec.OnEndZip && rec.OnBatchFileNameAndMaxN && rec.OnProgressing);
    rec.OnEndZip(QStringLiteral("a.zip"));
    rec.OnBatchFileNameAndMaxN(QStringLiteral("b"), QStringLiteral("p"), 3);
    qint64 seen = -1;
    // Replacing a callback takes effect on its next call.
    rec.OnProgressing = [&](qint64 n) { seen = n; };
    rec.OnProgressing(7);
    EXPECT_EQ(seen, 7);
}
