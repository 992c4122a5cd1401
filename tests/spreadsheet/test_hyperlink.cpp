// HLINK record data: choosing the link type, building the data and parsing
// it back, and refusing damaged bodies.

#include "XLSBase.h"
#include "XLSHyperlink.h"

#include <gtest/gtest.h>

using namespace XLSHyperlink;

namespace {

// A record body: the cell range, then the data.
QByteArray withRange(const QByteArray &data, quint16 r1 = 1, quint16 r2 = 2, quint16 c1 = 3, quint16 c2 = 4)
{
    QByteArray b;
    for (quint16 v : {r1, r2, c1, c2}) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    }
    return b + data;
}

quint32 flagsOf(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData()) + 20;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
}

void expectInvalid(const QByteArray &body, const char *what)
{
    try {
        ParseHyperlinkData(body);
        ADD_FAILURE() << "no error: " << what;
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_INVALIDHLINK) << what;
        EXPECT_EQ(e.Message(), "Invalid data. Error in hyperlink.");
    }
}

}  // namespace

TEST(XLSHyperlinks, TypesFlagsAndRoundTrips)
{
    const struct {
        const char *text;
        TCellHyperlinkType guessed;
        quint32 flags;
    } cases[] = {
        {"Sheet2!A1", hltCurrentWorkbook, 0x08},
        {"\\\\server\\share\\file.txt", hltUNC, 0x103},
        {"C:\\data\\list.xls", hltFile, 0x03},
        {"data\\list.xls", hltFile, 0x01},
        {"www.example.org", hltURL, 0x03},
        {"HTTP://Example.org/a?b=c", hltURL, 0x03},
        {"mailto:ann@example.org", hltURL, 0x03},
        {"ftp://example.org/x", hltFile, 0x03},
        // A text mark of another document is its location (flag 0x08).
        {"https://example.org/p\xc3\xa4th?q=1#frag", hltURL, 0x0B},
        {"C:\\data\\list.xls#Sheet2", hltFile, 0x0B},
        {"\\\\server\\share\\f.xls#x", hltUNC, 0x10B},
    };
    for (auto c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(GuessHyperlinkType(text), c.guessed) << c.text;
        const QByteArray data = BuildHyperlinkData(text, hltAuto);
        EXPECT_EQ(flagsOf(data), c.flags) << c.text;
        const THyperlinkRecord r = ParseHyperlinkData(withRange(data));
        EXPECT_EQ(r.LinkType, c.guessed) << c.text;
        EXPECT_EQ(r.Text, text) << c.text;
        EXPECT_EQ(r.FirstRow, 1);
        EXPECT_EQ(r.LastRow, 2);
        EXPECT_EQ(r.FirstColumn, 3);
        EXPECT_EQ(r.LastColumn, 4);
    }
    // An explicit type wins over the guess; text beyond Latin-1 survives.
    const QString cyr = QString::fromUtf8("http://\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444");
    EXPECT_EQ(ParseHyperlinkData(withRange(BuildHyperlinkData(cyr, hltURL))).Text, cyr);
    EXPECT_EQ(ParseHyperlinkData(withRange(BuildHyperlinkData("report.doc", hltFile))).LinkType, hltFile);
}

TEST(XLSHyperlinks, DataLayout)
{
    const QByteArray url = BuildHyperlinkData("ab", hltURL);
    EXPECT_EQ(url, QByteArray::fromHex("d0c9ea79f9bace118c8200aa004ba90b" "02000000" "03000000"
                                       "e0c9ea79f9bace118c8200aa004ba90b" "06000000" "610062000000"));
    const QByteArray file = BuildHyperlinkData("a:", hltFile);
    EXPECT_EQ(file.mid(24), QByteArray::fromHex("0303000000000000c000000000000046" "0000" "01000000" "00"
                                                 "ffffadde" "0000000000000000000000000000000000000000"
                                                 "0a000000" "04000000" "0300" "61003a00"));
    EXPECT_EQ(BuildHyperlinkData("ab#c", hltURL).mid(24),
              QByteArray::fromHex("e0c9ea79f9bace118c8200aa004ba90b" "06000000" "610062000000"
                                  "02000000" "63000000"));
    EXPECT_EQ(BuildHyperlinkData("S!A1", hltCurrentWorkbook).mid(24),
              QByteArray::fromHex("05000000" "53002100410031000000"));
}

TEST(XLSHyperlinks, ParsingWhatOthersWrite)
{
    const QByteArray head = QByteArray::fromHex("d0c9ea79f9bace118c8200aa004ba90b02000000");
    // A display name (flag 0x10 alone) and a target frame come before the
    // moniker and are dropped.
    const QByteArray named = head + QByteArray::fromHex("93000000") + QByteArray::fromHex("02000000" "78000000")
                             + QByteArray::fromHex("02000000" "79000000") + QByteArray::fromHex("e0c9ea79f9bace118c8200aa004ba90b")
                             + QByteArray::fromHex("06000000" "7a0000000000");
    THyperlinkRecord r = ParseHyperlinkData(withRange(named));
    EXPECT_EQ(r.LinkType, hltURL);
    EXPECT_EQ(r.Text, "z");

    // A file link with only its 8-bit path, in the workbook code page.
    const QByteArray ansiOnly = head + QByteArray::fromHex("01000000") + QByteArray::fromHex("0303000000000000c000000000000046")
                                + QByteArray::fromHex("0000" "03000000" "c6e100") + QByteArray(24, '\0')
                                + QByteArray::fromHex("00000000");
    r = ParseHyperlinkData(withRange(ansiOnly), 1251);
    EXPECT_EQ(r.LinkType, hltFile);
    EXPECT_EQ(r.Text, QString::fromUtf8("\u0416\u0431"));

    // A location without its flag gives no text.
    r = ParseHyperlinkData(withRange(head + QByteArray::fromHex("00000000")));
    EXPECT_EQ(r.LinkType, hltCurrentWorkbook);
    EXPECT_TRUE(r.Text.isEmpty());
}

TEST(XLSHyperlinks, DamagedBodiesAreRefused)
{
    const QByteArray good = withRange(BuildHyperlinkData("http://example.org", hltURL));
    expectInvalid(good.left(31), "31 bytes");
    expectInvalid(good.left(good.size() - 4), "cut string");
    expectInvalid(good.left(40), "cut moniker id");
    QByteArray other = good;
    other[32] = 0x11;
    expectInvalid(other, "unknown moniker");
    QByteArray huge = withRange(BuildHyperlinkData("S!A1", hltCurrentWorkbook));
    huge[32] = char(0xFF);
    huge[35] = char(0x7F);
    expectInvalid(huge, "count beyond the body");
    const QByteArray file = withRange(BuildHyperlinkData("C:\\x", hltFile));
    for (int cut = 33; cut < file.size(); cut += 7)
        expectInvalid(file.left(cut), "cut file link");
}
