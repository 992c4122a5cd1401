// HLINK record data: choosing the link type, building the data and parsing
// it back, and refusing damaged bodies; the tooltip record beside it; and
// the links over areas, which must give every cell the link a link given
// to each cell would give it, through any run of edits.

#include "XLSBase.h"
#include "XLSHyperlink.h"
#include "XLSHyperlinkAreas.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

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
    // The path in 8 bits too, as other programs write it.
    EXPECT_EQ(file.mid(24), QByteArray::fromHex("0303000000000000c000000000000046" "0000" "03000000" "613a00"
                                                 "ffffadde" "0000000000000000000000000000000000000000"
                                                 "0a000000" "04000000" "0300" "61003a00"));
    EXPECT_EQ(BuildHyperlinkData("ab#c", hltURL).mid(24),
              QByteArray::fromHex("e0c9ea79f9bace118c8200aa004ba90b" "06000000" "610062000000"
                                  "02000000" "63000000"));
    EXPECT_EQ(BuildHyperlinkData("S!A1", hltCurrentWorkbook).mid(24),
              QByteArray::fromHex("05000000" "53002100410031000000"));
    // A tooltip: the record's number, the cells, the text and its end.
    EXPECT_EQ(BuildTooltipData({2, 3, 0, 1}, QStringLiteral("Tip")),
              QByteArray::fromHex("0008" "0200" "0300" "0000" "0100" "540069007000" "0000"));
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

    // A tooltip record without its whole head is refused; a text without
    // its end, or with an odd byte after it, still reads.
    const QByteArray tip = BuildTooltipData({1, 2, 3, 4}, QStringLiteral("ab"));
    try {
        ParseTooltipData(tip.left(9));
        ADD_FAILURE() << "no error: cut tooltip head";
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_INVALIDHLINK);
    }
    const QByteArray unended = tip.left(tip.size() - 2);
    for (const QByteArray &body : {tip, unended, QByteArray(unended + 'x')}) {
        const TTooltipRecord t = ParseTooltipData(body);
        EXPECT_EQ(QList<int>({t.FirstRow, t.LastRow, t.FirstColumn, t.LastColumn}),
                  QList<int>({1, 2, 3, 4}));
        EXPECT_EQ(t.Text, QStringLiteral("ab"));
    }
}

namespace {

using XLSRects::TRangeRect;

// The links of a small part of a sheet, one per cell: what a link given
// to every cell of its area would do under each edit.
struct TCellLinks {
    static constexpr int Rows = 160, Columns = 12;
    std::vector<QString> Link = std::vector<QString>(Rows * Columns);
    QString &At(int r, int c) { return Link[size_t(r * Columns + c)]; }
    void Fill(const TRangeRect &rect, const QString &text)
    {
        for (int r = rect.RowFrom; r <= rect.RowTo; ++r)
            for (int c = rect.ColumnFrom; c <= rect.ColumnTo; ++c)
                At(r, c) = text;
    }
    void Shift(const TRangeRect &block, int destTop, int destLeft, bool move)
    {
        const int dr = destTop - block.RowFrom, dc = destLeft - block.ColumnFrom;
        TCellLinks before = *this;
        if (move) {
            Fill(block, QString());
            Fill({quint16(destTop), quint16(block.RowTo + dr), quint8(destLeft),
                  quint8(block.ColumnTo + dc), 0},
                 QString());
        }
        for (int r = block.RowFrom; r <= block.RowTo; ++r)
            for (int c = block.ColumnFrom; c <= block.ColumnTo; ++c)
                if (!before.At(r, c).isEmpty())
                    At(r + dr, c + dc) = before.At(r, c);
    }
};

}  // namespace

// A long run of random adds, cuts, moves and copies, small and large (a
// cut over many areas and over many rows among them): after each, every
// cell has the link a link given to every cell would give it, and the
// areas in their order paint the same picture, as a file's records do.
TEST(XLSHyperlinkAreas, EveryCellKeepsItsLinkThroughEdits)
{
    THyperlinkAreas areas;
    TCellLinks want;
    QRandomGenerator random(61);
    const auto rect = [&](int maxRows, int maxColumns) {
        const int rows = 1 + random.bounded(maxRows), columns = 1 + random.bounded(maxColumns);
        const int top = random.bounded(TCellLinks::Rows - rows + 1);
        const int left = random.bounded(TCellLinks::Columns - columns + 1);
        return TRangeRect{quint16(top), quint16(top + rows - 1), quint8(left),
                          quint8(left + columns - 1), 0};
    };
    for (int step = 0; step < 1600; ++step) {
        SCOPED_TRACE(step);
        const int kind = random.bounded(20);
        if (step == 1300) {
            // One cut over every area.
            areas.Cut({0, TCellLinks::Rows - 1, 0, TCellLinks::Columns - 1, 0});
            want.Fill({0, TCellLinks::Rows - 1, 0, TCellLinks::Columns - 1, 0}, QString());
        } else if (kind < 9) {
            const TRangeRect r = random.bounded(8) == 0 ? rect(100, 6) : rect(6, 3);
            const QString text = QStringLiteral("http://example.org/%1").arg(step);
            areas.Add({r, text, hltURL, {}, {}});
            want.Fill(r, text);
        } else if (kind < 16) {
            const TRangeRect r = random.bounded(10) == 0 ? rect(150, 12) : rect(3, 3);
            areas.Cut(r);
            want.Fill(r, QString());
        } else {
            const TRangeRect block = rect(20, 4);
            const int rows = block.RowTo - block.RowFrom, columns = block.ColumnTo - block.ColumnFrom;
            const int destTop = random.bounded(TCellLinks::Rows - rows);
            const int destLeft = random.bounded(TCellLinks::Columns - columns);
            const bool move = kind % 2 == 0;
            areas.Shift(block.RowFrom, block.RowTo, block.ColumnFrom, block.ColumnTo, destTop,
                        destLeft, move);
            want.Shift(block, destTop, destLeft, move);
        }
        TCellLinks painted;
        areas.ForEach([&](const THyperlinkArea &a) { painted.Fill(a.Rect, a.Text); });
        int wrong = 0;
        for (int r = 0; r < TCellLinks::Rows && wrong < 3; ++r)
            for (int c = 0; c < TCellLinks::Columns && wrong < 3; ++c) {
                const THyperlinkArea *a = areas.At(r, c);
                const QString got = a ? a->Text : QString();
                if (got != want.At(r, c) || painted.At(r, c) != want.At(r, c)) {
                    ++wrong;
                    ADD_FAILURE() << r << "," << c << ": " << got.toStdString() << " painted "
                                  << painted.At(r, c).toStdString() << ", not "
                                  << want.At(r, c).toStdString();
                }
            }
        ASSERT_EQ(wrong, 0);
    }
}
