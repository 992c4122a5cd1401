// Charset, code-page and locale maps, font-signature decoding and reading
// from a fixture font, and the per-charset font lists.

#include "font_basicsU.h"
#include "qvtest.h"

#include <QFile>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace font_basicsU;

TEST(Charsets, LocaleCodePageAndByteMaps)
{
    const struct { quint32 lcid; quint8 charset; } locales[] = {
        {1049, 204}, {1033, 0}, {3098, 204}, {2052, 134}, {1028, 136}, {3076, 136},
        {4100, 134}, {1042, 129}, {1025, 178}, {1037, 177}, {1054, 222}, {1055, 162},
        {1032, 161}, {1045, 238}, {1062, 186}, {1066, 163}, {1041, 128}, {0x1FF, 254},
    };
    for (const auto &c : locales)
        EXPECT_EQ(CharsetByteFromLCID(c.lcid), c.charset) << c.lcid;

    // Every charset goes to its code page and back, and to its byte and back.
    for (int t = 0; t < CharsetCount; ++t) {
        const quint8 byte = CharsetByteFromCharsetType(charsets_set(t));
        EXPECT_EQ(CharsetTypeFromCharsetByte(byte), t);
        EXPECT_EQ(CharsetTypeFromCodepage(CharsetToWindowsCodepage(byte)), t) << int(byte);
        EXPECT_EQ(charsetinfo[size_t(t)].n, byte);
    }
    EXPECT_EQ(CharsetTypeFromCharsetByte(2), ANSI_CHARS);
    EXPECT_EQ(CharsetTypeFromCodepage(715), ARABIC_CHARS);
    EXPECT_EQ(CharsetTypeFromCodepage(866), RUSSIAN_CHARS);
    EXPECT_EQ(CharsetTypeFromCodepage(65001), ANSI_CHARS);
    EXPECT_EQ(charsetinfo[GREEK_CHARS].name, QStringLiteral("Greek symbols"));
}

TEST(FontSignature, NamesInBitOrderFromTheFirstCodePageWordOnly)
{
    FONTSIGNATURE s;
    s.fsCsb[0] = (1u << 0) | (1u << 2) | (1u << 9);  // bit 9 has no name
    s.fsCsb[1] = (1u << 16) | (1u << 17);           // OEM code pages: never Thai or JIS
    EXPECT_EQ(CodepageInfoFromFontSignature(s), QStringLiteral("Western Europe\r\nCyrillic"));

    s.fsUsb = {1u, 1u << 25, (1u << 19) | (1u << 20), 0};  // bits 0, 57, 83 and 84
    EXPECT_EQ(UnicodeInfoFromFontSignature(s),
              QStringLiteral("Basic Latin\r\nReserved for Unicode SubRanges\r\nYi, Yi Radicals"));
    EXPECT_EQ(UnicodeInfoFromFontSignature(FONTSIGNATURE{}), QString());
}

namespace {

// A fixture font: DejaVu Sans with the OS/2 table's version, Unicode-range
// and code-page words set as a case needs, loaded from memory; so what is
// read does not depend on the fonts installed here.
QRawFont FontWithOs2(quint16 version, const std::array<quint32, 4> &usb, quint32 csb0, quint32 csb1)
{
    QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return QRawFont();
    QByteArray font = file.readAll();
    auto u16 = [&](int at) { return quint16(quint8(font[at]) << 8 | quint8(font[at + 1])); };
    auto u32 = [&](int at) { return quint32(u16(at)) << 16 | u16(at + 2); };
    auto put16 = [&](int at, quint16 v) { font[at] = char(v >> 8); font[at + 1] = char(v); };
    auto put32 = [&](int at, quint32 v) { put16(at, quint16(v >> 16)); put16(at + 2, quint16(v)); };
    for (int i = 0, tables = u16(4); i < tables; ++i) {
        const int entry = 12 + 16 * i;
        if (font.mid(entry, 4) != "OS/2")
            continue;
        const int os2 = int(u32(entry + 8));
        put16(os2, version);
        for (int w = 0; w < 4; ++w)
            put32(os2 + 42 + 4 * w, usb[size_t(w)]);
        put32(os2 + 78, csb0);
        put32(os2 + 82, csb1);
        return QRawFont(font, 12);
    }
    return QRawFont();
}

}  // namespace

// The signature is read from the font's own OS/2 table: the code-page words
// only from version 1 on, the Unicode-range words always.
TEST(FontSignature, ReadFromTheFontsOs2Table)
{
    const struct {
        quint16 version;
        quint32 csb0, csb1;
        const char *codepages;
    } cases[] = {
        {1, (1u << 0) | (1u << 2) | (1u << 16), 0, "Western Europe\r\nCyrillic\r\nThai"},
        {4, (1u << 17) | (1u << 18) | (1u << 20), 1u << 31, "JIS/Japan\r\nChinese Simplified\r\nChinese Taiwan & HK"},
        {0, 1u << 5, 0, ""},  // version 0 has no code-page words
    };
    const std::array<quint32, 4> usb = {1u, 1u << 25, 0, 1u << 31};
    for (const auto &c : cases) {
        const QRawFont font = FontWithOs2(c.version, usb, c.csb0, c.csb1);
        ASSERT_TRUE(font.isValid()) << "the fixture font is DejaVu Sans: apt-get install fonts-dejavu-core";
        const FONTSIGNATURE s = FontSignatureOfRawFont(font);
        EXPECT_EQ(s.fsUsb, usb) << c.version;
        EXPECT_EQ(s.fsCsb[0], c.version ? c.csb0 : 0u) << c.version;
        EXPECT_EQ(s.fsCsb[1], c.version ? c.csb1 : 0u) << c.version;
        EXPECT_EQ(CodepageInfoFromFontSignature(s), QString::fromLatin1(c.codepages)) << c.version;
    }
    EXPECT_EQ(FontSignatureOfRawFont(QRawFont()).fsCsb[0], 0u) << "no font, no signature";
}

TEST(FontLists, FoundryIsNoPartOfTheFamily)
{
    const struct { const char *family, *shown; } cases[] = {
        {"Nimbus Sans [urw]", "Nimbus Sans"}, {"Nimbus Sans [UKWN]", "Nimbus Sans"},
        {"DejaVu Sans", "DejaVu Sans"}, {"[odd]", "[odd]"}, {"Odd [name", "Odd [name"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FamilyWithoutFoundry(QString::fromLatin1(c.family)), QString::fromLatin1(c.shown)) << c.family;
}

TEST(FontLists, FamiliesListedPerCharsetOnceAndNeverVertical)
{
    GetAllFontCharsets();
    const charset_info &ansi = charsetinfo[ANSI_CHARS];
    EXPECT_TRUE(ansi.installed);
    ASSERT_GT(ansi.fonts.Count(), 0);
    for (const charset_info &info : charsetinfo) {
        QStringList seen;
        for (const QString &name : info.fonts.Names()) {
            EXPECT_FALSE(name.startsWith(u'@')) << qPrintable(name);
            EXPECT_FALSE(name.endsWith(u']')) << qPrintable(name) << ": a foundry shown as a family of its own";
            EXPECT_LE(name.size(), 32);
            EXPECT_FALSE(seen.contains(name, Qt::CaseInsensitive)) << qPrintable(name);
            seen << name;
        }
        EXPECT_EQ(info.installed, info.fonts.Count() > 0) << qPrintable(info.name);
    }
    // DejaVu Sans writes Latin, Cyrillic and Greek: it is in each of those lists.
    if (ansi.fonts.IndexOf(QStringLiteral("DejaVu Sans")) >= 0) {
        EXPECT_GE(charsetinfo[RUSSIAN_CHARS].fonts.IndexOf(QStringLiteral("DejaVu Sans")), 0);
        EXPECT_GE(charsetinfo[GREEK_CHARS].fonts.IndexOf(QStringLiteral("DejaVu Sans")), 0);
        EXPECT_LT(charsetinfo[THAI_CHARS].fonts.IndexOf(QStringLiteral("DejaVu Sans")), 0);
        const Tmy_font_info info = FontInfoFromFontname(QStringLiteral("DejaVu Sans"), 0);
        EXPECT_TRUE(info.has_extra_glyphs);
        EXPECT_TRUE(CodepageInfoFromFontSignature(info.font_signature).contains(QLatin1String("Cyrillic")));
    }
}
