// The font table, FONT record bodies, rich format text and text measuring.

#include "XLSBase.h"
#include "XLSCellComment.h"
#include "XLSFont.h"
#include "XLSRichString.h"
#include "XLSWorkbook.h"

#include <gtest/gtest.h>

using namespace XLSFont;
using namespace XLSRichString;

namespace {

// A shared-string run entry: character index and file font number.
QByteArray runEntryBytes(quint16 at, qint64 font)
{
    const quint16 file = FontIndexToFileFont(font);
    const char bytes[4] = {char(at & 0xFF), char(at >> 8), char(file & 0xFF), char(file >> 8)};
    return QByteArray(bytes, 4);
}

}  // namespace

TEST(XLSFonts, EqualFontsShareOneIndex)
{
    TVirtualFontTable t;
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.GetItem(0), TFontData());

    t.LoadFontToBuffer(0).Bold = true;
    const qint64 bold = t.SaveChangedBuffer();
    EXPECT_EQ(bold, 1);
    t.LoadFontToBuffer(0).Bold = true;
    EXPECT_EQ(t.SaveChangedBuffer(), 1);
    t.LoadFontToBuffer(bold).Bold = false;
    EXPECT_EQ(t.SaveChangedBuffer(), 0);  // back to the default, no new font
    t.LoadFontToBuffer(bold);
    EXPECT_EQ(t.SaveChangedBuffer(), bold);  // unchanged
    EXPECT_EQ(t.Count(), 2);

    // A reader keeps every FONT record, equal or not, in file order.
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    for (int i = 0; i < 6; ++i) {
        t.ClearBuffer();
        EXPECT_EQ(t.SaveChangedBufferWithDuplicates(), i);
    }
    EXPECT_EQ(t.Count(), 6);

    const struct {
        qint64 index;
        quint16 file;
    } numbers[] = {{0, 0}, {3, 3}, {4, 5}, {5, 6}};
    for (auto n : numbers) {
        EXPECT_EQ(FontIndexToFileFont(n.index), n.file);
        EXPECT_EQ(FileFontToFontIndex(n.file), n.index);
    }

    TFontData named;
    SetFontDataName(named, QString(150, 'x'));
    EXPECT_EQ(GetFontDataName(named).size(), FontNameUnits);
}

TEST(XLSFonts, FontRecordLayoutAndRoundTrip)
{
    // Default font: 200 twips, no options, the automatic colour (0x7FFF),
    // weight 400, Arial.
    EXPECT_EQ(FontDataToRecord(TFontData()),
              QByteArray::fromHex("c8000000ff7f900100000000010005014100720069006100" "6c00"));

    TFontData a;
    a.Bold = true;
    a.Italic = true;
    a.StrikeOut = true;
    a.UnderlineStyle = XLSFormat::xlFontUnderlineDoubleAcc;
    a.Underline = true;
    a.SSStyle = XLSFormat::xlFontSSSub;
    a.ColorIndex = 3;
    a.Height = 14;
    a.Name = QString::fromUtf8("\u5b8b\u4f53");
    TFontData b;
    b.SSStyle = XLSFormat::xlFontSSSuper;
    b.ColorIndex = 58;
    b.Underline = true;
    b.UnderlineStyle = XLSFormat::xlFontUnderlineSingle;
    b.Name = "Times New Roman";
    for (const TFontData &fd : {TFontData(), a, b}) {
        const QByteArray body = FontDataToRecord(fd);
        EXPECT_EQ(ParseFontRecord(body), fd) << fd.Name.toStdString();
        EXPECT_EQ(body.size(), 16 + 2 * fd.Name.size());
    }
    const QByteArray body = FontDataToRecord(a);
    EXPECT_EQ(body.mid(2, 2), QByteArray::fromHex("0a00"));  // italic | strike-out
    EXPECT_EQ(body.mid(4, 2), QByteArray::fromHex("0a00"));  // colour 3 + 7
    EXPECT_EQ(body.mid(8, 3), QByteArray::fromHex("020022"));

    // Underlined without a style writes single underline.
    TFontData u;
    u.Underline = true;
    EXPECT_EQ(quint8(FontDataToRecord(u).at(10)), 0x01);
}

TEST(XLSFonts, ParsingFontRecords)
{
    const auto body = [](int heightTw, int weight, int underline, const QByteArray &name, bool wide) -> QByteArray {
        QByteArray b = QByteArray::fromHex("0000000008000000000000000100");
        b[0] = char(heightTw & 0xFF);
        b[1] = char(heightTw >> 8);
        b[6] = char(weight & 0xFF);
        b[7] = char(weight >> 8);
        b[10] = char(underline);
        b += char(wide ? name.size() / 2 : name.size());
        b += char(wide ? 1 : 0);
        return b + name;
    };
    const struct {
        int heightTw, weight, underline;
        bool bold;
        quint16 height;
        bool underlined;
    } cases[] = {
        {200, 700, 0, true, 10, false},
        {230, 701, 0, false, 12, false},  // 11.5 rounds to even
        {210, 800, 0x21, false, 10, true},  // 10.5 rounds to even
        {240, 400, 0x05, false, 12, true},  // unknown underline code
    };
    for (auto c : cases) {
        const TFontData fd = ParseFontRecord(body(c.heightTw, c.weight, c.underline, "Arial", false));
        EXPECT_EQ(fd.Bold, c.bold) << c.weight;
        EXPECT_EQ(fd.Height, c.height) << c.heightTw;
        EXPECT_EQ(fd.Underline, c.underlined) << c.underline;
        EXPECT_EQ(fd.ColorIndex, 1);  // file colour 0 is not a palette index
    }
    // The automatic colour, and the window text's, read as automatic.
    for (const quint16 color : {0x7FFF, 0x0040}) {
        QByteArray b = body(200, 400, 0, "Arial", false);
        b[4] = char(color & 0xFF);
        b[5] = char(color >> 8);
        EXPECT_EQ(ParseFontRecord(b).ColorIndex, XLSFormat::xlColorAutomatic) << color;
    }
    EXPECT_EQ(ParseFontRecord(body(200, 400, 0x21, "x", false)).UnderlineStyle,
              XLSFormat::xlFontUnderlineSingleAcc);
    // A compressed name holds the low bytes of UTF-16 units.
    EXPECT_EQ(ParseFontRecord(body(200, 400, 0, "Caf\xe9", false)).Name, QString::fromUtf8("Caf\u00e9"));

    for (const QByteArray &bad : {QByteArray::fromHex("c800"), body(200, 400, 0, QByteArray("A\0r\0i\0", 6), true).left(20)}) {
        try {
            ParseFontRecord(bad);
            ADD_FAILURE() << "no error for " << bad.toHex().constData();
        } catch (const XLSBase::EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_NOTENOUGHBUFFER);
        }
    }
}

TEST(XLSRichText, AttributesMakeFonts)
{
    TVirtualFontTable t;
    const struct {
        const char *attributes;
        bool bold, italic, underline;
        int color;
        int height;
        const char *name;
        XLSFormat::TXLFontSSStyle script;
    } cases[] = {
        {"style:b;color:0000FF;size:10;font:Arial;", true, false, false, 3, 10, "Arial", XLSFormat::xlFontSSNone},
        {"(color:ff)", false, false, false, 3, 10, "Arial", XLSFormat::xlFontSSNone},
        {"color:$0000FF;", false, false, false, 3, 10, "Arial", XLSFormat::xlFontSSNone},
        {"style:IU;font:  Times New Roman ;size:14", false, true, true, 57, 14, "Times New Roman",
         XLSFormat::xlFontSSNone},
        {"script:sub;", false, false, false, 57, 10, "Arial", XLSFormat::xlFontSSSub},
        {"script:sub super;", false, false, false, 57, 10, "Arial", XLSFormat::xlFontSSSuper},
    };
    for (auto c : cases) {
        const TFontData fd = t.GetItem(ApplyRichAttributes(c.attributes, 0, t));
        EXPECT_EQ(fd.Bold, c.bold) << c.attributes;
        EXPECT_EQ(fd.Italic, c.italic) << c.attributes;
        EXPECT_EQ(fd.Underline, c.underline) << c.attributes;
        EXPECT_EQ(fd.ColorIndex, c.color) << c.attributes;
        EXPECT_EQ(fd.Height, c.height) << c.attributes;
        EXPECT_EQ(fd.Name, c.name) << c.attributes;
        EXPECT_EQ(fd.SSStyle, c.script) << c.attributes;
    }
    // No attribute: the base font; attributes never clear a flag.
    EXPECT_EQ(ApplyRichAttributes("nothing here", 0, t), 0);
    t.LoadFontToBuffer(0).Bold = true;
    const qint64 bold = t.SaveChangedBuffer();
    EXPECT_TRUE(t.GetItem(ApplyRichAttributes("style:i;", bold, t)).Bold);

    // A run's text, parsed back, gives the same font.
    const qint64 red = ApplyRichAttributes("style:b;color:ff;", 0, t);
    EXPECT_EQ(FontRunToText(1, 5, red, t), "1-5(style:b;color:0000FF;size:10;font:Arial;);");
    t.LoadFontToBuffer(0).SSStyle = XLSFormat::xlFontSSSuper;
    const qint64 super = t.SaveChangedBuffer();
    const QByteArray superRun = FontRunToText(2, 3, super, t);
    EXPECT_EQ(superRun, "2-3(color:auto;size:10;font:Arial;script:super;);");
    // Strike-out and the automatic colour (here over a red base) as well.
    const qint64 struck = ApplyRichAttributes("style:s;color:AUTO;", red, t);
    EXPECT_TRUE(t.GetItem(struck).StrikeOut);
    EXPECT_EQ(t.GetItem(struck).ColorIndex, XLSFormat::xlColorAutomatic);
    EXPECT_EQ(FontRunToText(1, 1, struck, t), "1-1(style:bs;color:auto;size:10;font:Arial;);");
    EXPECT_EQ(FontRunToText(1, 1, 99, t), QByteArray());
}

TEST(XLSRichText, FormattingRunsOfSharedStringsAndTextObjects)
{
    TVirtualFontTable t;
    const qint64 bold = ApplyRichAttributes("style:b;", 0, t);
    const qint64 italic = ApplyRichAttributes("style:i;", 0, t);
    t.LoadFontToBuffer(0).Height = 20;
    const qint64 f3 = t.SaveChangedBuffer();
    t.LoadFontToBuffer(0).Height = 30;
    const qint64 f4 = t.SaveChangedBuffer();  // written as file font 5
    ASSERT_EQ(f4, 4);

    // b of "abc" in bold.
    EXPECT_EQ(RichFormatToSSTRuns("2-2(style:b;);", QStringLiteral("abc"), 0, t),
              QByteArray::fromHex("0100" "0100" "0200" "0000"));

    // Adjacent runs 1-2 and 3-4: the return to the base font after the first
    // is left out.
    EXPECT_EQ(RichFormatToTXORuns("1-2(style:b;);3-4(style:i;);", QStringLiteral("abcd"), 0, t),
              QByteArray::fromHex("0000" "0100" "00000000" "0200" "0200" "00000000" "0400" "0000" "00000000"));
    EXPECT_EQ(italic, 2);
    // A gap between runs keeps it; the file font number skips 4.
    EXPECT_EQ(RichFormatToTXORuns("1-1(size:30;);3-3(style:b;);", QStringLiteral("abcd"), f3, t),
              QByteArray::fromHex("0000" "0500" "00000000" "0100" "0300" "00000000" "0200" "0600" "00000000"
                                  "0300" "0300" "00000000"));
    EXPECT_EQ(t.GetItem(5).Height, 20);  // bold over the 20-point base
    EXPECT_TRUE(t.GetItem(5).Bold);
    EXPECT_EQ(RichFormatToSSTRuns("garbage;0-1(style:b;);", QStringLiteral("abc"), 0, t), QByteArray());
    (void)bold;
}

TEST(XLSRichText, ShiftingAndParsingRuns)
{
    EXPECT_EQ(ShiftRichFormat("1-8(font:Tahoma;size:8);10-12(style:b;);", 5),
              "6-13(font:Tahoma;size:8);15-17(style:b;);");
    const QList<TRichRun> runs = ParseRichRuns(" 2 - 3 (style:b;);x-1(a:b;);4-4(style:i;);");
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].First, 2);
    EXPECT_EQ(runs[0].Last, 3);
    EXPECT_EQ(runs[1].Attributes, "style:i;");
}

TEST(XLSRichText, MeasuringRichText)
{
    // A measurer that gives 7 px per character, 10 for bold ones, 10 px high.
    XLSSettings::TWorkbookSettings settings;
    settings.TextMeasurer = [](const QString &text, const QFont &font) {
        return QSize(int(text.size()) * (font.bold() ? 10 : 7), 10);
    };
    TVirtualFontTable t;
    EXPECT_EQ(MeasureText(QString(), 0, t), QSize(0, 0));
    EXPECT_EQ(MeasureRichText(QString(), 0, QByteArray(), t, 0), 0);
    const struct {
        const char *text;
        int rotation;
        const char *rich;
        int width;
    } cases[] = {
        {"abcd", 0, "", 33},                  // 28 * 0.6 / 4 + 28 * 1.035466
        {"abcd", 0, "2-3(style:b;);", 40},    // 7 + 20 + 7 = 34
        {"abcd", 90, "", 15},                 // the height, 10 * 1.5
        {"abcd", 45, "", 34},                 // sin 45 * 15 + cos 45 * 33
        {"a", 0, "", 12},                     // never below 12
    };
    for (auto c : cases)
        EXPECT_EQ(MeasureRichText(c.text, c.rotation, c.rich, t, 0, settings), c.width)
            << c.text << " " << c.rich;

    // The default measurer draws with Qt's fonts.
    const QSize one = MeasureText("W", 0, t);
    const QSize many = MeasureText("WWWWWWWWWW", 0, t);
    EXPECT_GT(one.width(), 0);
    EXPECT_GT(one.height(), 0);
    EXPECT_GT(many.width(), 5 * one.width());
}

// Runs are written in text order, merged, within the text and never
// between the halves of a surrogate pair: given as they came, they once
// went out of order, past the end or twice, and LibreOffice dropped the
// formatting or showed lone surrogates.
TEST(XLSRichText, RunsAreSortedMergedClippedAndKeepPairsWhole)
{
    const QString pair = QStringLiteral("a\U0001F600bcd");  // a, high, low, b, c, d
    const struct {
        const char *rich;
        QString text;
        const char *runs;  // the normalized runs as a rich format text
    } cases[] = {
        {"3-4(style:i;);1-2(style:b;);", QStringLiteral("abcd"), "1-2(style:b;);3-4(style:i;);"},
        {"1-2(style:b;);1-2(style:b;);", QStringLiteral("abcd"), "1-2(style:b;);"},
        {"1-2(style:b;);3-4(style:b;);", QStringLiteral("abcd"), "1-4(style:b;);"},
        {"1-4(style:b;);2-3(style:i;);", QStringLiteral("abcd"), "1-1(style:b;);2-3(style:i;);4-4(style:b;);"},
        {"2-9(style:b;);", QStringLiteral("abc"), "2-3(style:b;);"},
        {"5-6(style:b;);", QStringLiteral("abc"), ""},
        {"0-1(style:b;);", QStringLiteral("abc"), ""},
        {"1-2(style:b;);", pair, "1-3(style:b;);"},
        {"3-4(style:i;);", pair, "2-4(style:i;);"},
        {"1-2(style:b;);3-3(style:i;);", pair, "1-1(style:b;);2-3(style:i;);"},
    };
    for (const auto &c : cases) {
        QByteArray got;
        for (const TRichRun &r : NormalizeRichRuns(c.rich, c.text))
            got += QByteArray::number(r.First) + '-' + QByteArray::number(r.Last) + '(' + r.Attributes + ");";
        EXPECT_EQ(got, QByteArray(c.runs)) << c.rich;
    }

    // Shared-string runs: a change of font where one starts, in order, none
    // at the end of the text.
    TVirtualFontTable t;
    const qint64 bold = ApplyRichAttributes("style:b;", 0, t);
    const qint64 italic = ApplyRichAttributes("style:i;", 0, t);
    EXPECT_EQ(RichFormatToSSTRuns("4-5(style:i;);1-2(style:b;);1-2(style:b;);", pair, 0, t).toHex(' '),
              QByteArray(runEntryBytes(0, bold) + runEntryBytes(3, italic) + runEntryBytes(5, 0)).toHex(' '));
}

// The setters refuse a run that ends past the text, and nothing changes.
TEST(XLSRichText, RunsPastTheTextAreRefusedAtTheSetters)
{
    XLSWorkbook::TWorkbook wb(1);
    XLSWorkbook::TCellRef cell = wb.Sheets()->GetSheet(0)->Cells()->GetCell(0, 0);
    cell->SetValue(QStringLiteral("abc"));
    cell->SetRichFormat("1-3(style:b;);");
    EXPECT_THROW(cell->SetRichFormat("2-4(style:i;);"), XLSBase::EXLSError);
    EXPECT_EQ(cell->RichFormat(), QByteArray("1-3(style:b;);"));

    XLSCellComment::TCellComments comments;
    XLSCellComment::TCellCommentRef note = comments.GetComment(0, 0);
    note->SetText(QStringLiteral("abc"));
    try {
        note->SetRichFormat("1-4(style:b;);");
        ADD_FAILURE();
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADARGUMENT);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("1-4"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(note->RichFormat().isEmpty());
    EXPECT_THROW(note->Assign(QStringLiteral("xy"), QStringLiteral("me"), "1-3(style:b;);", true),
                 XLSBase::EXLSError);
    EXPECT_EQ(note->Text(), QStringLiteral("abc"));
}
