// The base layer of the workbook library: errors, the memory stream, lists,
// hash tables, text conversions, packed cell parts, palette and units.

#include "XLSBase.h"
#include "XLSFormat.h"
#include "XLSHash.h"
#include "XLSLists.h"
#include "XLSStream.h"

#include "qvtest.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace XLSBase;

TEST(XLSBaseErrors, MessagesCarryCodeAndArguments)
{
    EXPECT_EQ(XLSErrorMessage(EXLS_NOERROR), QString());
    EXPECT_EQ(XLSErrorMessage(EXLS_INVALIDHLINK), "Invalid data. Error in hyperlink.");

    const EXLSError stream = EXLSError::CreateFmt(EXLS_STREAMNOTFOUND, "Workbook");
    EXPECT_EQ(stream.ErrorCode(), EXLS_STREAMNOTFOUND);
    EXPECT_EQ(stream.Message(), "Stream not found: Workbook. File format is not Excel 97 or higher.");
    EXPECT_STREQ(stream.what(), "Stream not found: Workbook. File format is not Excel 97 or higher.");

    const EXLSError formula = EXLSError::CreateWithText(EXLS_BADFORMULA, "=1+");
    EXPECT_EQ(formula.Message(), "Invalid formula. =1+");

    try {
        throw EXLSError(EXLS_BADROWCOL);
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Invalid row or column number.");
    }
}

TEST(XLSBaseStream, TypedValuesRoundTripLittleEndian)
{
    XLSStream::TEasyStream s;
    EXPECT_EQ(s.WriteByte(0xAB), 1);
    EXPECT_EQ(s.WriteWord(0x1234), 2);
    EXPECT_EQ(s.WriteDWord(0xDEADBEEF), 4);
    EXPECT_EQ(s.WriteBytes(QByteArray("xyz")), 3);
    EXPECT_EQ(s.Data(), QByteArray::fromHex("ab3412efbeadde78797a"));

    s.SetPosition(0);
    quint8 b = 0;
    quint16 w = 0;
    qint32 i = 0;
    QByteArray str;
    ASSERT_TRUE(s.ReadByte(b));
    ASSERT_TRUE(s.ReadWord(w));
    ASSERT_TRUE(s.ReadInt(i));
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(i, qint32(0xDEADBEEF));
    EXPECT_EQ(s.ReadableSize(), 3);

    // A read that does not fit reads nothing.
    EXPECT_FALSE(s.ReadString(str, 4));
    quint32 d = 7;
    EXPECT_FALSE(s.ReadDWord(d));
    EXPECT_EQ(d, 7u);
    EXPECT_EQ(s.Position(), 7);
    ASSERT_TRUE(s.ReadString(str, 3));
    EXPECT_EQ(str, "xyz");

    // Skipping past the end leaves nothing readable; a write fills the gap.
    s.SkipBytes(2);
    EXPECT_EQ(s.ReadableSize(), 0);
    EXPECT_FALSE(s.ReadByte(b));
    s.WriteByte(1);
    EXPECT_EQ(s.Size(), 13);
    EXPECT_EQ(s.Data().mid(10), QByteArray::fromHex("000001"));
}

TEST(XLSBaseLists, StringListAndStacks)
{
    XLSLists::TAnsiStringList l;
    EXPECT_EQ(l.Add("b"), 1);
    EXPECT_EQ(l.Add("a"), 2);
    EXPECT_EQ(l.Add("c"), 3);
    EXPECT_EQ(l.IndexOf("c"), 2);
    EXPECT_EQ(l.IndexOf("C"), -1);
    EXPECT_EQ(l.IndexOf("d"), -1);
    l.Delete(7);
    EXPECT_EQ(l.Count(), 3);
    l.Sort();
    EXPECT_EQ(l[0], "a");
    l.Delete(0);
    EXPECT_EQ(l.Count(), 2);

    XLSLists::TStack st;
    int x = 1, y = 2;
    EXPECT_EQ(st.Pop(), nullptr);
    st.Push(&x);
    st.Push(&y);
    EXPECT_TRUE(st.AtLeast(2));
    EXPECT_EQ(st.Peek(), &y);
    EXPECT_EQ(st.Pop(), &y);
    EXPECT_EQ(st.Pop(), &x);
    EXPECT_FALSE(st.AtLeast(1));

    XLSLists::TStringStack ss;
    ss.Push("one");
    ss.Push("two");
    EXPECT_EQ(ss.Peek(), "two");
    EXPECT_EQ(ss.Pop(), "two");
    EXPECT_EQ(ss.Pop(), "one");
    EXPECT_EQ(ss.Pop(), QByteArray());
}

TEST(XLSBaseHash, HashedListKeepsIndicesAfterRemovalAndKeyChange)
{
    struct Item {
        QByteArray key;
    };
    Item items[5] = {{"k0"}, {"k1"}, {"k2"}, {"k1"}, {"k4"}};
    // Few buckets so that keys share them.
    XLSHash::THashedList list(3, [](void *item, QByteArray &key) { key = static_cast<Item *>(item)->key; });
    for (Item &it : items)
        list.Add(&it);

    EXPECT_EQ(list.IndexByKey("k1"), 1);  // the first inserted of equal keys
    EXPECT_EQ(list.ItemByKey("k4"), &items[4]);
    EXPECT_EQ(list.ItemByKey("nope"), nullptr);
    EXPECT_FALSE(list.Found());

    list.RemoveItemByKey("k0");
    ASSERT_EQ(list.Count(), 4);
    const char *keys[] = {"k1", "k2", "k4"};
    const int expect[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.IndexByKey(keys[i]), expect[i]) << keys[i];
    list.RemoveItemByKey("k1");
    EXPECT_EQ(list.IndexByKey("k1"), 1);  // the duplicate, moved down

    const QByteArray old = items[2].key;
    items[2].key = "renamed";
    list.ItemKeyChanged(0, old);
    EXPECT_EQ(list.IndexByKey("renamed"), 0);
    EXPECT_EQ(list.IndexByKey("k2"), -1);

    EXPECT_THROW(XLSHash::THashTable(0, nullptr), XLSBase::EXLSError);
}

TEST(XLSBaseHash, VirtualDataTableSharesEqualRecords)
{
    XLSHash::TVirtualDataTable t;
    EXPECT_EQ(t.AddItem("rec-a"), 0);
    EXPECT_EQ(t.AddItem("rec-b"), 1);
    EXPECT_EQ(t.AddItem("rec-a"), 0);
    EXPECT_EQ(t.AddItemWithDuplicates("rec-a"), 2);
    EXPECT_EQ(t.FindItem("rec-a"), 0);
    EXPECT_EQ(t.FindItem("rec-c"), -1);
    EXPECT_EQ(t.ChangeItem("rec-b", "rec-b"), 1);  // unchanged: no new record
    EXPECT_EQ(t.Count(), 3);
    EXPECT_EQ(t.ChangeItem("rec-b", "rec-c"), 3);
    EXPECT_EQ(t.Item(3), "rec-c");
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.FindItem("rec-a"), -1);
}

TEST(XLSBaseText, FlaggedCharsCompressOnlyBelow256)
{
    struct Case {
        QString text;
        QByteArray flagged;
    };
    const Case cases[] = {
        {"", QByteArray("\x00", 1)},
        {"Abc", QByteArray("\x00" "Abc", 4)},
        {QString::fromUtf8("Caf\u00e9"), QByteArray("\x00" "Caf\xe9", 5)},
        {QString::fromUtf8("a\u20acb"), QByteArray("\x01" "a\x00\xac\x20" "b\x00", 7)},
        {QString::fromUtf8("\u0416"), QByteArray("\x01\x16\x04", 3)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WideToFlaggedChars(c.text), c.flagged) << c.text.toStdString();
        QString back = "unchanged";
        FlaggedBytesToWide(c.flagged, back);
        EXPECT_EQ(back, c.text);
    }
    QString keep = "keep";
    FlaggedBytesToWide(QByteArray(), keep);
    FlaggedBytesToWide(QByteArray("\x05xy"), keep);
    EXPECT_EQ(keep, "keep");
}

TEST(XLSBaseText, CodePageConversions)
{
    // 0x80 is the euro sign in windows-1252: a byte text holding it is not
    // compressible although the byte itself is below 256.
    EXPECT_EQ(CodePageToWide(QByteArray("\x80\xe9")), QString::fromUtf8("\u20ac\u00e9"));
    EXPECT_EQ(AnsiToFlaggedChars(QByteArray("\x80")), QByteArray("\x01\xac\x20", 3));
    EXPECT_EQ(AnsiToFlaggedChars(QByteArray("ab\xe9")), QByteArray("\x00" "ab\xe9", 4));
    EXPECT_EQ(WideToCodePage(QString::fromUtf8("\u20ac")), QByteArray("\x80"));
    // Characters the code page lacks become "?", in single- and double-byte
    // code pages alike.
    EXPECT_EQ(WideToCodePage(QString::fromUtf8("a\u0416b")), QByteArray("a?b"));
    EXPECT_EQ(WideToCodePage(QString::fromUtf8("\u0416\u00e9"), 932), QByteArray("\x84\x47?"));

    EXPECT_EQ(CodePageToWide(QByteArray("\xc6"), 1251), QString::fromUtf8("\u0416"));
    EXPECT_EQ(CodePageToWideBytes(QByteArray("\xc6"), 1251), QByteArray("\x16\x04", 2));
    EXPECT_EQ(WideBytesToCodePage(QByteArray("\x16\x04", 2), 1251), QByteArray("\xc6"));

    char16_t buf[3] = {1, 1, 1};
    EXPECT_EQ(CodePageToWideBuffer(QByteArray("\xc6\xc6\xc6"), buf, 3, 1251), 2);
    EXPECT_EQ(buf[1], u'\u0416');
    EXPECT_EQ(buf[2], 0);

    EXPECT_EQ(AnsiToWideBytes("ab"), QByteArray("a\0b\0", 4));
    EXPECT_EQ(BytesToWide(WideToBytes(QString::fromUtf8("x\u0416"))), QString::fromUtf8("x\u0416"));
    EXPECT_TRUE(IsSingleByteUTF16(QByteArray("a\0b\0", 4)));
    EXPECT_FALSE(IsSingleByteUTF16(QByteArray("\x16\x04", 2)));
}

// Every byte of a few code pages, decoded by Python's codecs: our
// conversions must agree both ways wherever the code page defines the byte.
TEST(XLSBaseText, CodePagesAgreeWithPython)
{
    const QString script = QStringLiteral(
        "import json\n"
        "out = {}\n"
        "for cp in (1250, 1251, 1252, 1253, 1254, 1257):\n"
        "    m = {}\n"
        "    for b in range(32, 256):\n"
        "        try:\n"
        "            m[b] = ord(bytes([b]).decode('cp%d' % cp))\n"
        "        except UnicodeDecodeError:\n"
        "            pass\n"
        "    out[str(cp)] = m\n"
        "print(json.dumps(out))\n");
    QString out;
    ASSERT_EQ(qvtest::runProgram(qvtest::systemPython(), {"-c", script}, &out), 0);
    const QJsonObject pages = QJsonDocument::fromJson(out.toUtf8()).object();
    ASSERT_EQ(pages.size(), 6);
    for (auto page = pages.begin(); page != pages.end(); ++page) {
        const int cp = page.key().toInt();
        const QJsonObject m = page.value().toObject();
        ASSERT_GT(m.size(), 200);
        for (auto it = m.begin(); it != m.end(); ++it) {
            const QByteArray byte(1, char(it.key().toInt()));
            const QString ch(QChar(char16_t(it.value().toInt())));
            EXPECT_EQ(CodePageToWide(byte, cp), ch) << page.key().toStdString() << " byte " << it.key().toStdString();
            EXPECT_EQ(WideToCodePage(ch, cp), byte) << page.key().toStdString() << " byte " << it.key().toStdString();
        }
    }
}

TEST(XLSBaseText, ReplaceAndCase)
{
    EXPECT_EQ(WideStringReplaceAll("aaa", "a", "aa"), "aaaaaa");  // no rescanning
    EXPECT_EQ(WideStringReplaceAll("a.b.c", ".", ""), "abc");
    EXPECT_EQ(WideStringReplaceAll("Ab", "a", "x"), "Ab");  // case-sensitive

    EXPECT_EQ(WideLowerCase(QString::fromUtf8("HTTP://\u00c0X")), QString::fromUtf8("http://\u00e0x"));
    EXPECT_EQ(AnsiUpperCaseEach(QByteArray("ab\xe9\0z", 5)), QByteArray("AB\xc9\0Z", 5));
    // Cyrillic in windows-1251: 0xE6 is "ж", upper case 0xC6.
    EXPECT_EQ(AnsiUpperCaseEach(QByteArray("\xe6"), 1251), QByteArray("\xc6"));
}

// A text from a file as a message quotes it: what could break the message
// into lines, or hide or turn what follows, shown by its code; every
// other character, a whole surrogate pair too, as it is.
TEST(XLSBaseText, TextsInMessagesShowControlCharactersByTheirCodes)
{
    const struct {
        QString text, shown;
    } cases[] = {
        {QStringLiteral("Données 1"), QStringLiteral("Données 1")},
        {QStringLiteral("a\nb\r\tc"), QStringLiteral("a\\nb\\r\\tc")},
        {QString(QChar(0x01)) + QChar(0x1B) + QChar(0x7F) + QChar(0x85) + QChar(0x9F),
         QStringLiteral("\\x01\\x1B\\x7F\\x85\\x9F")},
        {QStringLiteral("x") + QChar(0x2028) + QChar(0x2029) + QChar(0x202E) + QChar(0x2067) + QChar(0x200F),
         QStringLiteral("x\\u2028\\u2029\\u202E\\u2067\\u200F")},
        {QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00),
         QStringLiteral("\\uD800a\\uDC00")},
        {QString::fromUtf8("\xF0\x9F\x98\x80 \xE2\x82\xAC"), QString::fromUtf8("\xF0\x9F\x98\x80 \xE2\x82\xAC")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextInMessage(c.text), c.shown) << c.text.toStdString();
}

TEST(XLSBaseCellParts, SetGetReplaceRemove)
{
    const QByteArray M = CellDataPartMarker;
    QByteArray data;
    SetCellDataPart(data, "F", "SUM(A1)");
    SetCellDataPart(data, "H", "http://x");
    EXPECT_EQ(data, QByteArray(M + "F" + M + "SUM(A1)" + M + M + "H" + M + "http://x" + M));
    EXPECT_EQ(GetCellDataPart(data, "F"), "SUM(A1)");
    EXPECT_EQ(GetCellDataPart(data, "R"), QByteArray());

    SetCellDataPart(data, "F", "1");  // twice: one part
    EXPECT_EQ(data.count(QByteArray(M + "F" + M)), 1);
    EXPECT_EQ(GetCellDataPart(data, "F"), "1");
    EXPECT_EQ(GetCellDataPart(data, "H"), "http://x");

    SetCellDataPart(data, "F", "");  // empty value removes it
    EXPECT_EQ(data, QByteArray(M + "H" + M + "http://x" + M));

    // A value whose closing marker is missing reads as empty, and setting the
    // key again keeps what stood before it.
    QByteArray broken = M + "H" + M + "a" + M + M + "L" + M + "x";
    EXPECT_EQ(GetCellDataPart(broken, "L"), QByteArray());
    SetCellDataPart(broken, "L", "\x01");
    EXPECT_EQ(GetCellDataPart(broken, "H"), "a");
    EXPECT_EQ(GetCellDataPart(broken, "L"), "\x01");
}

TEST(XLSBasePalette, NearestEntryAndFileIndices)
{
    using namespace XLSFormat;
    EXPECT_EQ(ColorToXLColorIndex(Qt::black), 1);  // never 57 or 58
    EXPECT_EQ(ColorToXLColorIndex(QColor(255, 0, 0)), 3);
    EXPECT_EQ(XLColorToRGB(3), MakeRGBValue(255, 0, 0));
    EXPECT_EQ(XLColorToRGB(57), 0u);
    // 0x408000 lies exactly between entries 10 (0x008000) and 12 (0x808000)
    // and goes to the lower entry.
    EXPECT_EQ(RGBToXLColorIndex(MakeRGBValue(0x40, 0x80, 0x00)), 10);
    EXPECT_EQ(RGBToXLColorIndex(MakeRGBValue(0x00, 0x80, 0x00)), 10);
    EXPECT_EQ(RGBToXLColorIndex(MakeRGBValue(0x80, 0x80, 0x00)), 12);
    EXPECT_EQ(ColorDistance(MakeRGBValue(0, 0, 0), MakeRGBValue(3, 4, 0)), 5);
    EXPECT_EQ(XLColorToRGB(56), MakeRGBValue(0x33, 0x33, 0x33));  // file index 63

    EXPECT_EQ(XLColorToPaletteIndex(1), 8);
    EXPECT_EQ(XLColorToPaletteIndex(58), 65);
    const struct {
        quint16 file;
        int entry;
    } idx[] = {{8, 1}, {65, 58}, {0, 1}, {2, 3}, {7, 8}, {66, 1}, {0x7FFF, 1}, {10, 3}};
    for (auto c : idx)
        EXPECT_EQ(PaletteIndexToXLColor(c.file), c.entry) << c.file;

    TPalette own = DefaultPalette();
    own[0] = MakeRGBValue(1, 2, 3);
    EXPECT_EQ(XLColorToRGB(1, own), MakeRGBValue(1, 2, 3));
    EXPECT_EQ(RGBToXLColorIndex(MakeRGBValue(1, 2, 3), own), 1);
    EXPECT_EQ(XLColorToRGB(1), 0u);
}

// The default palette as an independent reader of the file format has it.
TEST(XLSBasePalette, DefaultPaletteAgreesWithXlrd)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    QString out;
    ASSERT_EQ(qvtest::runProgram(qvtest::systemPython(),
                                 {"-c", "import xlrd.formatting as f\n"
                                        "print(' '.join('%d,%d,%d' % c for c in f.excel_default_palette_b8))"},
                                 &out),
              0);
    const QStringList colours = out.trimmed().split(' ');
    ASSERT_EQ(colours.size(), 56);
    for (int i = 0; i < 56; ++i) {
        const QStringList rgb = colours.at(i).split(',');
        EXPECT_EQ(XLSFormat::DefaultPalette()[size_t(i)],
                  XLSFormat::MakeRGBValue(rgb.at(0).toInt(), rgb.at(1).toInt(), rgb.at(2).toInt()))
            << "file index " << i + 8;
    }
    EXPECT_EQ(XLSFormat::DefaultPalette()[56], 0u);
    EXPECT_EQ(XLSFormat::DefaultPalette()[57], 0u);
}

TEST(XLSBaseUnits, ColumnWidthsRowHeightsBorders)
{
    using namespace XLSFormat;
    EXPECT_NEAR(PixelsToColumnWidth(11), 0.9174, 1e-9);
    EXPECT_DOUBLE_EQ(PixelsToColumnWidth(12), 1.0);
    EXPECT_DOUBLE_EQ(PixelsToColumnWidth(64), 59.0 / 7);
    EXPECT_DOUBLE_EQ(ColumnWidthToPixels(1), 12);
    EXPECT_NEAR(ColumnWidthToPixels(0.5), 0.5 / 0.0834, 1e-9);
    // 8.43 characters: 64.01 px, 2340.94 units.
    EXPECT_EQ(ColumnWidthToBIFF(8.43), 2341);
    EXPECT_NEAR(BIFFToColumnWidth(ColumnWidthToBIFF(10)), 10, 0.01);
    EXPECT_DOUBLE_EQ(PixelsToRowHeight(20), 15);
    EXPECT_DOUBLE_EQ(RowHeightToPixels(15), 20);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);

    const TXLBorderStyle two[] = {bsThick, bsDouble, bsMediumDashed, bsMediumDashDot, bsMediumDashDotDot};
    for (auto s : two)
        EXPECT_EQ(BorderStyleWidthPx(s), 2) << int(s);
    EXPECT_EQ(BorderStyleWidthPx(bsMedium), 1);
    EXPECT_EQ(BorderStyleWidthPx(bsThin), 1);
}
