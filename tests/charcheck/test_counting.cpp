// The counting engine: decoding rules, the header cut, and counts that do
// not depend on how the text is split into blocks.

#include "glyph_counter.h"
#include "qvcodepages.h"

#include "qvtest.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <map>

using namespace glyph_counter;

namespace {

struct Result {
    TOutcome outcome;
    TTextKind kind;
    std::map<int, quint64> counts;  // the codes with a count
    quint64 enters;
    QString shown;
};

// Analyses bytes handed out piece bytes at a time, with the analyser given
// or a fresh one.
Result analyse(const QByteArray &bytes, const QString &header = {}, qint64 piece = 1 << 20,
               TTextAnalyser *reused = nullptr)
{
    qint64 at = 0;
    TReadProc read = [&](char *buffer, qint64 max) {
        const qint64 n = std::min({max, piece, qint64(bytes.size()) - at});
        std::memcpy(buffer, bytes.constData() + at, size_t(n));
        at += n;
        return n;
    };
    TTextAnalyser fresh;
    TTextAnalyser &analyser = reused ? *reused : fresh;
    auto counts = std::make_unique<TCodeCounts>();
    Result r;
    r.outcome = analyser.Analyse(read, header, *counts);
    r.kind = analyser.Kind();
    for (int c = 0; c < 65536; ++c)
        if (counts->counts[size_t(c)])
            r.counts[c] = counts->counts[size_t(c)];
    r.enters = counts->enters;
    r.shown = analyser.Shown();
    return r;
}

bool operator==(const Result &a, const Result &b)
{
    return a.outcome == b.outcome && a.kind == b.kind && a.counts == b.counts &&
           a.enters == b.enters && a.shown == b.shown;
}

std::map<int, quint64> tally(const QString &text)
{
    std::map<int, quint64> m;
    for (QChar c : text)
        ++m[c.unicode()];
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
        for (const qint64 piece : {qint64(1) << 20, qint64(1), qint64(3)}) {
            const Result r = analyse(c.bytes, {}, piece);
            EXPECT_EQ(r.outcome, c.outcome) << c.name << " piece " << piece;
            EXPECT_EQ(r.kind, c.kind) << c.name;
            EXPECT_EQ(r.counts, tally(c.counted)) << c.name << " piece " << piece;
            EXPECT_EQ(r.enters, c.enters) << c.name;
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
    EXPECT_EQ(analyser.Shown().size(), TTextAnalyser::MaxShownUnits);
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
