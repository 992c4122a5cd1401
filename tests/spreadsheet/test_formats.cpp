// Cell formats (XF table and record) and number formats: the format list,
// kinds, and display texts of values through the built-in formats, compared
// with what those formats are defined to show.

#include "XLSBase.h"
#include "XLSFormatStr.h"
#include "XLSFormatXF.h"
#include "qvtest.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this overload for QString values, so failure messages show the text in quotes
// rather than as raw bytes.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace XLSFormatXF;
using namespace XLSFormatStr;
using namespace XLSFormat;

namespace {

// United States English, fixed here so that the tests do not follow the
// machine's locale.
TFormatSettings usSettings()
{
    TFormatSettings fs;
    // The lists are indexed from January and from Sunday at 0. 15 March 2023 is a Wednesday, index
    // 3, which the tests below show as Wed and Wednesday.
    fs.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    fs.LongMonthNames = {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                         "October", "November", "December"};
    fs.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    fs.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return fs;
}

// German-style separators with the symbol after the number and a minus sign
// for negative amounts.
TFormatSettings germanSettings()
{
    TFormatSettings fs = usSettings();
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    fs.DateSeparator = '.';
    fs.CurrencyString = QString::fromUtf8("\u20ac");
    // With these two codes, amounts show as number, space, symbol, and negatives get a leading
    // minus: 1.234,50 € and -1.234,50 €. A German QLocale yields the same 3 and 8, as checked at
    // the end of the locale test.
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.ShortDateFormat = "dd.mm.yyyy";
    // nn stands for minutes here, so format 22 shows 13:05 after the short date 15.03.2023.
    fs.ShortTimeFormat = "hh:nn";
    return fs;
}

// Each test starts from US settings. A test may replace FormatSettings, and the change ends with
// that test's fixture.
class XLSNumberFormats : public ::testing::Test {
protected:
    // The settings the values are shown in (each workbook carries its own).
    TFormatSettings FormatSettings = usSettings();
};

// 2023-03-15 13:05:09
const double Stamp = 45000 + (13 * 3600 + 5 * 60 + 9) / 86400.0;

// Looks up the stored string of a built-in number through its list position. Only numbers that
// have an entry may be passed: 23, for one, has position -1.
QString builtIn(int ifmt)
{
    return BuiltInFormats().at(BuiltInFormatPosition(ifmt)).FormatString;
}

}  // namespace

TEST(XLSCellFormats, EqualFormatsShareOneIndex)
{
    TVirtualXFTable t;
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.DefaultIndex(), 0);
    EXPECT_TRUE(IsDefaultFormat(t.GetItem(0)));

    // Building the same solid red fill twice returns index 1 both times, because an equal entry is
    // found instead of a new one being added.
    for (int cell = 0; cell < 2; ++cell) {
        TXFData &xf = t.LoadXFToBuffer(0);
        xf.FillPattern = xlPatternSolid;
        xf.BgColor = 3;
        EXPECT_EQ(t.SaveChangedBuffer(), 1);
    }
    // Edits through the returned reference and through t.FData reach the same buffer. Restoring no
    // pattern and the background colour makes it equal to the default again, so the save gives 0
    // with no new entry.
    t.LoadXFToBuffer(1).FillPattern = xlPatternNone;
    t.FData.BgColor = xlColorBackground;
    EXPECT_EQ(t.SaveChangedBuffer(), 0);
    EXPECT_EQ(t.Count(), 2);

    // After reading a file into a cleared table the default is looked up, or
    // added.
    t.Clear();
    // SaveChangedBufferWithDuplicates appends even an equal entry, so saving the same unlocked
    // format twice gives 0 and then 1. Neither is the default, so the first UpdateDefaultIndex
    // appends it at 2 and the second finds it there, leaving 3 entries.
    t.LoadXFToBuffer(0).Locked = false;
    EXPECT_EQ(t.SaveChangedBufferWithDuplicates(), 0);
    EXPECT_EQ(t.SaveChangedBufferWithDuplicates(), 1);
    EXPECT_EQ(t.UpdateDefaultIndex(), 2);
    EXPECT_EQ(t.UpdateDefaultIndex(), 2);
    EXPECT_EQ(t.Count(), 3);

    struct {
        const char *what;
        void (*change)(TXFData &);
        bool isDefault;
    } cases[] = {
        {"font", [](TXFData &x) { x.FontIndex = 3; }, true},
        {"alignment", [](TXFData &x) { x.HAlign = xlHAlignRight; }, true},
        {"colour", [](TXFData &x) { x.FgColor = 5; }, true},
        {"number format", [](TXFData &x) { x.FormatIndex = 2; }, false},
        {"wrap", [](TXFData &x) { x.Wrap = true; }, false},
        {"unlocked", [](TXFData &x) { x.Locked = false; }, false},
        {"border", [](TXFData &x) { x.BottomBorderStyle = bsThin; }, false},
        {"indent", [](TXFData &x) { x.Indent = 1; }, false},
    };
    // Per the table, a change of font, horizontal alignment or foreground colour alone still
    // counts as default. Changes of number format, wrap, lock, border or indent do not.
    for (auto &c : cases) {
        TXFData x;
        c.change(x);
        EXPECT_EQ(IsDefaultFormat(x), c.isDefault) << c.what;
    }
}

TEST(XLSCellFormats, XFRecordLayoutAndRoundTrip)
{
    // The default cell format.
    EXPECT_EQ(BuildXFRecord(TXFData()), QByteArray::fromHex("00000000" "0100" "2000" "0004" "0000" "0000" "00000000" "c020"));

    TXFData red;
    red.FillPattern = xlPatternSolid;
    red.BgColor = 3;  // red: file index 10 in bits 0-6 of the pattern colours
    const QByteArray body = BuildXFRecord(red);
    EXPECT_EQ(quint8(body.at(18)) & 0x7F, 10);
    // Compared with the default body, only byte 17 changes: bytes 14 to 17 read little-endian as
    // 0x04000000, that is 1 in the top six bits, where the solid fill lands.
    EXPECT_EQ(body.mid(14, 4), QByteArray::fromHex("00000004"));

    TXFData style;
    style.StyleXF = true;
    // Bytes 4 and 5 read as 0xFFF5 for a style format. Unlocking clears bit 0 alone, giving
    // 0xFFF4.
    EXPECT_EQ(BuildXFRecord(style).mid(4, 2), QByteArray::fromHex("f5ff"));
    style.Locked = false;
    EXPECT_EQ(BuildXFRecord(style).mid(4, 2), QByteArray::fromHex("f4ff"));

    TXFData full;
    full.FontIndex = 5;
    full.FormatIndex = 164;
    full.HAlign = xlHAlignCenterAcrossSelection;
    full.VAlign = xlVAlignTop;
    full.Rotation = 90;
    full.Wrap = true;
    full.FillPattern = xlPatternGray8;
    full.FgColor = 12;
    full.BgColor = 40;
    full.Indent = 15;
    full.LeftBorderStyle = bsThin;
    full.LeftBorderColor = 4;
    full.RightBorderStyle = bsSlantedDashDot;
    full.RightBorderColor = 58;
    full.TopBorderStyle = bsDouble;
    full.TopBorderColor = 1;
    full.BottomBorderStyle = bsHair;
    full.BottomBorderColor = 56;
    full.Locked = false;
    TXFData border;
    border.TopBorderStyle = bsMedium;
    border.TopBorderColor = 7;
    // Every field set above, including all four borders with their colours, survives building and
    // parsing the record unchanged.
    for (const TXFData &x : {TXFData(), red, style, full, border})
        EXPECT_EQ(ParseXFRecord(BuildXFRecord(x)), x);

    // Merge is not kept in the record; an undrawn border writes no colour.
    TXFData merged;
    merged.Merge = true;
    merged.LeftBorderColor = 9;
    // Byte 8 carries bit 0x20 when Merge is set, yet parsing back yields Merge false, so a round
    // trip through the record drops the flag.
    EXPECT_EQ(quint8(BuildXFRecord(merged).at(8)) & 0x20, 0x20);
    EXPECT_EQ(BuildXFRecord(merged).mid(12, 2), QByteArray::fromHex("0000"));
    EXPECT_FALSE(ParseXFRecord(BuildXFRecord(merged)).Merge);

    try {
        // The default body above is 20 bytes, so 19 bytes are one short and raise
        // EXLS_NOTENOUGHBUFFER.
        ParseXFRecord(body.left(19));
        ADD_FAILURE() << "short XF body accepted";
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_NOTENOUGHBUFFER);
    }
}

TEST(XLSNumberFormatList, BuiltInAndCustomNumbers)
{
    TFormatStrings f;
    // List positions differ from format numbers: the 36 built-in entries reach number 49, position
    // 22 holds number 42, and number 4 sits at position 26.
    ASSERT_EQ(f.FormatsCount(), 36);
    EXPECT_EQ(f.MaxIfmt(), 49);
    EXPECT_EQ(f.GetFormat(22).ifmt, 42);
    EXPECT_EQ(f.GetFormat(22).FormatString, "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)");
    EXPECT_EQ(f.GetFormat(24).FormatString, "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)");
    EXPECT_EQ(f.GetFormat(25).FormatString, "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)");
    EXPECT_EQ(BuiltInFormatPosition(4), 26);
    EXPECT_EQ(BuiltInFormatPosition(23), -1);

    // Custom numbers count upward from 164. After 164 and 165, an explicit 170 lands at position
    // 38, behind the 36 built-ins and the two customs. The next AddFormat then takes 171, one
    // above the highest in use, rather than the free 166. An existing number keeps its position
    // and only gets the new string.
    EXPECT_EQ(f.GetFormat(f.AddFormat("0.000")).ifmt, 164);
    EXPECT_EQ(f.GetFormat(f.AddFormat("0.0000")).ifmt, 165);
    EXPECT_EQ(f.AddFormatAndIfmt("#.#", 170), 38);
    EXPECT_EQ(f.GetFormat(f.AddFormat("00")).ifmt, 171);
    EXPECT_EQ(f.AddFormatAndIfmt("0.0", 2), 2);  // replaced in place
    EXPECT_EQ(f.GetFormat(2).FormatString, "0.0");
    EXPECT_EQ(f.IndexOfIfmt(170), 38);
    EXPECT_EQ(f.IndexOfIfmt(300), -1);
    EXPECT_FALSE(IsCustomFormatNumber(163));
    EXPECT_TRUE(IsCustomFormatNumber(164));
}

TEST(XLSNumberFormatList, Kinds)
{
    const struct {
        int ifmt;
        const char *kind;
    } byNumber[] = {{0, "general"}, {1, "double"}, {13, "double"}, {14, "date"}, {22, "date"}, {23, ""},
                    {37, "double"}, {44, "double"}, {45, "date"}, {47, "date"}, {48, "double"}, {49, "text"},
                    {164, ""}};
    // Numbers with no built-in entry, 23 and 164 here, give an empty kind.
    for (auto c : byNumber)
        EXPECT_EQ(BuiltInFormatKind(c.ifmt), c.kind) << c.ifmt;

    const struct {
        const char *format;
        const char *kind;
    } byString[] = {{"", "general"}, {"GENERAL", "general"}, {"@", "text"}, {"[$-409]h:mm AM/PM", "date"},
                    {"0.0%", "double"}, {"0", "integer"}, {"MM:SS.0", "date"}, {"#,##0", "double"},
                    {"yyyy-mm-dd", "date"}, {"# ?/?", "integer"},
                    // Fractions of a second are no digits of a number.
                    {"yyyy-mm-dd hh:mm:ss.000", "date"}, {"hh:mm:ss.00", "date"}, {"hh:mm:ss.0", "date"},
                    {"[h]:mm:ss.00", "date"}, {"HH:MM:SS.000", "date"}, {"0.00 \"s\"", "double"}};
    for (auto c : byString)
        EXPECT_EQ(FormatStringKind(c.format), c.kind) << c.format;
}

// The kinds of the built-in format numbers as an independent reader of the
// file format classifies them (general, number, date, text).
TEST(XLSNumberFormatList, BuiltInKindsAgreeWithXlrd)
{
    // Runs only where Python with xlrd is available. The script prints every built-in number as
    // number=kind, mapping xlrd's four categories to this code's kind names, separated by spaces.
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    QString out;
    ASSERT_EQ(qvtest::runProgram(qvtest::systemPython(),
                                 {"-c", "import xlrd.formatting as f\n"
                                        "names = {f.FGE: 'general', f.FNU: 'double', f.FDT: 'date', f.FTX: 'text'}\n"
                                        "print(' '.join('%d=%s' % (k, names[v]) for k, v in f.std_format_code_types.items()))"},
                                 &out),
              0);
    QHash<int, QString> theirs;
    for (const QString &pair : out.trimmed().split(' ')) {
        const QStringList kv = pair.split('=');
        theirs.insert(kv.at(0).toInt(), kv.at(1));
    }
    for (const TNumberFormat &f : BuiltInFormats()) {
        ASSERT_TRUE(theirs.contains(f.ifmt)) << f.ifmt;
        EXPECT_EQ(BuiltInFormatKind(f.ifmt), theirs.value(f.ifmt)) << f.ifmt;
        // The format strings classify the same way (integers are numbers).
        const QString byString = FormatStringKind(f.FormatString);
        // xlrd has a single number category, so an integer kind from the format string is compared
        // as double.
        EXPECT_EQ(byString == "integer" ? QString("double") : byString, theirs.value(f.ifmt)) << f.ifmt;
    }
}

TEST_F(XLSNumberFormats, BuiltInFormatsShowWhatTheyAreDefinedToShow)
{
    // 1.005 is stored just below 1.005, so showing 1.01 means rounding does not follow the raw
    // binary value. 9.999 rounds to 10.00 and moves to exponent +01. 1.5 days plus 309 seconds
    // make 36 hours, 5 minutes and 9 seconds, the hours not wrapping at 24. Format 48 keeps
    // exponents at multiples of 3, so 12345 gives 12.3E+3. Midnight shows as 12:00 AM, not 0:00.
    const struct {
        int ifmt;
        double value;
        const char *text;
    } cases[] = {
        {0, 1234.5, "1234.5"},
        {0, 0.1, "0.1"},
        {1, 1234.5, "1235"},
        {1, 2.5, "3"},  // halves round away from zero
        {1, -1234.5, "-1235"},
        {2, 1.005, "1.01"},
        {2, -0.001, "0.00"},
        {3, 1234567.5, "1,234,568"},
        {3, -1234.5, "-1,235"},
        {3, 0, "0"},
        {4, 1234.5, "1,234.50"},
        {4, 0.5, "0.50"},
        {5, 1234.5, "$1,235"},
        {5, -1234.5, "($1,235)"},
        {6, -1234.5, "($1,235)"},
        {7, 1234.5, "$1,234.50"},
        {8, -0.5, "($0.50)"},
        {9, 0.125, "13%"},
        {10, 0.125, "12.50%"},
        {11, 1234.5, "1.23E+03"},
        {11, 0.000123, "1.23E-04"},
        {11, 9.999, "1.00E+01"},
        {12, 0.75, " 3/4"},
        {12, 1.75, "1 3/4"},
        {12, 3, "3 "},
        {13, 0.333, " 1/3"},
        {13, 2.5, "2 1/2"},
        {14, Stamp, "03/15/23"},
        {15, Stamp, "15-Mar-23"},
        {16, Stamp, "15-Mar"},
        {17, Stamp, "Mar-23"},
        {18, Stamp, "1:05 PM"},
        {18, 0.25, "6:00 AM"},
        {18, 0.0, "12:00 AM"},
        {19, Stamp, "1:05:09 PM"},
        {20, Stamp, "13:05"},
        {21, Stamp, "13:05:09"},
        {22, Stamp, "03/15/23 13:05"},
        {37, 1234.5, "1,235"},
        {37, -1234.5, "(1,235)"},
        {39, -1234.5, "(1,234.50)"},
        {40, 1234.5, "1,234.50"},
        {41, 1234.5, " 1,235"},
        {41, -1234.5, " (1,235)"},
        {42, 1234.5, "$ 1,235"},
        {42, -1234.5, "$ (1,235)"},
        {42, 0, "$ -"},
        {44, 1234.5, "$ 1,234.50"},
        {44, 0, "$ -"},
        {45, Stamp, "05:09"},
        {46, 1.5 + 309 / 86400.0, "36:05:09"},
        {47, (5 * 60 + 12.34) / 86400, "05:12.3"},
        {48, 1234.5, "1.2E+3"},
        {48, 12345, "12.3E+3"},
        {48, 0.001234, "1.2E-3"},
        {49, 12, "12"},
    };
    for (auto c : cases)
        EXPECT_EQ(FormatValueAsText(c.value, c.ifmt, builtIn(c.ifmt), FormatSettings), c.text) << c.ifmt << " " << c.value;
}

TEST_F(XLSNumberFormats, CustomFormatStrings)
{
    // [mm] counts elapsed minutes, so one hour and 61 seconds (3661 seconds) gives 61:01. # ?/8
    // holds the denominator at 8, and 0.3 * 8 = 2.4 rounds to 2. #.## shows no digits for a zero
    // fraction but keeps the point. A third section serves zero.
    const struct {
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        {"0.0%", 0.5, "50.0%"},
        {"[Red]0.00;[Blue]-0.00", -1.5, "-1.50"},  // the section's own minus, no second one
        {"0;-0", -5, "-5"},
        {"0;0", -5, "-5"},
        {"0.00_);(0.00)", -1.5, "(1.50)"},
        {"#,##0;(#,##0);\"zero\"", 0, "zero"},
        {"[$-409]h:mm AM/PM", 0.75, "6:00 PM"},
        {"yyyy-mm-dd", 45000, "2023-03-15"},
        {"dddd, mmmm d, yyyy", 45000, "Wednesday, March 15, 2023"},
        {"ddd d mmm", 45000, "Wed 15 Mar"},
        {"mmmmm yy", 45000, "March 23"},
        {"[mm]:ss", 1 / 24.0 + 61 / 86400.0, "61:01"},
        {"# ?/8", 2.3, "2 2/8"},
        {"#.##", 5, "5."},
        {"000-00", 12345, "123-45"},
        {"\"Total: \"#,##0", 1000, "Total: 1,000"},
        {"0.00E+00", 0, "0.00E+00"},
    };
    for (auto c : cases)
        EXPECT_EQ(FormatValueAsText(c.value, 164, c.format, FormatSettings), c.text) << c.format << " " << c.value;

    // With an empty format a number shows in general form: 1e20 becomes 1E20, with no plus sign or
    // padding.
    EXPECT_EQ(FormatNumberValue(-1234.5, "", FormatSettings), "-1234.5");
    EXPECT_EQ(FormatNumberValue(1e20, "", FormatSettings), "1E20");
    EXPECT_EQ(FormatDateValue(-1, "yyyy", FormatSettings), "-1");
    // Fractions of a second round to the digits shown.
    EXPECT_EQ(FormatDateValue(0.5 + 1.236 / 86400, "h:mm:ss.00", FormatSettings), "12:00:01.24");
    // 59.6 seconds round up to 60 when only whole seconds are shown, carrying into the minutes:
    // 12:00:59.6 becomes 12:01:00.
    EXPECT_EQ(FormatDateValue(0.5 + 59.6 / 86400, "h:mm:ss", FormatSettings), "12:01:00");  // before the first day: the number
}

TEST_F(XLSNumberFormats, ValuesOfEveryKind)
{
    // An empty value gives an empty text, text passes through whatever the format, and booleans
    // show TRUE or FALSE under any format number.
    EXPECT_EQ(FormatValueAsText(QVariant(), 4, QString(), FormatSettings), "");
    EXPECT_EQ(FormatValueAsText(QString("12"), 4, QString(), FormatSettings), "12");
    EXPECT_EQ(FormatValueAsText(true, 0, QString(), FormatSettings), "TRUE");
    EXPECT_EQ(FormatValueAsText(false, 2, QString(), FormatSettings), "FALSE");
    EXPECT_EQ(FormatValueAsText(QByteArray("caf\xe9"), 0, QString(), FormatSettings), QString::fromUtf8("caf\u00e9"));
    // Byte text is read in the code page given.
    EXPECT_EQ(FormatValueAsText(QByteArray("\xc6"), 0, QString(), FormatSettings, 1251),
              QString::fromUtf8("\u0416"));

    // An empty format string falls back to the number's display pattern.
    EXPECT_EQ(FormatValueAsText(1234.5, 4, QString(), FormatSettings), "1,234.50");
    // With no format string, a built-in number takes its display pattern for the settings, which
    // can differ from the stored string: format 14 gives 3/15/2023 here but 03/15/23 through its
    // stored string. Number 200 has no entry, so the value shows in general form.
    EXPECT_EQ(FormatValueAsText(1234.5, 5, QString(), FormatSettings), "$1,235");
    EXPECT_EQ(FormatValueAsText(-1234.5, 7, QString(), FormatSettings), "($1,234.50)");
    EXPECT_EQ(FormatValueAsText(-1234.5, 38, QString(), FormatSettings), "(1,235)");
    EXPECT_EQ(FormatValueAsText(Stamp, 14, QString(), FormatSettings), "3/15/2023");
    EXPECT_EQ(FormatValueAsText(Stamp, 22, QString(), FormatSettings), "3/15/2023 1:05 PM");
    EXPECT_EQ(FormatValueAsText(12.5, 200, QString(), FormatSettings), "12.5");

    // Dates: through a date format, or the short date format otherwise.
    const QDateTime dt(QDate(2023, 3, 15), QTime(13, 5, 9));
    // A date value uses a date format when given one. With General, or with a number format such
    // as 0.00, it falls back to the short date.
    EXPECT_EQ(FormatValueAsText(dt, 20, "h:mm", FormatSettings), "13:05");
    EXPECT_EQ(FormatValueAsText(QDate(2023, 3, 15), 0, "General", FormatSettings), "3/15/2023");
    EXPECT_EQ(FormatValueAsText(dt, 2, "0.00", FormatSettings), "3/15/2023");
}

TEST_F(XLSNumberFormats, LocaleSeparatorsAndCurrency)
{
    FormatSettings = germanSettings();
    // Under the German settings the separators swap, and the format's parenthesised second section
    // still applies to negatives.
    EXPECT_EQ(FormatValueAsText(1234.5, 39, "#,##0.00_);(#,##0.00)", FormatSettings), "1.234,50");
    EXPECT_EQ(FormatValueAsText(-1234.5, 39, "#,##0.00_);(#,##0.00)", FormatSettings), "(1.234,50)");
    EXPECT_EQ(LocaleCurrencyFormat(7, FormatSettings), QString::fromUtf8("#,##0.00 \"\u20ac\";-#,##0.00 \"\u20ac\""));
    EXPECT_EQ(FormatValueAsText(1234.5, 7, QString(), FormatSettings), QString::fromUtf8("1.234,50 \u20ac"));
    EXPECT_EQ(FormatValueAsText(-1234.5, 7, QString(), FormatSettings), QString::fromUtf8("-1.234,50 \u20ac"));
    // The locale pattern for 39 has a negative section without parentheses, so with no format
    // string -1234.5 gives -1.234,50 rather than the (1.234,50) produced by the explicit string.
    EXPECT_EQ(LocaleNumberFormat(39, FormatSettings), "#,##0.00_;#,##0.00");
    EXPECT_EQ(FormatValueAsText(-1234.5, 39, QString(), FormatSettings), "-1.234,50");
    // Built-in date patterns take the locale's date separator, so format 15 becomes dd.mmm.yy.
    // Format 22 joins the short date and short time formats.
    EXPECT_EQ(BuiltInDisplayFormat(15, FormatSettings), "dd.mmm.yy");
    EXPECT_EQ(FormatValueAsText(Stamp, 15, QString(), FormatSettings), "15.Mar.23");
    EXPECT_EQ(FormatValueAsText(Stamp, 22, QString(), FormatSettings), "15.03.2023 13:05");

    FormatSettings = usSettings();
    EXPECT_EQ(LocaleCurrencyFormat(42, FormatSettings), "_(\"$\"#,##0_);(\"$\"#,##0)");
    EXPECT_EQ(LocaleNumberFormat(37, FormatSettings), "(#,##0_);(#,##0)");

    // Settings taken from a locale.
    const TFormatSettings us = FormatSettingsFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(us.ThousandSeparator, QLatin1Char(','));
    EXPECT_EQ(us.CurrencyString, "$");
    EXPECT_EQ(us.CurrencyFormat, 0);
    EXPECT_EQ(us.CurrencyDecimals, 2);
    EXPECT_EQ(us.LongMonthNames.value(2), "March");
    EXPECT_EQ(us.ShortDayNames.value(0), "Sun");
    const TFormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(de.CurrencyFormat, 3);
    EXPECT_EQ(de.NegCurrFormat, 8);
    EXPECT_EQ(de.DateSeparator, QLatin1Char('.'));
}

TEST(XLSNumberFractions, BestDenominator)
{
    // The part sets the denominator: each ? allows one digit, and a digit fixes it. With three
    // digits, 0.333 is nearest to 332/997, closer than 1/3, and 0.5 over a fixed 4 is 2/4. A
    // fraction that rounds to zero, such as 0 or 0.01 over one digit, gives an empty text. 1.25
    // gives only its fractional 1/4, and the x in x? leaves the limit as for ?.
    const struct {
        double f;
        const char *part;
        const char *text;
    } cases[] = {{0.75, "?", "3/4"}, {0.333, "??", "1/3"}, {0.333, "???", "332/997"}, {0.3125, "??", "5/16"}, {0.5, "4", "2/4"},
                 {0, "?", ""},       {0.01, "?", ""},       {1.25, "?", "1/4"},     {0.2, "x?", "1/5"}};
    for (auto c : cases)
        EXPECT_EQ(FractionText(c.f, c.part), c.text) << c.f << " " << c.part;
}
