// The counting engine: decoding rules, the header cut, and counts that do
// not depend on how the text is split into blocks.

#include "glyph_counter.h"
#include "qvcodepages.h"

#include "qvtest.h"

#include <QByteArray>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace glyph_counter;

namespace {

struct Result {
    TOutcome outcome;
    TTextKind kind;
    std::map<int, quint64> counts;  // the codes with a count
    quint64 enters;
    QString shown;
    qint64 units;  // counted
};

// The ways a text is counted. Past the shown text, the analyser counts
// from the bytes: with AVX2 where the processor has it, else without. A
// shown limit of 0 counts so from the first byte, so that short texts reach
// those paths too.
struct Way {
    const char *name;
    qint64 shownLimit;
    bool vectors;
};
const Way kAsShown{"past the shown text", TTextAnalyser::MaxShownUnits, true};
const Way kWays[] = {kAsShown,
                     {"past the shown text without vectors", TTextAnalyser::MaxShownUnits, false},
                     {"from the first byte", 0, true},
                     {"from the first byte without vectors", 0, false}};

// Analyses bytes handed out piece bytes at a time, with the analyser given
// or a fresh one, in the way given.
Result analyse(const QByteArray &bytes, const QString &header = {}, qint64 piece = 1 << 20,
               TTextAnalyser *reused = nullptr, const Way &way = kAsShown)
{
    TUnitTally::SetCountsUtf8(way.vectors);
    const auto restore = qScopeGuard([] { TUnitTally::SetCountsUtf8(true); });
    qint64 at = 0;
    TReadProc read = [&](char *buffer, qint64 max) {
        const qint64 n = std::min({max, piece, qint64(bytes.size()) - at});
        std::memcpy(buffer, bytes.constData() + at, size_t(n));
        at += n;
        return n;
    };
    TTextAnalyser fresh;
    TTextAnalyser &analyser = reused ? *reused : fresh;
    analyser.SetShownLimit(way.shownLimit);
    auto counts = std::make_unique<TCodeCounts>();
    Result r;
    r.outcome = analyser.Analyse(read, header, *counts);
    r.kind = analyser.Kind();
    for (int c = 0; c < 65536; ++c)
        if (counts->counts[size_t(c)])
            r.counts[c] = counts->counts[size_t(c)];
    r.enters = counts->enters;
    r.shown = analyser.Shown();
    r.units = analyser.Units();
    return r;
}

bool operator==(const Result &a, const Result &b)
{
    return a.outcome == b.outcome && a.kind == b.kind && a.counts == b.counts &&
           a.enters == b.enters && a.shown == b.shown && a.units == b.units;
}

std::map<int, quint64> tally(const QString &text)
{
    std::vector<quint64> counts(65536);
    for (QChar c : text)
        ++counts[c.unicode()];
    std::map<int, quint64> m;
    for (int c = 0; c < 65536; ++c)
        if (counts[size_t(c)])
            m[c] = counts[size_t(c)];
    return m;
}

}  // namespace

TEST(Counting, DecodingRules)
{
    const QString aeCrLf = QStringLiteral("a\u00E9\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
        TOutcome outcome;
        TTextKind kind;
        QString counted;  // the units expected to be counted
        quint64 enters;
    } cases[] = {
        {"UTF-8 signature counts as U+FEFF", "\xEF\xBB\xBF" + aeCrLf.toUtf8(), TOutcome::Counted,
         TTextKind::Utf8, u"\uFEFF" + aeCrLf, 1},
        {"UTF-16LE mark not counted", qvtest::Utf16Bytes(aeCrLf, false), TOutcome::Counted, TTextKind::Utf16LE,
         aeCrLf, 1},
        {"UTF-16BE Cyrillic", qvtest::Utf16Bytes(QStringLiteral("\u0416\u0436 A"), true), TOutcome::Counted,
         TTextKind::Utf16BE, QStringLiteral("\u0416\u0436 A"), 0},
        {"UTF-16BE starting below U+0100", qvtest::Utf16Bytes(QStringLiteral("AB"), true), TOutcome::Counted,
         TTextKind::Utf16BE, QStringLiteral("AB"), 0},
        {"8-bit in the ANSI code page", QByteArray("\x80\xE9 x\r\r\n"), TOutcome::Counted,
         TTextKind::Ansi, QStringLiteral("\u20AC\u00E9 x\r\r\n"), 1},
        {"8-bit with a zero among the first three bytes", QByteArray("ab\0cd", 5),
         TOutcome::Skipped, TTextKind::Ansi, QString(), 0},
        {"decoding ends at a zero unit", QByteArray("abc\0de", 6), TOutcome::Counted,
         TTextKind::Ansi, QStringLiteral("abc"), 0},
        {"two bytes", QByteArray("hi"), TOutcome::Counted, TTextKind::Ansi, QStringLiteral("hi"), 0},
        {"invalid UTF-8 is U+FFFD", QByteArray("\xEF\xBB\xBFx\xC3(\xFF"), TOutcome::Counted,
         TTextKind::Utf8, QStringLiteral("\uFEFFx\uFFFD(\uFFFD"), 0},
        {"a lone surrogate is counted as it is", qvtest::Utf16Bytes(QString(QChar(0xD800)) + u'z', false),
         TOutcome::Counted, TTextKind::Utf16LE, QString(QChar(0xD800)) + u'z', 0},
        {"empty", QByteArray(), TOutcome::Empty, TTextKind::Ansi, QString(), 0},
        // Text without a signature: UTF-8 when its first character beyond
        // ASCII is valid UTF-8, else the ANSI code page; ASCII is 8-bit text.
        {"unsigned UTF-8", QStringLiteral("\u0416\u0438\u0437\u043D\u044C \u00E9\r\n").toUtf8(),
         TOutcome::Counted, TTextKind::Utf8, QStringLiteral("\u0416\u0438\u0437\u043D\u044C \u00E9\r\n"), 1},
        {"unsigned UTF-8 judged by its first character beyond ASCII", QByteArray("ab\xC3\xA9 \xFF"),
         TOutcome::Counted, TTextKind::Utf8, QStringLiteral("ab\u00E9 \uFFFD"), 0},
        {"unsigned 8-bit text", QByteArray("caf\xE9 \xC3\xA9"), TOutcome::Counted, TTextKind::Ansi,
         QStringLiteral("caf\u00E9 \u00C3\u00A9"), 0},
        {"unsigned UTF-8 cut off by the end", QByteArray("abc\xC3"), TOutcome::Counted,
         TTextKind::Ansi, QStringLiteral("abc\u00C3"), 0},
        {"pure ASCII", QByteArray("plain\r\n"), TOutcome::Counted, TTextKind::Ansi,
         QStringLiteral("plain\r\n"), 1},
        {"unsigned UTF-8 whose first character beyond ASCII straddles two blocks",
         QByteArray(TTextAnalyser::BlockSize - 1, 'a') + "\xC3\xA9", TOutcome::Counted, TTextKind::Utf8,
         QString(TTextAnalyser::BlockSize - 1, u'a') + u'\u00E9', 0},
    };
    for (const auto &c : cases) {
        for (const Way &way : kWays)
            for (const qint64 piece : {qint64(1) << 20, qint64(1), qint64(3)}) {
                const Result r = analyse(c.bytes, {}, piece, nullptr, way);
                EXPECT_EQ(r.outcome, c.outcome) << c.name << ", " << way.name << ", piece " << piece;
                EXPECT_EQ(r.kind, c.kind) << c.name << ", " << way.name;
                EXPECT_EQ(r.counts, tally(c.counted)) << c.name << ", " << way.name << ", piece " << piece;
                EXPECT_EQ(r.enters, c.enters) << c.name << ", " << way.name;
                EXPECT_EQ(r.units, c.counted.size()) << c.name << ", " << way.name;
            }
    }
}

TEST(Counting, HeaderCut)
{
    const QString text = QStringLiteral("skip me <hdr> count\r\nthis <hdr>");
    for (const qint64 piece : {qint64(1) << 20, qint64(1), qint64(5)}) {
        const Result cut = analyse(qvtest::Utf16Bytes(text, false), QStringLiteral("<hdr>"), piece);
        // Nothing before the first occurrence and only its first character are left out.
        EXPECT_EQ(cut.counts, tally(QStringLiteral("hdr> count\r\nthis <hdr>"))) << piece;
        EXPECT_EQ(cut.enters, 1u);
        EXPECT_EQ(cut.shown, QStringLiteral("hdr> count\r\nthis <hdr>"));
    }
    const Result whole = analyse(qvtest::Utf16Bytes(text, false), QStringLiteral("absent"), 4);
    EXPECT_EQ(whole.counts, tally(text));
    EXPECT_EQ(whole.shown, text);
}

TEST(Counting, StreamedDecodingKeepsCharactersWhole)
{
    // Double-byte code page, UTF-8 and UTF-16 fed a byte at a time give what
    // a whole conversion gives.
    const QString text = QStringLiteral("\u65E5\u672C\u8A9E abc \u30C6\u30B9\u30C8 \U0001F600 \u00E9");
    struct Case {
        int codePage;
        QByteArray bytes;
        QString expected;
    };
    const QByteArray sjis = qvcodepages::FromUnicode(QStringLiteral("\u65E5\u672C abc \u30C6"), 932);
    const Case cases[] = {
        {932, sjis, QStringLiteral("\u65E5\u672C abc \u30C6")},
        {qvcodepages::CP_UTF8, text.toUtf8(), text},
        {qvcodepages::CP_UTF8, QByteArray("a\xE6\x97") + "b\xE6", QStringLiteral("a\uFFFDb\uFFFD")},
        {qvcodepages::CP_UTF16BE, qvtest::Utf16Bytes(text, true, false), text},
    };
    for (const Case &c : cases) {
        qvcodepages::StreamDecoder decoder(c.codePage);
        QString out;
        char16_t buffer[64];
        for (qsizetype i = 0; i < c.bytes.size(); ++i) {
            const qint64 n = decoder.Decode(c.bytes.constData() + i, 1, buffer, i + 1 == c.bytes.size());
            out.append(QStringView(buffer, n));
        }
        EXPECT_EQ(out, c.expected) << c.codePage;
    }
}

TEST(Counting, StopsBetweenBlocksKeepingWhatWasCounted)
{
    const QByteArray big(TTextAnalyser::BlockSize * 4, 'x');
    qint64 at = 0;
    TReadProc read = [&](char *buffer, qint64 max) {
        const qint64 n = std::min(max, qint64(big.size()) - at);
        std::memcpy(buffer, big.constData() + at, size_t(n));
        at += n;
        return n;
    };
    int blocks = 0;
    TTextAnalyser analyser;
    auto counts = std::make_unique<TCodeCounts>();
    EXPECT_EQ(analyser.Analyse(read, {}, *counts, [&] { return ++blocks == 2; }), TOutcome::Stopped);
    EXPECT_EQ(counts->counts['x'], quint64(2 * TTextAnalyser::BlockSize));
    EXPECT_EQ(analyser.Units(), 2 * TTextAnalyser::BlockSize);
    EXPECT_EQ(analyser.Shown().size(), 2 * TTextAnalyser::BlockSize);
}

// One analyser serves a whole count: its buffers and tables carry nothing
// from one text into the next, whatever the texts' kinds, sizes and order;
// the shown text handed over by TakeShown is the text's own.
TEST(Counting, OneAnalyserForManyTextsCountsEachAsAFreshOne)
{
    QByteArray longUtf8;
    while (longUtf8.size() < 3 * TTextAnalyser::BlockSize)
        longUtf8 += QStringLiteral("caf\u00E9 \u0416\u0436 \u4E2D\u6587\r\n").toUtf8();
    longUtf8 += "\xE4\xB8";  // a character cut off at the end
    const QByteArray texts[] = {
        longUtf8,
        QByteArray("\x80\xE9 short ANSI\r"),
        "\xEF\xBB\xBF" + QStringLiteral("head <b>body\u00E9</b>").toUtf8(),
        QByteArray(),
        QByteArray("a\0b zero", 8),
        qvtest::Utf16Bytes(QStringLiteral("\u0416 UTF-16 \r\n"), true),
        QByteArray("plain ASCII"),
    };
    TTextAnalyser reused;
    QString taken;
    for (int round = 0; round < 2; ++round) {
        for (const QByteArray &bytes : texts) {
            const QString header = bytes.contains("<b>") ? QStringLiteral("<b>") : QString();
            const Result once = analyse(bytes, header, 100000, &reused);
            EXPECT_TRUE(once == analyse(bytes, header, 100000)) << bytes.left(20).toStdString();
            reused.TakeShown(taken);
            EXPECT_EQ(taken, once.shown);
        }
    }
}

// Long texts, so that counting runs past the shown text in every way it
// can (byte by byte, unit by unit, across blocks split anywhere), agree unit
// for unit with a plain tally of the text's characters.
TEST(Counting, LongTextsAgreeWithAPlainTally)
{
    const int ansi = qvcodepages::AnsiCodePage();
    ASSERT_TRUE(qvcodepages::SetAnsiCodePage(1251));
    // Lines in turn from several scripts, supplementary planes among them.
    auto lines = [](const QStringList &kinds, qint64 units) {
        QString text;
        for (int k = 0; text.size() < units; ++k)
            text += kinds[k % kinds.size()] + QString::number(k % 97) + QStringLiteral("\r\n");
        return text;
    };
    const qint64 units = TTextAnalyser::MaxShownUnits + 3 * TTextAnalyser::BlockSize;
    const QString ascii = lines({QStringLiteral("plain words, nothing more.")}, units);
    const QString mixed = lines({QStringLiteral("caf\u00E9 \u0416\u0438\u0437\u043D\u044C \u03B1\u03B2"),
                                 QStringLiteral("\u05D0\u05D1 \u0628\u0633 \u0915\u093F \u0E01\u0E34"),
                                 QStringLiteral("\u4E2D\u6587\u3042\uAC00 \U0001F600\U0001F601 \U00020000x"),
                                 QStringLiteral("\U0001D400 \u10D0\u1200 \u0531 end")},
                                units);
    const QString russian = lines({QStringLiteral("\u0421\u044A\u0435\u0448\u044C \u0435\u0449\u0451 "
                                                  "\u044D\u0442\u0438\u0445 \u0431\u0443\u043B\u043E\u043A, "
                                                  "\u00AB\u0434\u0430\u00BB \u2014 \u2116")},
                                  units);
    const QByteArray cp1251 = qvcodepages::FromUnicode(russian, 1251);
    ASSERT_EQ(qvcodepages::ToUnicode(cp1251, 1251), russian);
    // Scripts mixed within every line, Latin words among them, as
    // multilingual text has them; noncharacters are characters too.
    const QString withinLines =
        lines({QStringLiteral("the Жизнь and 中文 with 😀😁 "
                              "or אב end"),
               QStringLiteral("word กิ 𠀀𠀁 is कि აሀ ￾ here"),
               QStringLiteral("of ԱԲ あア 가각 𝐀𐌰 بس "
                              "αβ café ￿")},
              units);
    // The same with ill-formed bytes after every seventh line, read as
    // U+FFFD one or more times: a byte that begins nothing, a lone
    // continuation byte, characters cut short before an ASCII byte, an
    // overlong form, a surrogate and a code past U+10FFFF.
    QByteArray faulty;
    QString faultyRead;
    const struct {
        const char *bytes;
        int read;  // as so many U+FFFD
    } faults[] = {{"\xFF", 1},     {"\x80", 1},         {"\xE4\xB8", 1},         {"\xF0\x9F\x98", 1},
                  {"\xC0\xAF", 2}, {"\xED\xA0\x80", 3}, {"\xF4\x90\x80\x80", 4}};
    const QStringList withinParts = withinLines.split(u'\n');
    for (qsizetype k = 0; k < withinParts.size(); ++k) {
        const QString part = withinParts[k] + (k + 1 < withinParts.size() ? QStringLiteral("\n") : QString());
        faulty += part.toUtf8();
        faultyRead += part;
        if (k % 7 == 3) {
            const auto &fault = faults[(k / 7) % std::size(faults)];
            faulty += QByteArray(fault.bytes) + ' ';
            faultyRead += QString(fault.read, QChar(0xFFFD)) + u' ';
        }
    }
    const struct {
        const char *name;
        QByteArray bytes;
        TTextKind kind;
        QString counted;
        QString header = {};
    } cases[] = {
        {"ASCII with a signature", "\xEF\xBB\xBF" + ascii.toLatin1(), TTextKind::Utf8, u'\uFEFF' + ascii},
        {"ASCII without one", ascii.toLatin1(), TTextKind::Ansi, ascii},
        {"mixed scripts with a signature", "\xEF\xBB\xBF" + mixed.toUtf8(), TTextKind::Utf8, u'\uFEFF' + mixed},
        {"mixed scripts without one", mixed.toUtf8(), TTextKind::Utf8, mixed},
        {"mixed scripts in UTF-16", qvtest::Utf16Bytes(mixed, false), TTextKind::Utf16LE, mixed},
        {"scripts mixed within lines", withinLines.toUtf8(), TTextKind::Utf8, withinLines},
        {"ill-formed bytes here and there", "\xEF\xBB\xBF" + faulty, TTextKind::Utf8, u'\uFEFF' + faultyRead},
        {"a zero byte late in UTF-8", withinLines.toUtf8() + QByteArray(1, '\0') + withinLines.toUtf8(),
         TTextKind::Utf8, withinLines},
        {"UTF-8 after a header", "skipped <h>" + withinLines.toUtf8(), TTextKind::Utf8, "h>" + withinLines,
         QStringLiteral("<h>")},
        {"windows-1251", cp1251, TTextKind::Ansi, russian},
        {"UTF-8 beyond ASCII late in an unsigned text", (ascii + u'\u00E9' + ascii).toUtf8(), TTextKind::Utf8,
         ascii + u'\u00E9' + ascii},
        {"8-bit late in an unsigned text", ascii.toLatin1() + cp1251, TTextKind::Ansi, ascii + russian},
        {"windows-1251 after a header", "skipped <h>" + cp1251, TTextKind::Ansi, "h>" + russian,
         QStringLiteral("<h>")},
        {"a zero byte late in 8-bit text", cp1251 + QByteArray(1, '\0') + cp1251, TTextKind::Ansi, russian},
        // The encoding is judged by the first character beyond ASCII, past
        // the zero byte too.
        {"a zero byte late in ASCII", ascii.toLatin1() + QByteArray(1, '\0') + "\xC3\xA9", TTextKind::Utf8, ascii},
    };
    for (const auto &c : cases) {
        const std::map<int, quint64> expected = tally(c.counted);
        quint64 enters = 0;
        for (qsizetype k = 1; k < c.counted.size(); ++k)
            enters += c.counted[k - 1] == u'\r' && c.counted[k] == u'\n';
        // Pieces of odd sizes put CR LF pairs and characters across blocks.
        for (const Way &way : kWays)
            for (const qint64 piece : {qint64(1) << 20, qint64(65537)}) {
                const Result r = analyse(c.bytes, c.header, piece, nullptr, way);
                EXPECT_EQ(r.outcome, TOutcome::Counted) << c.name << ", " << way.name;
                EXPECT_EQ(r.kind, c.kind) << c.name << ", " << way.name;
                EXPECT_TRUE(r.counts == expected) << c.name << ", " << way.name << ", piece " << piece;
                EXPECT_EQ(r.enters, enters) << c.name << ", " << way.name << ", piece " << piece;
                EXPECT_EQ(r.units, c.counted.size()) << c.name << ", " << way.name << ", piece " << piece;
                EXPECT_EQ(r.shown, c.counted.left(way.shownLimit)) << c.name << ", " << way.name;
            }
    }
    // Only pages that turn each byte into one unit of its own are counted
    // byte by byte.
    EXPECT_NE(SingleByteUnits(1251), nullptr);
    EXPECT_EQ(SingleByteUnits(1251)[0xC0], u'\u0410');
    EXPECT_EQ(SingleByteUnits(932), nullptr);
    EXPECT_EQ(SingleByteUnits(qvcodepages::CP_UTF8), nullptr);
    qvcodepages::SetAnsiCodePage(ansi);
}
