// Character classes in the three Windows forms, pinned by a table of
// characters from many scripts and checked over the whole basic plane
// against Python's Unicode database.

#include "myUnicodeNew.h"
#include "qvchartypes.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace qvchartypes;

namespace {

// One row of the golden table: a label for failure traces, the text, and the expected words for
// CT_CTYPE1, CT_CTYPE2 and CT_CTYPE3, one word per UTF-16 unit of the text.
struct Golden {
    const char *what;
    std::u16string text;
    std::vector<quint16> c1, c2, c3;
};

// Rows count words per UTF-16 unit, so the supplementary letter written as a surrogate pair
// expects two words in each form, and a lone surrogate still expects one.
const std::vector<Golden> kGolden = {
    {"Latin capital", u"A", {0x0381}, {1}, {0x8040}},
    {"Latin small", u"z", {0x0302}, {1}, {0x8040}},
    {"accented small", u"\u00E9", {0x0302}, {1}, {0x8000}},
    {"titlecase digraph", u"\u01C5", {0x0301}, {1}, {0x8000}},
    {"full-width capital", u"\uFF21", {0x0381}, {1}, {0x8080}},
    {"combining acute", u"\u0301", {0x0300}, {0}, {0x8003}},
    {"Hebrew point hiriq", u"\u05B4", {0x0300}, {0}, {0x8003}},
    {"Devanagari vowel sign AA", u"\u093E", {0x0300}, {1}, {0x8004}},
    {"Devanagari vowel sign U", u"\u0941", {0x0300}, {0}, {0x8005}},
    {"ASCII digit", u"5", {0x0284}, {3}, {0x0040}},
    {"Arabic-Indic digit", u"\u0663", {0x0204}, {6}, {0}},
    {"Devanagari digit", u"\u0967", {0x0204}, {1}, {0}},
    {"superscript two", u"\u00B2", {0x0204}, {3}, {0}},
    {"Arabic alef", u"\u0627", {0x0300}, {2}, {0x8000}},
    {"Hebrew alef", u"\u05D0", {0x0300}, {2}, {0x8000}},
    {"CJK ideograph", u"\u4E00", {0x0300}, {1}, {0x8180}},
    {"katakana", u"\u30A2", {0x0300}, {1}, {0x8090}},
    {"hiragana", u"\u3042", {0x0300}, {1}, {0x80A0}},
    {"half-width katakana", u"\uFF71", {0x0300}, {1}, {0x8050}},
    {"full stop", u".", {0x0210}, {7}, {0x0040}},
    {"hyphen-minus", u"-", {0x0210}, {4}, {0x0440}},
    {"equals sign", u"=", {0x0210}, {11}, {0x0448}},
    {"dollar", u"$", {0x0210}, {5}, {0x0048}},
    {"euro", u"\u20AC", {0x0210}, {5}, {0x0008}},
    {"left guillemet", u"\u00AB", {0x0210}, {11}, {0}},
    {"Arabic comma", u"\u060C", {0x0210}, {7}, {0}},
    {"circled capital A", u"\u24B6", {0x0310}, {1}, {0x8008}},
    {"space", u" ", {0x0248}, {10}, {0x0040}},
    {"no-break space", u"\u00A0", {0x0248}, {7}, {0}},
    {"ideographic space", u"\u3000", {0x0248}, {10}, {0x0080}},
    {"line separator", u"\u2028", {0x0208}, {10}, {0}},
    {"tab", u"\t", {0x0268}, {9}, {0}},
    {"line feed", u"\n", {0x0228}, {8}, {0}},
    {"control", u"\u0001", {0x0220}, {0}, {0}},
    {"soft hyphen", u"\u00AD", {0x0200}, {0}, {0x0400}},
    {"zero-width space", u"\u200B", {0x0200}, {0}, {0}},
    {"unassigned", u"\u0378", {0}, {0}, {0}},
    {"pair: mathematical bold A", u"\U0001D400", {0x0301, 0x0301}, {1, 1}, {0x8800, 0x9000}},
    {"lone high surrogate", std::u16string(1, char16_t(0xD800)), {0}, {0}, {0x0800}},
};

// out starts as zeros with one word per unit; a false return from GetStringTypeW is reported here,
// and the vector is returned anyway so the caller still compares whatever it holds.
std::vector<quint16> classify(quint32 form, const std::u16string &s)
{
    std::vector<quint16> out(s.size());
    EXPECT_TRUE(GetStringTypeW(form, s.data(), qsizetype(s.size()), out.data()));
    return out;
}

}  // namespace

TEST(CharTypes, GoldenTable)
{
    for (const auto &g : kGolden) {
        // Names the row in any failure of the three checks below.
        SCOPED_TRACE(g.what);
        EXPECT_EQ(classify(CT_CTYPE1, g.text), g.c1);
        EXPECT_EQ(classify(CT_CTYPE2, g.text), g.c2);
        EXPECT_EQ(classify(CT_CTYPE3, g.text), g.c3);
    }
}

TEST(CharTypes, RefusesUnknownFormsAndNegativeLengths)
{
    // A sentinel that both refused calls must leave untouched.
    quint16 out = 0x1234;
    const char16_t a = u'a';
    // An unknown form, 3, and a negative length are both refused.
    EXPECT_FALSE(GetStringTypeW(3, &a, 1, &out));
    EXPECT_FALSE(GetStringTypeW(CT_CTYPE1, &a, -1, &out));
    EXPECT_EQ(out, 0x1234);
    // TypeOf answers 0 for a code point past the Unicode range instead of failing.
    EXPECT_EQ(TypeOf(0x110000, CT_CTYPE1), 0);
}

TEST(CharTypes, BoundProcedureReadsUnicodeAndAnsiText)
{
    QList<quint16> words;
    const char16_t wide[] = u"a1 ";
    // The first argument selects UTF-16 text (true) or ANSI bytes (false); the words for the
    // characters land in words.
    ASSERT_TRUE(myUnicodeNew::MyGetStringTypeEx(true, 0, CT_CTYPE1, wide, 3, words));
    EXPECT_EQ(words, (QList<quint16>{0x0382, 0x0284, 0x0248}));
    // 0xE9 is e-acute and 0x80 the euro sign in the default ANSI page.
    const char ansi[] = "\xE9\x80";
    ASSERT_TRUE(myUnicodeNew::MyGetStringTypeEx(false, 0, CT_CTYPE1, ansi, 2, words));
    // Only the two words for the two ANSI bytes are compared.
    EXPECT_EQ(words.mid(0, 2), (QList<quint16>{0x0302, 0x0210}));
    // Form 8 is refused through the bound procedure as well.
    EXPECT_FALSE(myUnicodeNew::MyGetStringTypeEx(true, 0, 8, wide, 3, words));
}

// Python's Unicode database (another version than ICU's) must agree with
// the bits that follow directly from general category, bidi class and East
// Asian width, for every basic-plane code point both assign.
TEST(CharTypes, AgreesWithPythonUnicodedata)
{
    // Dumped to the scratch folder as decimal lines of code point and the three words, which the
    // Python script reads back.
    const QString dump = QDir(qvtest::scratchDir()).filePath("classes.txt");
    {
        // The block ends before Python runs, so the stream is flushed and the file closed when the
        // script opens it.
        QFile f(dump);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&f);
        for (char32_t c = 0; c < 0x10000; ++c) {
            // Surrogate code points are skipped; they are no characters on their own.
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const quint16 t1 = TypeOf(c, CT_CTYPE1);
            // Only points this code marks C1_DEFINED are dumped, and the script skips those Python
            // calls Cn, so only points both assign are compared.
            if (!(t1 & C1_DEFINED))
                continue;
            out << quint32(c) << ' ' << t1 << ' ' << TypeOf(c, CT_CTYPE2) << ' '
                << TypeOf(c, CT_CTYPE3) << '\n';
        }
    }
    // The script checks the upper, lower, punctuation, control and blank bits of CT_CTYPE1, the
    // bidi number in CT_CTYPE2, and the width, nonspacing and symbol bits of CT_CTYPE3, plus digit
    // and alpha bits by category; it prints the count compared and the count of mismatches, then
    // up to 20 mismatches.
    const QString script = QStringLiteral(R"(
import sys, unicodedata as u
bidi = {'L':1,'R':2,'AL':2,'EN':3,'ES':4,'ET':5,'AN':6,'CS':7,'B':8,'S':9,'WS':10,'ON':11}
bad = []; n = 0
for line in open(sys.argv[1]):
    cp, c1, c2, c3 = map(int, line.split())
    ch = chr(cp); cat = u.category(ch)
    if cat == 'Cn': continue
    n += 1
    ea = u.east_asian_width(ch)
    checks = [
        ('upper', cat in ('Lu', 'Lt'), bool(c1 & 0x1)),
        ('lower', cat == 'Ll', bool(c1 & 0x2)),
        ('punct', cat[0] in 'PS', bool(c1 & 0x10)),
        ('cntrl', cat == 'Cc', bool(c1 & 0x20)),
        ('blank', cat == 'Zs' or cp == 9, bool(c1 & 0x40)),
        ('bidi', bidi.get(u.bidirectional(ch), 0), c2),
        ('half', ea in ('H', 'Na'), bool(c3 & 0x40)),
        ('full', ea in ('F', 'W'), bool(c3 & 0x80)),
        ('nonspacing', cat in ('Mn', 'Me'), bool(c3 & 0x1)),
        ('symbol', cat[0] == 'S', bool(c3 & 0x8)),
    ]
    if cat == 'Nd': checks.append(('digit', True, bool(c1 & 0x4)))
    if cat[0] in 'LM': checks.append(('alpha', True, bool(c1 & 0x100) and bool(c3 & 0x8000)))
    for name, want, got in checks:
        if want != got: bad.append('%04X %s %s' % (cp, name, cat))
print(n, len(bad))
for b in bad[:20]: print(b)
)");
    QString out;
    // A nonzero exit code fails the test with the program's output attached.
    ASSERT_EQ(qvtest::runProgram(qvtest::systemPython(), {"-c", script, dump}, &out), 0) << qPrintable(out);
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const QStringList counts = lines.first().split(u' ');
    // More than 50,000 points must have been compared, so an empty or cut dump cannot pass.
    EXPECT_GT(counts.value(0).toInt(), 50000);
    // Zero mismatches are required; otherwise the printed lines show up to 20 of them.
    EXPECT_EQ(counts.value(1), "0") << qPrintable(out);
}
