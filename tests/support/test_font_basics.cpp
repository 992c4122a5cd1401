// Charset, code-page and locale maps, font-signature decoding checked
// against fontconfig's languages for the fonts installed here, and the
// per-charset font lists.

#include "font_basicsU.h"
#include "qvtest.h"

#include <QDir>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>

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

// Each code page we read from a font is one fontconfig finds the font able
// to write, and fonts without Thai, Japanese, Chinese or Korean letters
// never claim those.
TEST(FontSignature, AgreesWithFontconfigLanguages)
{
    const QString fcQuery = QStandardPaths::findExecutable(QStringLiteral("fc-query"));
    ASSERT_FALSE(fcQuery.isEmpty()) << "fc-query is missing: apt-get install fontconfig";
    QString list;
    ASSERT_EQ(qvtest::runProgram(QStandardPaths::findExecutable(QStringLiteral("fc-list")),
                                 {QStringLiteral("--format=%{file}\\n")}, &list), 0);
    const struct { const char *codepage, *lang; } pairs[] = {
        {"Cyrillic", "ru"}, {"Greek", "el"}, {"Hebrew", "he"}, {"Thai", "th"},
        {"JIS/Japan", "ja"}, {"Chinese Simplified", "zh-cn"}, {"Korean Hangeul", "ko"},
        {"Chinese Taiwan & HK", "zh-tw"}, {"Turkish", "tr"}, {"Baltic", "lv"},
    };
    int fonts = 0, agreements = 0;
    QStringList files = list.split(u'\n', Qt::SkipEmptyParts);
    files.removeDuplicates();
    for (const QString &file : files) {
        if (!file.endsWith(QLatin1String(".ttf")) && !file.endsWith(QLatin1String(".otf")))
            continue;
        const QRawFont font(file, 12);
        if (!font.isValid())
            continue;
        const QStringList ours =
            CodepageInfoFromFontSignature(FontSignatureOfRawFont(font)).split(QStringLiteral("\r\n"));
        QString langs;
        ASSERT_EQ(qvtest::runProgram(fcQuery, {QStringLiteral("--format=%{lang}"), file}, &langs), 0);
        const QStringList fcLangs = langs.trimmed().split(u'|');
        ++fonts;
        for (const auto &p : pairs) {
            const bool claimed = ours.contains(QLatin1String(p.codepage));
            const bool writes = fcLangs.contains(QLatin1String(p.lang));
            EXPECT_FALSE(claimed && !writes) << qPrintable(file) << " claims " << p.codepage;
            agreements += claimed && writes;
        }
    }
    ASSERT_GT(fonts, 0) << "no TrueType or OpenType font installed: apt-get install fonts-dejavu-core";
    EXPECT_GT(agreements, 0) << "no font claims a code page that fontconfig confirms";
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
