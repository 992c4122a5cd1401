// Code-page conversions judged by glibc iconv, the ANSI code page setting,
// locale code pages, the UTF-16 text test and the reading of text of
// unknown encoding.

#include "MyFileHandling.h"
#include "Myfilestreamu.h"
#include "UTF8_UNit.h"
#include "qvcodepages.h"
#include "qvtest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <random>

using namespace qvcodepages;

namespace {

// Runs iconv over the input; empty on failure.
QByteArray iconvBytes(const QString &from, const QString &to, const QByteArray &input,
                      bool dropInvalid = false)
{
    // Writes the whole input and closes the write channel before waiting, so iconv sees the end of
    // its input and can finish. Standard output is read only after the process ends, and nothing
    // from standard error is kept.
    QProcess p;
    QStringList args{QStringLiteral("-f"), from, QStringLiteral("-t"), to};
    // With -c iconv drops what it cannot convert and carries on, rather than stopping at the first
    // rejected byte.
    if (dropInvalid)
        args << QStringLiteral("-c");
    p.start(QStringLiteral("iconv"), args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}

}  // namespace

// Each listed single-byte page must decode every byte from 0x20 to 0xFF as iconv does and must
// encode the result back to that same byte.
TEST(CodePages, SingleBytePagesAgreeWithIconv)
{
    struct Page { int codePage; const char *iconvName; };
    const Page pages[] = {{1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"},
                          {1254, "CP1254"}, {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"},
                          {1258, "CP1258"}, {874, "CP874"},   {866, "CP866"},   {437, "CP437"},
                          {20866, "KOI8-R"}, {28595, "ISO-8859-5"}, {708, "ASMO-708"}};
    for (const Page &page : pages) {
        SCOPED_TRACE(page.codePage);
        ASSERT_TRUE(IsCodePageAvailable(page.codePage));
        // One byte per line; iconv -c leaves the line of a byte it rejects empty.
        QByteArray input;
        for (int b = 0x20; b <= 0xFF; ++b)
            input.append(char(b)).append('\n');
        const QList<QByteArray> lines =
            iconvBytes(QString::fromLatin1(page.iconvName), QStringLiteral("UTF-8"), input, true)
                .split('\n');
        // Splitting after the final newline leaves an empty 225th piece, so at least 0xE0 pieces
        // mean every byte has its line.
        ASSERT_GE(lines.size(), 0xE0);
        int compared = 0;
        for (int b = 0x20; b <= 0xFF; ++b) {
            const QString expected = QString::fromUtf8(lines[b - 0x20]);
            // An empty line is a byte this page leaves undefined in iconv. It is skipped, so
            // undefined bytes are never compared.
            if (expected.isEmpty())
                continue;
            EXPECT_EQ(ToUnicode(QByteArray(1, char(b)), page.codePage), expected) << "byte " << b;
            EXPECT_EQ(FromUnicode(expected, page.codePage), QByteArray(1, char(b))) << "byte " << b;
            ++compared;
        }
        // Guards against a vacuous pass: if iconv emitted only empty lines, nothing would be
        // compared and this check would fail.
        EXPECT_GT(compared, 100);
    }
}

// iconv encodes a sample text per page. The code's decoder must give the text back, and its
// encoder must give iconv's exact bytes, including the half-width katakana, Johab and a four-byte
// GB18030 emoji.
TEST(CodePages, MultiBytePagesAgreeWithIconv)
{
    struct Page { int codePage; const char *iconvName; const char *text; };
    const Page pages[] = {
        {932, "CP932", "日本語のテキスト、ｶﾀｶﾅ and ASCII"},
        {936, "CP936", "简体中文文本，汉字"},
        {949, "CP949", "한국어 텍스트 똠방각하"},
        {950, "CP950", "繁體中文文字"},
        {1361, "JOHAB", "한국어 조합형 텍스트"},
        {54936, "GB18030", "中文 😀 text"},
        {65001, "UTF-8", "ÆØÅ 😀"},
    };
    for (const Page &page : pages) {
        SCOPED_TRACE(page.codePage);
        const QString text = QString::fromUtf8(page.text);
        const QByteArray encoded =
            iconvBytes(QStringLiteral("UTF-8"), QString::fromLatin1(page.iconvName), text.toUtf8());
        // Empty output means iconv did not start or rejected the text, and comparing against it
        // would prove nothing.
        ASSERT_FALSE(encoded.isEmpty());
        EXPECT_EQ(ToUnicode(encoded, page.codePage), text);
        EXPECT_EQ(FromUnicode(text, page.codePage), encoded);
    }
}

TEST(CodePages, BadInputNeverLosesTheRest)
{
    // A character the page lacks becomes '?', an invalid byte U+FFFD, and
    // the text around them survives, through ICU and through iconv alike.
    EXPECT_EQ(FromUnicode(QStringLiteral("a\u4E2Db"), 1252), QByteArray("a?b"));
    // Page 708 goes through iconv, as the file's own comment on the ASCII test states, so the '?'
    // substitution is checked on that path too.
    EXPECT_EQ(FromUnicode(QStringLiteral("a\u4E2Db"), 708), QByteArray("a?b"));
    EXPECT_EQ(ToUnicode(QByteArray("a\x81"), 932), QStringLiteral("a\uFFFD"));
    // The literal is split so that 'b' is not read as a further hex digit of the \xFF escape.
    EXPECT_EQ(ToUnicode(QByteArray("a\xFF" "b"), 1361), QStringLiteral("a\uFFFDb"));
    // The length is given explicitly: 'a' followed by a lead byte that the end of input cuts off,
    // which decodes to one U+FFFD.
    EXPECT_EQ(ToUnicode(QByteArray("a\xC3", 2), 65001), QStringLiteral("a\uFFFD"));
    EXPECT_TRUE(ToUnicode(QByteArray(), 1252).isEmpty());
}

// ASCII text goes out as its own bytes on pages that write ASCII so (1252
// through ICU, 708 through iconv); other pages convert it as any text.
TEST(CodePages, AsciiTextIsConvertedByPagesThatRewriteIt)
{
    const QString ascii = QStringLiteral("a~b");
    EXPECT_EQ(FromUnicode(ascii, 1252), QByteArray("a~b"));
    EXPECT_EQ(FromUnicode(ascii, 708), QByteArray("a~b"));
    // UTF-16LE output has a zero high byte after each ASCII character. The length 6 is needed
    // because the literal holds zero bytes.
    EXPECT_EQ(FromUnicode(ascii, CP_UTF16LE), QByteArray("a\0~\0b\0", 6));
}

TEST(CodePages, AnsiCodePageSetting)
{
    // Every program starts with the page of its locale.
    QByteArray locale = qgetenv("LC_ALL");
    // Checks locale variables in the POSIX order LC_ALL, LC_CTYPE, LANG. The first non-empty one
    // wins, and later ones are not read.
    for (const char *variable : {"LC_CTYPE", "LANG"})
        if (locale.isEmpty())
            locale = qgetenv(variable);
    EXPECT_EQ(AnsiCodePage(), AnsiCodePageOfLocaleName(locale.toStdString()));
    // After this, ToUnicode and FromUnicode called without a page use 1252, so 0x80 decodes to the
    // euro sign.
    ASSERT_TRUE(SetAnsiCodePage(1252));
    EXPECT_EQ(ToUnicode(QByteArray("\x80")), QStringLiteral("\u20AC"));
    // Both an unknown page and CP_ACP itself are refused. The refused calls leave the earlier
    // setting of 1252 in place, as the next check confirms.
    EXPECT_FALSE(SetAnsiCodePage(12345));
    EXPECT_FALSE(SetAnsiCodePage(CP_ACP));
    EXPECT_EQ(AnsiCodePage(), 1252);
    ASSERT_TRUE(SetAnsiCodePage(1251));
    // In 1251, byte 0xC0 and U+0410 map to each other in both directions.
    EXPECT_EQ(ToUnicode(QByteArray("\xC0")), QStringLiteral("\u0410"));
    EXPECT_EQ(FromUnicode(QStringLiteral("\u0410")), QByteArray("\xC0"));
    // Leaves 1252 set, so the tests that follow start from a known page.
    EXPECT_TRUE(SetAnsiCodePage(1252));
}

TEST(CodePages, OneSettingForEveryLibrary)
{
    // The setting reaches the conversions made inside the shared libraries.
    ASSERT_TRUE(SetAnsiCodePage(1251));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Under 1251 the stream writes byte 0x01 ahead of the single byte 0xC0 for U+0410. This shows
    // that the library's conversion follows the page set here.
    Myfilestreamu::WriteShortString(buffer, QStringLiteral("\u0410"));
    EXPECT_EQ(buffer.data(), QByteArray("\x01\xC0"));
    const QString path = QDir(qvtest::scratchDir()).filePath(QStringLiteral("ansi.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xC0");
    }
    ASSERT_TRUE(MyFileHandling::ConvertATextFileAnsiToUTF16(path, 0));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The converted file is the FF FE mark followed by U+0410 in little-endian order (10 04).
    EXPECT_EQ(f.readAll(), QByteArray("\xFF\xFE\x10\x04", 4));
    // Puts the page back to 1252 for later tests.
    SetAnsiCodePage(1252);
}

TEST(CodePages, AnsiCodePageOfLocale)
{
    const struct { std::uint32_t lcid; int codePage; } cases[] = {
        {0x0409, 1252}, {0x0407, 1252}, {0x0419, 1251}, {0x0422, 1251}, {0x0405, 1250},
        {0x041A, 1250}, {0x0C1A, 1251}, {0x0408, 1253}, {0x041F, 1254}, {0x040D, 1255},
        {0x0401, 1256}, {0x0425, 1257}, {0x042A, 1258}, {0x041E, 874},  {0x0411, 932},
        {0x0412, 949},  {0x0804, 936},  {0x0404, 950},  {0x0C04, 950},  {0x0439, 1252},
        {0x0000, 1252}, {0x0400, 1252}, {0x0442, 1250}, {0x6C1A, 1251},
    };
    // The id is printed in hex when a case fails.
    for (const auto &c : cases)
        EXPECT_EQ(AnsiCodePageOfLocale(c.lcid), c.codePage) << std::hex << c.lcid;
}

// A charset suffix after '.' does not choose the page: ja_JP.eucJP still gives 932 and
// zh_CN.GB18030 gives 936. A modifier can: sr_RS gives 1251 but sr_RS@latin gives 1250, and uz_UZ
// gives 1254 but uz_UZ@cyrillic gives 1251. A bare "zh", C, POSIX, the empty name and unlisted
// names give 1252.
TEST(CodePages, AnsiCodePageOfLocaleName)
{
    struct Case {
        const char *name;
        int codePage;
    };
    const Case cases[] = {
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251},      {"sr_RS", 1251},       {"mk_MK.UTF-8", 1251},
        {"sr_RS@latin", 1250}, {"bs_BA.UTF-8", 1250}, {"kk_KZ", 1251},      {"ky_KG", 1251},
        {"tt_RU", 1251},       {"mn_MN.UTF-8", 1251}, {"tg_TJ", 1251},      {"uz_UZ", 1254},
        {"uz_UZ@cyrillic", 1251}, {"zh_MO", 950},
        {"el_GR.UTF-8", 1253}, {"tr_TR.ISO-8859-9", 1254}, {"az_AZ", 1254},
        {"he_IL.UTF-8", 1255}, {"fa_IR", 1256},      {"ur_PK", 1256},       {"lt_LT.UTF-8", 1257},
        {"vi_VN", 1258},       {"th_TH.UTF-8", 874}, {"pl_PL.UTF-8", 1250}, {"sq_AL", 1250},
        {"ja_JP.eucJP", 932},  {"ko_KR.UTF-8", 949}, {"zh_CN.GB18030", 936}, {"zh_SG", 936},
        {"zh_TW.Big5", 950},   {"zh_HK.UTF-8", 950}, {"zh", 1252},          {"de_DE.UTF-8", 1252},
        {"en_US", 1252},       {"C", 1252},          {"C.UTF-8", 1252},     {"POSIX", 1252},
        {"", 1252},            {"russian", 1252},    {"hi_IN", 1252},
        // The same pages as their locale ids.
        {"ba_RU", 1251},       {"sah_RU", 1251},     {"ug_CN", 1256},       {"ckb_IQ", 1256},
        {"prs_AF", 1256},      {"hsb_DE.UTF-8", 1250}, {"dsb_DE", 1250},    {"tk_TM", 1250},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnsiCodePageOfLocaleName(c.name), c.codePage) << c.name;
}

TEST(CodePages, IsTextUnicodeRule)
{
    // Copies the string's UTF-16 units in host byte order. The cases assume that order is
    // little-endian.
    auto utf16le = [](const QString &s) {
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    };
    auto utf16be = [&](const QString &s) {
        QByteArray b = utf16le(s);
        // Swaps each byte pair. The i + 1 bound stops before an unpaired last byte.
        for (qsizetype i = 0; i + 1 < b.size(); i += 2)
            std::swap(b[i], b[i + 1]);
        return b;
    };
    const QString latin = QStringLiteral("Plain English text, with some words.\r\n");
    const struct { const char *what; QByteArray bytes; bool expected; } cases[] = {
        {"Latin text", utf16le(latin), true},
        {"with a byte-order mark", QByteArray("\xFF\xFE", 2) + utf16le(QStringLiteral("\u4E2D\u6587")), true},
        {"mixed Latin and Greek", utf16le(QStringLiteral("Greek: \u03B1\u03B2\u03B3 and more")), true},
        {"trailing zero padding", utf16le(latin) + QByteArray(4, '\0'), true},
        {"8-bit text", QByteArray("Plain English text in eight bits."), false},
        {"8-bit text of even length", QByteArray("abcd"), false},
        {"odd length", utf16le(latin) + QByteArray(1, 'x'), false},
        {"big-endian", utf16be(latin), false},
        {"big-endian mark", QByteArray("\xFE\xFF", 2) + utf16be(latin), false},
        {"lone surrogate", utf16le(QStringLiteral("abc") + QChar(0xD800) + QStringLiteral("def")), false},
        {"U+FFFF", utf16le(QStringLiteral("abc\uFFFFdef")), false},
        {"CJK without a mark", utf16le(QStringLiteral("\u4E2D\u6587\u6587\u672C")), false},
        {"all zero", QByteArray(8, '\0'), false},
        {"empty", QByteArray(), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsTextUnicode(c.bytes.constData(), c.bytes.size()), c.expected) << c.what;
        // Fed in pieces of any size (units split between pieces), the same answer.
        for (qsizetype piece : {1, 3, 8}) {
            TextUnicodeTest test;
            for (qsizetype at = 0; at < c.bytes.size(); at += piece)
                test.add(c.bytes.constData() + at, std::min(piece, c.bytes.size() - at));
            EXPECT_EQ(test.accepts(), c.expected) << c.what << " in pieces of " << piece;
            // refused() is an early, final rejection, so it may only happen for text that is
            // expected to be refused.
            if (test.refused()) {
                EXPECT_FALSE(c.expected) << c.what;
            }
        }
    }
    // A null pointer with a non-zero length is refused rather than read.
    EXPECT_FALSE(IsTextUnicode(nullptr, 4));

    // Long texts cross the internal slices; an anomaly deep inside still counts.
    const QByteArray longLatin = utf16le(latin.repeated(400));
    EXPECT_TRUE(IsTextUnicode(longLatin.constData(), longLatin.size()));
    for (const auto &[offset, unit] : {std::pair{9001, 0xDC00}, {12000, 0xFFFE}, {5000, 0x0000}}) {
        QByteArray spoilt = longLatin;
        // Little-endian: the low byte goes first. For offset 9001 that means bytes 18002 and
        // 18003.
        spoilt[2 * offset] = char(unit & 0xFF);
        spoilt[2 * offset + 1] = char(unit >> 8);
        EXPECT_FALSE(IsTextUnicode(spoilt.constData(), spoilt.size())) << std::hex << unit;
    }

    // A long run without zero bytes between Latin text (units such as U+6161
    // are fine) is checked for surrogates and U+FFFE/U+FFFF all the same.
    const QByteArray half = utf16le(latin.repeated(300));
    // half is 300 lines, or 11400 units. Then 16384 'a' bytes form 8192 units of U+6161 with no
    // zero byte.
    const QByteArray mixed = half + QByteArray(16384, 'a') + half;
    const struct { const char *what; QByteArray pair; bool expected; } inRun[] = {
        {"plain run", "aa", true},
        {"lone low surrogate", "a\xDC", false},
        {"lone high surrogate", "a\xD8", false},
        {"U+FFFF", "\xFF\xFF", false},
        {"U+FFFE", "\xFE\xFF", false},
        {"surrogate pair", "a\xD8" "a\xDC", true},
    };
    for (const auto &c : inRun) {
        QByteArray bytes = mixed;
        // Replacing at half.size() + 9000 keeps unit alignment, since both are even, and lands
        // inside the run. "a\xDC" becomes unit 0xDC61, while "a\xD8a\xDC" is the valid pair D861
        // DC61.
        bytes.replace(half.size() + 9000, c.pair.size(), c.pair);
        EXPECT_EQ(IsTextUnicode(bytes.constData(), bytes.size()), c.expected) << c.what;
    }
}

TEST(CodePages, TextOfUnknownEncoding)
{
    const QString cafe = QStringLiteral("caf\u00E9");
    using E = TextEncoding;
    // Each case gives the bytes, the caller's fallback page, and the expected encoding and text.
    const struct {
        const char *what;
        QByteArray bytes;
        int codePage;
        E encoding;
        QString text;
    } cases[] = {
        {"UTF-8 signature", QByteArray("\xEF\xBB\xBF") + cafe.toUtf8(), CP_ACP, E::Utf8, cafe},
        {"UTF-16LE mark", qvtest::Utf16Bytes(cafe, false), CP_ACP, E::Utf16LE, cafe},
        {"UTF-16BE mark", qvtest::Utf16Bytes(cafe, true), CP_ACP, E::Utf16BE, cafe},
        {"UTF-16LE, odd last byte", qvtest::Utf16Bytes(cafe, false) + 'x', CP_ACP, E::Utf16LE, cafe},
        {"unsigned UTF-8", cafe.toUtf8(), CP_ACP, E::Utf8, cafe},
        {"unsigned UTF-8, Cyrillic and CJK",
         QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442 \u4E2D\u6587 \U0001F600").toUtf8(), 1251,
         E::Utf8, QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442 \u4E2D\u6587 \U0001F600")},
        {"judged by the first character beyond ASCII", QByteArray("\xC3\xA9 \xE9"), CP_ACP, E::Utf8,
         QStringLiteral("\u00E9 \uFFFD")},
        {"cp1252", QByteArray("caf\xE9 na\xEFve"), CP_ACP, E::Ansi, QStringLiteral("caf\u00E9 na\u00EFve")},
        {"cp1252 with a lead byte of UTF-8", QByteArray("\xC3 la"), CP_ACP, E::Ansi, QStringLiteral("\u00C3 la")},
        {"overlong form", QByteArray("\xC0\xAF"), CP_ACP, E::Ansi, QStringLiteral("\u00C0\u00AF")},
        {"encoded surrogate", QByteArray("\xED\xA0\x80"), CP_ACP, E::Ansi, QStringLiteral("\u00ED\u00A0\u20AC")},
        {"cp1251 in the caller's page", QByteArray("\xCF\xF0\xE8"), 1251, E::Ansi,
         QStringLiteral("\u041F\u0440\u0438")},
        {"pure ASCII", QByteArray("the cat"), CP_ACP, E::Ansi, QStringLiteral("the cat")},
        {"empty", QByteArray(), CP_ACP, E::Ansi, QString()},
        // A file cut inside a sequence: when that sequence is the first beyond
        // ASCII the text is not known to be UTF-8; after a whole one, the cut
        // character alone is lost.
        {"only sequence cut by the end", QByteArray("caf\xC3"), CP_ACP, E::Ansi, QStringLiteral("caf\u00C3")},
        {"last sequence cut by the end", QByteArray("caf\xC3\xA9 \xE2\x82"), CP_ACP, E::Utf8,
         QStringLiteral("caf\u00E9 \uFFFD")},
    };
    for (const auto &c : cases) {
        // Seeded with Ansi before each call, and DecodeText reports its choice through the
        // pointer.
        E encoding = E::Ansi;
        EXPECT_EQ(DecodeText(c.bytes, c.codePage, &encoding), c.text) << c.what;
        EXPECT_EQ(int(encoding), int(c.encoding)) << c.what;
        // The character checker's streamed judgement agrees on unsigned text.
        if (TextSignature(c.bytes.constData(), c.bytes.size()) == 0) {
            bool allSingle = false;
            const bool valid = UTF8_UNit::CheckedUTF(c.bytes, allSingle);
            // The checker calls text UTF-8 only when it is valid and not all single bytes. This is
            // why pure ASCII and empty input count as Ansi.
            EXPECT_EQ(valid && !allSingle, c.encoding == E::Utf8) << c.what;
        }
    }
}

// UTF-8 decoded in large pieces (sixteen bytes at a time where the
// processor can) gives, unit for unit, what decoding a byte at a time
// gives, whatever mix of scripts, four-byte characters and ill-formed bytes
// the text holds and wherever the pieces are cut.
TEST(CodePages, Utf8InLargePiecesAgreesWithByteAtATime)
{
    const QByteArray fragments[] = {
        "a", "the cat ", "0123456789abcdef", "\r\n", "\xC3\xA9", "\xD0\x96\xD0\xB8",
        "\xCE\xB1\xCE\xB2", "\xD8\xB9", "\xE4\xB8\xAD", "\xE3\x83\x86", "\xE0\xA0\x80",
        "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x9F\x98\x80",
        // ill-formed: overlong, encoded surrogates, lone continuation and lead
        // bytes, bytes that never start a sequence, sequences cut short
        "\xC0\xAF", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80", "\xED\xBF\xBF", "\x80",
        "\xBF", "\xC3", "\xE4\xB8", "\xF0\x9F\x98", "\xF5\x80\x80\x80", "\xFF", "\xF4\x90\x80\x80",
    };
    // A fixed seed makes all 300 rounds repeatable.
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        QByteArray text;
        // Some texts of one script, where long runs of one kind form.
        const int scripts = round % 3 == 0 ? 2 : int(std::size(fragments));
        // Every third round uses only fragment first or first + 1, which are indexes 0 through 14,
        // the well-formed ones. For example, first = 13 mixes the U+FFFF and emoji fragments into
        // long runs. Other rounds draw from all 28 fragments.
        const int first = round % 3 == 0 ? int(random() % 14) : 0;
        // The text grows to at least 2000 bytes, and the last fragment may carry it a few bytes
        // past.
        while (text.size() < 2000)
            text += fragments[round % 3 == 0 ? first + int(random() % scripts) % 14
                                             : int(random() % std::size(fragments))];
        auto decode = [&text](auto pieceSize) {
            StreamDecoder decoder(CP_UTF8);
            // The buffer is sized for the whole text, so any single piece's output fits.
            std::vector<char16_t> buffer(size_t(StreamDecoder::MaxUnits(text.size())));
            QString out;
            for (qsizetype at = 0; at < text.size();) {
                const qsizetype n = std::min<qsizetype>(pieceSize(), text.size() - at);
                const qint64 units =
                    decoder.Decode(text.constData() + at, n, buffer.data(), at + n == text.size());
                // Decode returns the number of units written, and only those are appended.
                out.append(QStringView(buffer.data(), units));
                at += n;
            }
            return out;
        };
        // Byte-at-a-time decoding is the reference. Random pieces of 16 to 415 bytes and one piece
        // of the whole text must both match it.
        const QString single = decode([] { return 1; });
        EXPECT_EQ(decode([&] { return 16 + qsizetype(random() % 400); }), single) << round;
        EXPECT_EQ(decode([&] { return text.size(); }), single) << round;
    }
}
