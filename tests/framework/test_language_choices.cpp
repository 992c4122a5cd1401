// The user's languages and the language choices file.

#include "Inifileu2.h"
#include "favourite_lang_unit.h"
#include "fixed_text.h"
#include "qvtest.h"

#include <QFile>

#include <gtest/gtest.h>

#include <iterator>

using namespace favourite_lang_unit;
using Wdef::fixed_lang_details_rec32;

namespace {

// Passes the field's full element count so fixed_text::Read has the bound of the fixed-size name.
QString name(const fixed_lang_details_rec32 &d)
{
    return fixed_text::Read(d.language_name, int(std::size(d.language_name)));
}

// Writes the text as UTF-16 bytes to one fixed scratch path and returns that path, so each call
// replaces the previous file.
QString choicesFile(const QString &text)
{
    const QString path = qvtest::scratchDir() + QStringLiteral("/language_choices.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(qvtest::Utf16Bytes(text, false));
    return path;
}

}  // namespace

TEST(LanguageChoices, LoadsSystemAndUserLanguagesInNameOrder)
{
    // User-defined sections beyond 21 are read too.
    QString text = QStringLiteral(
        "[Custom Language 30]\r\nlanguage name=Zulu-ish\r\npreference=main language\r\n"
        "extra ANSI symbols within a word='-{CHR(9)}\r\nANSI lower case accents=éà\r\n"
        "font size=900\r\n"
        "[English]\r\nlanguage name=English\r\npreference=whatever\r\nsort as in=2057\r\n"
        "[Custom Language 1]\r\nlanguage name=Anglo-Saxon\r\nWindows codepage=1250\r\n"
        "[Klingon]\r\nlanguage name=Klingon\r\n");
    const QString file = choicesFile(text);
    TFavouriteLangs langs;
    // A file that does not exist is reported as false.
    EXPECT_FALSE(langs.ReadAllFavouritesFromFile(file + QStringLiteral(".none"), {}));
    // The list names the system languages. A non-custom section missing from it, Klingon here, is
    // not loaded, while custom sections load regardless.
    ASSERT_TRUE(langs.ReadAllFavouritesFromFile(file, {QStringLiteral("English"), QStringLiteral("French")}));
    ASSERT_EQ(langs.Count(), 3) << "Klingon is not a system language here";
    // Entries come back sorted by language name, not in file order.
    EXPECT_EQ(name(langs.GetLangDetails(0)), QStringLiteral("Anglo-Saxon"));
    EXPECT_EQ(name(langs.GetLangDetails(1)), QStringLiteral("English"));
    EXPECT_EQ(name(langs.GetLangDetails(2)), QStringLiteral("Zulu-ish"));

    const fixed_lang_details_rec32 anglo = langs.GetLangDetails(0), english = langs.GetLangDetails(1),
                                   zulu = langs.GetLangDetails(2);
    EXPECT_TRUE(anglo.custom_language);
    EXPECT_EQ(anglo.windows_codepage, 1250);
    // The file gives no DOS codepage for Anglo-Saxon, so 850 is what the reader fills in.
    EXPECT_EQ(anglo.dos_codepage, 850);
    EXPECT_FALSE(english.custom_language);
    EXPECT_EQ(english.preference, lp_available) << "an unknown preference text";
    EXPECT_EQ(english.sort_as_in, 2057);
    EXPECT_EQ(zulu.preference, lp_main);
    EXPECT_EQ(zulu.font.size, 255) << "clamped to the byte";
    // The {CHR(9)} escape becomes a tab when read, and it is written back in escaped form, as
    // checked after saving.
    EXPECT_EQ(fixed_text::Read(zulu.extra_symbols, 10), QStringLiteral("'-\t"));
    // The first element equals 2, the number of characters in éà.
    EXPECT_EQ(zulu.lower_accents[0], 2);
    // An index past the three entries gives an empty record rather than failing.
    EXPECT_EQ(name(langs.GetLangDetails(5)), QString());

    // Making English the main language demotes the former main language, Zulu-ish at index 2, to
    // alternative.
    langs.SetLanguagePreference(1, lp_main);
    EXPECT_EQ(langs.GetPreference(1), lp_main);
    EXPECT_EQ(langs.GetPreference(2), lp_alternative) << "one main language only";

    // Saved: user languages renumbered 1, 2; read back the same.
    ASSERT_TRUE(langs.SaveAllFavouritesToFile(file));
    // Sections follow the sorted order, and custom languages are renumbered from 1, so Custom
    // Language 30 is saved as Custom Language 2.
    const Inifileu2::TMyMemIniFile ini(file);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Custom Language 1"),
                                               QStringLiteral("English"),
                                               QStringLiteral("Custom Language 2")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Custom Language 2"),
                             QStringLiteral("extra ANSI symbols within a word"), {}),
              QStringLiteral("'-{CHR(9)}"));
    TFavouriteLangs back;
    ASSERT_TRUE(back.ReadAllFavouritesFromFile(file, {QStringLiteral("English")}));
    ASSERT_EQ(back.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const fixed_lang_details_rec32 a = langs.GetLangDetails(i), b = back.GetLangDetails(i);
        // The records are compared byte for byte, so every field must survive the save and the
        // reload.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&a), sizeof a),
                  QByteArray(reinterpret_cast<const char *>(&b), sizeof b))
            << i;
    }
}
