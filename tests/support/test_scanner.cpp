// The word scanner: wildcards, whole words, case, ignorable runs, markers
// and counters, the re-classing of middle characters, and whole-word counts
// checked against grep and word counts against wc.

#include "bare_assemb3.h"
#include "helper_files.h"
#include "myUnicodeNew.h"
#include "qvchartypes.h"
#include "qvtest.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>

using namespace bare_assemb3;
using Wdef::TSearchStatsRec;

namespace {

// A text with its type words; a terminating zero unit ends both.
struct Buffer {
    // Ends with an added zero unit. types has one word for each unit, the zero included.
    std::u16string text;
    std::vector<quint16> types;

    explicit Buffer(std::u16string t) : text(std::move(t))
    {
        // The zero is added before classifying, so types gets a word for it as well.
        text.push_back(0);
        QList<quint16> words;
        myUnicodeNew::MyGetStringTypeEx(true, 0, qvchartypes::CT_CTYPE1, text.data(),
                                        int(text.size()), words);
        types.assign(words.begin(), words.end());
    }
    // Length of the text without the terminating zero.
    qint64 size() const { return qint64(text.size()) - 1; }
};

// By default the search ignores case and requires a whole word at both ends.
struct Query {
    std::u16string wanted;
    bool caseSensitive = false;
    bool wholeStart = true;
    bool wholeEnd = true;
    bool blanksAndPunct = false;
    bool headingStartsOnlyOpen = false;
};

// pos stays -1 when nothing is found. length counts the units covered and matched the units
// matched. Finding "the" as part of " other" gives pos 2, length 4 ("ther", running to the word's
// end) and matched 3.
struct Found {
    qint64 pos = -1;
    qint32 length = 0;
    qint32 matched = 0;
};

// Counters and the inside flag carried from one call to the next when a caller passes the same
// state.
struct ScanState {
    TSearchStatsRec stats;
    bool inside = false;
};

// Searches from the given position to the end. It passes the wanted word upper-cased, as given and
// lower-cased. The end pointer is the zero's type word. Without a run, counters start fresh on
// each call.
Found find(const Buffer &b, const Query &q, qint64 from = 0, ScanState *run = nullptr)
{
    ScanState local;
    ScanState &r = run ? *run : local;
    const QString w = QString::fromStdU16String(q.wanted);
    const std::u16string upper = w.toUpper().toStdU16String();
    const std::u16string lower = w.toLower().toStdU16String();
    Found f;
    const void *hit = NewFindWantedInBuffer(
        b.text.data() + from, b.size() - from, b.types.data() + from, &b.types.back(),
        upper.data(), q.wanted.data(), lower.data(), qint32(q.wanted.size()), q.caseSensitive,
        q.wholeStart, q.wholeEnd, true, q.blanksAndPunct, false, f.length, f.matched, r.stats,
        r.inside, false, false, q.headingStartsOnlyOpen, false);
    // The hit points into the text, so subtracting the start gives an index into the whole buffer,
    // not just from the start position.
    if (hit)
        f.pos = static_cast<const char16_t *>(hit) - b.text.data();
    return f;
}

}  // namespace

TEST(Scanner, MatchesWildcardsAndWholeWords)
{
    struct Case {
        const char *what;
        std::u16string text;
        Query q;
        qint64 pos;
        qint32 length, matched;
    };
    // In " other, then, the " the whole word sits at 14, after "other" (1 to 5) and "then" (8 to
    // 11). " big   dog" matches over 3 + 3 + 3 = 9 units. In " big ,, dog" the run ",," after a
    // blank stops the match unless blanksAndPunct is set, which gives 10 units.
    const std::vector<Case> cases = {
        {"whole word skips other and then", u" other, then, the ", {u"the"}, 14, 3, 3},
        {"part of a word runs to its end", u" other, then, the ", {u"the", false, false, false}, 2, 4, 3},
        {"letter wildcard needs a letter", u" at cat hat", {u"\x1E" u"at"}, 4, 3, 3},
        {"blank matches a run of blanks", u" big   dog", {u"big dog"}, 1, 9, 9},
        {"blank matches punctuation then blanks", u" big, dog", {u"big dog"}, 1, 8, 8},
        {"run after a blank: separators only", u" big ,, dog", {u"big dog"}, -1, 0, 0},
        {"run after a blank: with punctuation", u" big ,, dog", {u"big dog", false, true, true, true}, 1, 10, 10},
        {"case folded", u" The end", {u"tHE"}, 1, 3, 3},
        {"case kept", u" The the", {u"the", true}, 5, 3, 3},
        {"star within a word", u" cut cart", {u"c\x1Dt"}, 1, 3, 3},
        {"star backtracks to a later follower", u" cattlet", {u"c\x1Dt"}, 1, 7, 7},
        {"star stops at a blank", u" ca t", {u"c\x1Dt"}, -1, 0, 0},
        {"star at the end", u" cats", {u"ca\x1D"}, 1, 4, 4},
        {"digit run", u" page 123 of", {u"\x1B"}, 6, 3, 3},
        {"any unit", u" cot cut", {u"c\x1Ct"}, 1, 3, 3},
        {"rest of the word", u" going home", {u"go\x1A"}, 1, 5, 5},
        {"rest of the word may be empty", u" go home", {u"go\x1A"}, 1, 2, 2},
        {"a match is never empty", u"  word", {u"\x1A", false, false, true}, 2, 4, 4},
        {"a lone star takes a whole word", u" ab cd", {u"\x1D"}, 1, 2, 2},
        {"not found", u" nothing here", {u"absent"}, -1, 0, 0},
        {"match at the very end of the buffer", u"x the", {u"the"}, 2, 3, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Found f = find(Buffer(c.text), c.q);
        EXPECT_EQ(f.pos, c.pos);
        // Length and matched mean something only when a match was found.
        if (c.pos >= 0) {
            EXPECT_EQ(f.length, c.length);
            EXPECT_EQ(f.matched, c.matched);
        }
    }
}

// Buffers with no terminating unit: every look-ahead stops at the last
// type word (run under the address sanitizer, a read past it is caught).
TEST(Scanner, ReadsNothingPastTheLastTypeWord)
{
    struct Case { std::u16string text, wanted; qint64 pos; };
    const Case cases[] = {
        {u"a the", u"the", 2}, {u"a big  ", u"big ", 2}, {u"x cat", u"c\x1D", 2},
        {u"x go", u"go\x1A", 2}, {u"n 12", u"\x1B", 2}, {u"n ca", u"ca\x1C", -1},
        {u"x abcdefghij", u"abcdefghij", 2}, {u"x abcdefghi", u"abcdefghij", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.text).toStdString());
        const Buffer full(c.text);
        // Exactly sized copies, so that any read past the end is out of bounds.
        const auto text = std::make_unique<char16_t[]>(c.text.size());
        const auto types = std::make_unique<quint16[]>(c.text.size());
        std::copy(c.text.begin(), c.text.end(), text.get());
        // Copies every type word except the one for the added zero.
        std::copy(full.types.begin(), full.types.end() - 1, types.get());
        const qint64 n = qint64(c.text.size());
        for (const bool wholeEnd : {true, false}) {
            ScanState st;
            qint32 len = 0, matched = 0;
            // The end pointer is the last real type word. The same spelling is passed for all
            // three forms, with case kept.
            const void *hit = NewFindWantedInBuffer(
                text.get(), n, types.get(), types.get() + n - 1, c.wanted.data(),
                c.wanted.data(), c.wanted.data(), qint32(c.wanted.size()), true, true, wholeEnd,
                true, true, false, len, matched, st.stats, st.inside, false, false, false, false);
            EXPECT_EQ(hit ? static_cast<const char16_t *>(hit) - text.get() : -1, c.pos);
            if (hit) {
                // A match must end within the n units.
                EXPECT_LE(static_cast<const char16_t *>(hit) - text.get() + len, n);
            }
        }
        const std::u16string middle = u"'";
        // HandleMiddleChars must also keep within the unterminated copy.
        HandleMiddleChars(text.get(), types.get(), middle.data(), 1, n, true, false, false);
    }
}

TEST(Scanner, LetterWildcardFindsEachWordInTurn)
{
    const Buffer b(u" at cat hat");
    const Found first = find(b, {u"\x1E" u"at"});
    ASSERT_EQ(first.pos, 4);
    // The second search starts at 4 + 3 = 7, after "cat", and finds "hat" at 8.
    EXPECT_EQ(find(b, {u"\x1E" u"at"}, first.pos + first.length).pos, 8);
}

TEST(Scanner, IgnorableUnitsAreSkippedInsideButNeverStartAMatch)
{
    // Positions: t at 1, h at 2, '#' at 3, e at 4, '#' at 6, then "the" at 7 to 9.
    Buffer b(u" th#e #the");
    b.types[3] |= scIgnorable;  // the first '#'
    b.types[6] |= scIgnorable;  // the second
    b.types[7] |= scIgnorable;  // and the 't' after it
    const Found f = find(b, {u"the", false, false, false});
    EXPECT_EQ(f.pos, 1);
    // The match covers t, h, '#' and e: four units for a three-letter word.
    EXPECT_EQ(f.matched, 4);
    // From the second '#' on, the only "the" starts with an ignorable unit.
    EXPECT_EQ(find(b, {u"the", false, false, false}, 6).pos, -1);
}

TEST(Scanner, EmptyWantedWordFindsNothingAndKeepsCounters)
{
    const Buffer b(u" some words");
    ScanState run;
    run.stats.field[TSearchStatsRec::Words] = 7;
    // Set to -5 to show that an empty wanted word leaves these outputs untouched.
    qint32 len = -5, matched = -5;
    EXPECT_EQ(NewFindWantedInBuffer(b.text.data(), b.size(), b.types.data(), &b.types.back(),
                                    u"", u"", u"", 0, false, true, true, true, false, false, len,
                                    matched, run.stats, run.inside, false, false, false, false),
              nullptr);
    EXPECT_EQ(run.stats.field[TSearchStatsRec::Words], 7);
    EXPECT_EQ(len, -5);
}

TEST(Scanner, MarkersCloseSentencesAndHeadings)
{
    std::vector<std::pair<qint32, qint32>> sentences, headings;
    // These handlers are global. They are restored at the end so later tests do not call into this
    // test's finished locals.
    HandleSentenceEndProc = [&](qint32 n, qint32 at) { sentences.push_back({n, at}); };
    HandleHeadingEndProc = [&](qint32 n, qint32 at) { headings.push_back({n, at}); };

    // Units: "one" 1 to 3, "two" 5 to 7, '#' at 9, "three" 11 to 15, '#' at 17, "four" 19 to 22.
    Buffer b(u" one two # three # four");
    b.types[9] = quint16(scMarker) | mcSentenceEnd;
    b.types[17] = quint16(scMarker) | mcHeadingStart;
    ScanState run;
    // All counters start at 1, so each result below is 1 plus what the scan added.
    for (int k : {TSearchStatsRec::Sentence, TSearchStatsRec::Paragraph, TSearchStatsRec::Heading,
                  TSearchStatsRec::Section, TSearchStatsRec::SentenceWords,
                  TSearchStatsRec::ParagraphWords, TSearchStatsRec::HeadingWords,
                  TSearchStatsRec::SectionWords})
        run.stats.field[k] = 1;

    // A heading start that opens and closes at once.
    EXPECT_EQ(find(b, {u"absent"}, 0, &run).pos, -1);
    const qint32 *f = run.stats.field;
    ASSERT_EQ(sentences.size(), 1u);
    // The pair is the sentence counter 1 and its word count: 1 plus "one" and "two" gives 3.
    EXPECT_EQ(sentences[0], (std::pair<qint32, qint32>{1, 3}));
    EXPECT_EQ(headings.size(), 1u);
    EXPECT_FALSE(run.inside);
    // Four words: markers are not counted as words.
    EXPECT_EQ(f[TSearchStatsRec::Words], 4);
    EXPECT_EQ(f[TSearchStatsRec::Sentence], 2);
    EXPECT_EQ(f[TSearchStatsRec::SentenceWords], 3);  // 1, then "three" and "four"
    // The paragraph counter is never reset here, so it is 1 plus all four words.
    EXPECT_EQ(f[TSearchStatsRec::ParagraphWords], 5);
    EXPECT_EQ(f[TSearchStatsRec::LastSentenceWords], 3);

    // A heading start that only opens: words after it count in the heading.
    ScanState open;
    open.stats.field[TSearchStatsRec::HeadingWords] = 1;
    Query q{u"absent"};
    q.headingStartsOnlyOpen = true;
    headings.clear();
    find(b, q, 0, &open);
    EXPECT_TRUE(headings.empty());
    EXPECT_TRUE(open.inside);
    // The heading stays open, so "four" raises the heading word count from 1 to 2.
    EXPECT_EQ(open.stats.field[TSearchStatsRec::HeadingWords], 2);

    HandleSentenceEndProc = [](qint32, qint32) {};
    HandleHeadingEndProc = [](qint32, qint32) {};
}

TEST(Scanner, MiddleCharactersBetweenWordCharactersJoinTheWord)
{
    // Apostrophes at 4, 7 and 9, and dots at 12 and 16. Only 4, 12 and 16 have word characters on
    // both sides.
    Buffer b(u" don't 'x' 3.5 a.9 ");
    const std::u16string middle = u"'.";
    // Two middle characters. The length includes the zero unit.
    HandleMiddleChars(b.text.data(), b.types.data(), middle.data(), 2, qint64(b.text.size()),
                      true, false, false);
    EXPECT_EQ(b.types[4], 0x0300);           // don't
    EXPECT_EQ(b.types[7] & 0x0100, 0);       // 'x: blank before
    EXPECT_EQ(b.types[9] & 0x0100, 0);       // x': blank after
    EXPECT_EQ(b.types[12], 0x0204);          // 3.5
    EXPECT_EQ(b.types[16], 0x0204);          // a.9: a digit after makes a digit
}

TEST(Scanner, MiddleCharacterChecksCanBeSwitchedOff)
{
    // noBefore switches off the check on the side before a unit, and noAfter the check on the side
    // after it.
    struct Case { bool noAfter, noBefore; quint16 leading, trailing; };
    // " 'x x' ": the leading apostrophe has a blank before it, the trailing
    // one a blank after it.
    const Case cases[] = {
        {false, false, 0x0210, 0x0210},
        {false, true, 0x0300, 0x0210},
        {true, false, 0x0210, 0x0300},
        {true, true, 0x0300, 0x0300},
    };
    for (const auto &c : cases) {
        // Apostrophes at 1, with a blank before it, and at 5, with a blank after it. The dots at 7
        // and 8 are never between word characters.
        Buffer b(u" 'x x' ..");
        const std::u16string middle = u"'";
        HandleMiddleChars(b.text.data(), b.types.data(), middle.data(), 1, qint64(b.text.size()),
                          true, c.noAfter, c.noBefore);
        EXPECT_EQ(b.types[1] & 0x0310, c.leading) << c.noAfter << c.noBefore;
        EXPECT_EQ(b.types[5] & 0x0310, c.trailing) << c.noAfter << c.noBefore;
    }
}

TEST(Scanner, ByteTextComparesBytes)
{
    // The literal's \0 ends the string at construction, so text is " red bed" with size 8. Passing
    // size() + 1 then covers std::string's own terminating zero.
    const std::string text = " red bed\0";
    std::vector<quint16> types(text.size() + 1);
    QList<quint16> words;
    myUnicodeNew::MyGetStringTypeEx(false, 0, qvchartypes::CT_CTYPE1, text.data(),
                                    int(text.size()) + 1, words);
    types.assign(words.begin(), words.end());
    qint32 len = 0, matched = 0;
    TSearchStatsRec stats;
    bool inside = false;
    const void *hit = NewFindWantedInBuffer(text.data(), qint64(text.size()), types.data(),
                                            &types.back(), u"BED", u"bed", u"bed", 3, false, true,
                                            true, false, false, false, len, matched, stats,
                                            inside, false, false, false, false);
    ASSERT_NE(hit, nullptr);
    // "bed" starts at 5, after "red" (1 to 3) and a blank, and matches the upper-case BED with
    // case ignored.
    EXPECT_EQ(static_cast<const char *>(hit) - text.data(), 5);
}

// Whole-word, case-insensitive counts of a word against grep, and the word
// counter against wc, on a generated text.
TEST(Scanner, CountsAgreeWithGrepAndWc)
{
    // Six forms count as the whole word "the" without regard to case: the, The, THE, "the,",
    // "(the)" and "tHe.". The forms then, other, bathe and theme do not.
    const char *vocabulary[] = {"the", "The", "THE", "then", "other", "bathe", "cat", "the,",
                                "(the)", "tHe.", "x", "theme", "at"};
    // A fixed seed gives the same text on every run, so a failure can be repeated.
    QRandomGenerator random(42);
    QString text = QStringLiteral(" ");
    for (int i = 0; i < 20000; ++i) {
        text += QString::fromLatin1(vocabulary[random.bounded(int(std::size(vocabulary)))]);
        // A newline after every seventeenth word, so lines and blanks both separate words.
        text += (i % 17 == 16) ? u"\n" : u" ";
    }
    const QString path = filetest::scratchFile("words.txt", text.toLatin1());
    ASSERT_FALSE(path.isEmpty());

    const Buffer b(text.toStdU16String());
    qint64 ours = 0;
    for (qint64 from = 0;;) {
        const Found f = find(b, {u"the"}, from);
        if (f.pos < 0)
            break;
        ++ours;
        // Continues after the match, so no occurrence is counted twice.
        from = f.pos + f.length;
    }
    QString grepOut;
    // grep -o -w -i prints each whole-word occurrence on its own line, so the line count is the
    // occurrence count.
    ASSERT_EQ(qvtest::runProgram("grep", {"-o", "-w", "-i", "the", path}, &grepOut), 0);
    EXPECT_GT(ours, 1000);
    EXPECT_EQ(ours, grepOut.split(u'\n', Qt::SkipEmptyParts).size());

    ScanState run;
    // A word that never occurs makes the scan run to the end, counting every word on the way.
    find(b, {u"absent"}, 0, &run);
    QString wcOut;
    ASSERT_EQ(qvtest::runProgram("wc", {"-w", path}, &wcOut), 0);
    // wc -w prints the count, then the path, so the first space-separated field is the number.
    EXPECT_EQ(run.stats.field[TSearchStatsRec::Words], wcOut.split(u' ').first().toInt());
}
