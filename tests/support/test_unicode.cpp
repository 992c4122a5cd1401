// Wide-string and buffer routines: tab expansion, scanning, character
// references, search-word buffers, copies, in-place buffer edits and text
// extents.

#include "bare_assemb3.h"
#include "myUnicodeNew.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace myUnicodeNew;

// Each tab becomes n spaces regardless of column, so "a", tab, "b" with 3 gives "a", three spaces,
// "b"; an n of 0 or below drops the tabs.
TEST(Unicode, ExpandTabbedWideString)
{
    struct Case { QString in; int n; QString out; };
    const Case cases[] = {
        {"a\tb", 3, "a   b"},
        {"\t\t", 2, "    "},
        {"a\tb", 0, "ab"},
        {"a\tb", -4, "ab"},
        {"none", 5, "none"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandTabbedWideString(c.in, c.n), c.out) << qPrintable(c.in) << " " << c.n;
}

// Positions are 1-based and 0 means not found: searching abab for a from 2 finds 3. A start past
// the end or an empty string gives 0, and a start of 0 scans from the beginning.
TEST(Unicode, StrScanIndex)
{
    struct Case { QString s; char16_t ch; qsizetype start, result; };
    const Case cases[] = {
        {"abc", u'a', 4, 0}, {"abab", u'a', 2, 3}, {"abab", u'a', 1, 1},
        {"abab", u'z', 1, 0}, {"abab", u'b', 0, 2}, {"", u'a', 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrScanIndex(c.s, QChar(c.ch), c.start), c.result) << qPrintable(c.s) << " " << c.start;
}

// Both {CHR(n)} (any case, $ for hex) and #n are replaced by their character; the result is the
// last value converted, or −1 when none was.
TEST(Unicode, FormatValidNumberStr)
{
    struct Case { QString in, out; int result; };
    const Case cases[] = {
        {"{chr(65)} and #66", "A and B", 66},
        {"plain text", "plain text", -1},
        {"#x stays", "#x stays", -1},
        {"{CHR($41)}", "A", 65},
        {"{CHR(128512)}", QString::fromUcs4(U"\U0001F600"), 128512},
        // No U+0000, no lone surrogate, nothing beyond Unicode.
        {"{CHR(0)}#0", "{CHR(0)}#0", -1},
        {"{CHR(55296)}", "{CHR(55296)}", -1},
        {"{CHR(1114112)}", "{CHR(1114112)}", -1},
        {"#99999999999", "#99999999999", -1},
        // A form that does not convert stays, and the scan goes on after it.
        {"{CHR(abc)}{CHR(66)}", "{CHR(abc)}B", 66},
        // The closing ")}" is looked for after the opening.
        {")}{CHR(67)}", ")}C", 67},
        {"{CHR(65", "{CHR(65", -1},
        {"#35#66", "#B", 66},
    };
    // In "#35#66", #35 becomes # and then #66 becomes B, leaving "#B" and a result of 66.
    for (const auto &c : cases) {
        QString s = c.in;
        EXPECT_EQ(MyFormatValidNumberStr(s), c.result) << qPrintable(c.in);
        EXPECT_EQ(s, c.out) << qPrintable(c.in);
    }
}

TEST(Unicode, SearchWordBuffers)
{
    // A search word holds 80 units, and element 80 holds the terminating 0.
    const QString hundred = QString(100, u'x');
    const search_word_type32 b = StringToSearch_word_type32(hundred);
    EXPECT_EQ(StringFromSearch_word_type32(b), QString(80, u'x'));
    EXPECT_EQ(b[80], 0);

    // An empty string gives a buffer equal to a value-initialised one.
    EXPECT_EQ(StringToSearch_word_type32(QString()), search_word_type32{});

    // A pair cut by the limit is left out whole.
    const QString pairAtEnd = QString(79, u'a') + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(StringFromSearch_word_type32(StringToSearch_word_type32(pairAtEnd)), QString(79, u'a'));

    // 0xE9 is e-acute in the default ANSI code page.
    const search_word_type32 a = AnsiStringToSearch_word_type32("caf\xE9");
    EXPECT_EQ(StringFromSearch_word_type32(a), QString::fromUtf8("caf\xC3\xA9"));
    // The ANSI form round-trips the same bytes.
    EXPECT_EQ(AnsiStringFromSearch_word_type32(a), QByteArray("caf\xE9"));
}

TEST(Unicode, BufferCopies)
{
    // Copies stop at the given length, or earlier at an embedded NUL, and a null source yields
    // null.
    char16_t *w = NewLenPWidechar(u"abcdef", 3);
    EXPECT_EQ(std::u16string(w), u"abc");
    DeletePWideChar(w);
    char *a = StrNewLen("ab\0cd", 10);
    EXPECT_STREQ(a, "ab");
    DeletePchar(a);
    a = StrNewLen("abcd", 2);
    EXPECT_STREQ(a, "ab");
    DeletePchar(a);
    w = NewPWideChar(u"xyz");
    EXPECT_EQ(std::u16string(w), u"xyz");
    DeletePWideChar(w);
    EXPECT_EQ(NewLenPAnsichar(nullptr, 4), nullptr);
    EXPECT_EQ(StrNewWLen(nullptr, 4), nullptr);
    EXPECT_EQ(NewPchar(nullptr), nullptr);
}

TEST(Unicode, InPlaceBufferEdits)
{
    char16_t w[] = {u'a', u'-', u'b', u'-', u'#'};
    // Removing from the first 4 units leaves "ab" with a 0 after it; the fifth unit is outside the
    // count.
    bare_assemb3::RemoveCharW(w, u'-', 4);
    EXPECT_EQ(std::u16string(w, 3), std::u16string(u"ab\0", 3));

    // Nothing removed: nothing written, not even behind the buffer.
    char a[] = {'a', 'b', 'c', '#'};
    bare_assemb3::RemoveCharA(a, 'x', 3);
    EXPECT_EQ(std::string(a, 4), "abc#");
    // A count of 0 writes nothing either.
    bare_assemb3::RemoveCharA(a, 'a', 0);
    EXPECT_EQ(std::string(a, 4), "abc#");

    char16_t r[] = u"a.b.c";
    // Replacement covers the first 4 units, which hold both dots.
    bare_assemb3::ReplaceChar1ByChar2W(r, u'.', u',', 4);
    EXPECT_EQ(std::u16string(r), u"a,b,c");
    char ra[] = "a.b.c";
    bare_assemb3::ReplaceChar1ByChar2A(ra, '.', ',', 5);
    EXPECT_STREQ(ra, "a,b,c");

    char16_t f[4] = {1, 1, 1, 1};
    // A count of 5 fills only the first two of the four units.
    FillWChar(f, 5, u'z');
    EXPECT_EQ(std::u16string(f, 4), std::u16string(u"zz\x01\x01", 4));

    const qint32 ints[] = {1, 7, 7};
    // Finding 7 in {1,7,7} gives 2; a miss or a zero count returns the searched value itself (9,
    // 1).
    EXPECT_EQ(bare_assemb3::ScanForInt(7, ints, 3), 2);
    EXPECT_EQ(bare_assemb3::ScanForInt(9, ints, 2), 9);
    EXPECT_EQ(bare_assemb3::ScanForInt(1, ints, 0), 1);
}

TEST(Unicode, SmallPredicatesAndTagTexts)
{
    EXPECT_TRUE(IsHashOrBrace(u'#') && IsHashOrBrace(u'{') && !IsHashOrBrace(u'}'));
    // IsHashSymbol matches the control character 0x1B, not a literal #.
    EXPECT_TRUE(IsHashSymbol(QChar(0x1B)) && !IsHashSymbol(u'#'));
    EXPECT_EQ(tag_parameters[kt_colour], " /colour=\"");
    EXPECT_EQ(tag_parameters[kt_description], " /description \"");
    EXPECT_EQ(tag_parameters[kt_playmedia], " /play media");
}

TEST(Unicode, TextExtents)
{
    // A length of 0 gives an empty size, and a null first argument still measures.
    EXPECT_EQ(GetTextExtentW(nullptr, "abc", 0), QSize());
    const QSize three = GetTextExtentW(nullptr, "abcdef", 3);
    const QSize six = GetTextExtentW(nullptr, "abcdef", 6);
    EXPECT_GT(three.width(), 0);
    EXPECT_GT(six.width(), three.width());
    EXPECT_GT(three.height(), 0);

    const std::u16string text = u"abcdef";
    QList<int> dx;
    QSize size;
    int fit = -1;
    // dx receives the running extent after each unit, so it rises and its last entry equals the
    // total width.
    ASSERT_TRUE(MyGetTextExtentExPointW(nullptr, text.data(), 6, 1 << 20, &fit, dx, &size));
    ASSERT_EQ(dx.size(), 6);
    EXPECT_EQ(fit, 6);
    EXPECT_TRUE(std::is_sorted(dx.begin(), dx.end()));
    EXPECT_GT(dx[0], 0);
    EXPECT_EQ(size.width(), dx.last());
    EXPECT_EQ(size.height(), three.height());
    // Only the units whose extent stays within the maximum fit.
    ASSERT_TRUE(MyGetTextExtentExPointW(nullptr, text.data(), 6, dx[2], &fit, dx, nullptr));
    EXPECT_EQ(fit, 3);
    // A negative count fails.
    EXPECT_FALSE(MyGetTextExtentExPointW(nullptr, text.data(), -1, 10, &fit, dx, nullptr));
}
