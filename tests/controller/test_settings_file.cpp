// The settings file: every key read into the shared state and written back,
// keys the routine does not own kept, and a failed write reported.

#include "Inifileu2.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "colour_utils.h"
#include "fixed_text.h"
#include "inifileU.h"
#include "language_detailsU.h"
#include "myTagSwapLists.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using Inifileu2::TMyMemIniFile;
using inifileU::ModeRead;
using inifileU::ModeWrite;

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << VEDRIX5::LastError().toStdString();
        VEDRIX5::SetAllDefaults();
        folder = qvtest::scratchDir() + QStringLiteral("/settings");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        name = folder + QStringLiteral("/quorvane.ini");
    }

    void writeFile(const QString &text)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qvtest::Utf16Bytes(text, false));
    }

    QString folder, name;
};

QString printUnits() { return QString::number(VEDRIX5::GetPrinterSettings().units); }
QString proxyPort() { return fixed_text::Read(VEDRIX5::GetProxySettings().port, 31); }

}  // namespace

// For each key: the text in the file, the shared state it gives, and the text
// a write of that state puts back (the canonical form).
TEST_F(SettingsFile, EveryKeyReadsIntoTheSharedStateAndWritesBack)
{
    const struct {
        const char *section, *key, *stored;
        std::function<QString()> state;
        const char *expectedState, *written;
    } rows[] = {
        {"GENERAL", "remember screen position", "no",
         [] { return QString::number(VEDRIX5::GetRememberQVPosition()); }, "0", "0"},
        {"GENERAL", "check for updates", "never",
         [] { return QString::number(VEDRIX5::GetUpdateCheckFrequency()); }, "0", "never"},
        {"GENERAL", "check for updates", "weekly",
         [] { return QString::number(VEDRIX5::GetUpdateCheckFrequency()); }, "1", "weekly"},
        {"GENERAL", "check for updates", "wöchentlich",
         [] { return QString::number(VEDRIX5::GetUpdateCheckFrequency()); }, "2", "monthly"},
        {"GENERAL", "open or save format", "5",
         [] { return QString::number(VEDRIX5::GetOpenAndSaveDialogOption()); }, "5", "5"},
        {"GENERAL", "open or save format", "7",
         [] { return QString::number(VEDRIX5::GetOpenAndSaveDialogOption()); }, "0", "0"},
        {"PRINTING", "print orientation", "Landscape",
         [] { return QString::number(VEDRIX5::GetPrinterSettings().orientation); }, "1",
         "landscape"},
        {"PRINTING", "print units", "centimetres", printUnits, "1", "centimetres"},
        {"PRINTING", "print units", "furlongs", printUnits, "0", "inches"},
        {"PRINTING", "print left margin", "1.257",
         [] { return QString::number(VEDRIX5::GetPrinterSettings().left_margin); }, "1.257",
         "1.26"},
        {"TAGS", "tag search span", "50",
         [] { return QString::number(VEDRIX5::GetIgnoreTagsSpan()); }, "50", "50"},
        {"TAGS", "tag search span", "9",
         [] { return QString::number(VEDRIX5::GetIgnoreTagsSpan()); }, "200", "200"},
        {"TAGS", "select within texts", "true",
         [] { return QString::number(VEDRIX5::GetTextSelectingWithin()); }, "1", "1"},
        {"SPLITTER", "end of text marker", "<END>", [] { return VEDRIX5::GetSplitterEOTMarker(); },
         "<END>", "<END>"},
        {"ADVANCED", "proxy port", "8080", proxyPort, "8080", "8080"},
        {"ADVANCED", "proxy port", "70000", proxyPort, "65535", "65535"},
        {"ADVANCED", "proxy port", "", proxyPort, "", ""},
        {"ADVANCED", "convert text files other", "1",
         [] { return QString::number(VEDRIX5::GetConvertTextFileOptions()); }, "32", "1"},
        {"ADVANCED", "right-click actions", "look up,translate",
         []() -> QString { return VEDRIX5::GetCustomMenuAction(0) + u'|' + VEDRIX5::GetCustomMenuAction(1); },
         "look up|translate", "look up,translate"},
        {"ADVANCED", "menu shortcuts", "Open(12):Ctrl+O",
         []() -> QString {
             Wdef::custom_menu_entries e;
             VEDRIX5::GetCustomMainMenuTagsAndShortCuts(e);
             return QString::number(e[0].tag) + u'|' + fixed_text::Read(e[0].shortcut, 31) + u'|' +
                    fixed_text::Read(e[1].shortcut, 31);
         },
         "12|Ctrl+O|", "(12):Ctrl+O"},
        {"COLOURS", "search word", "red on yellow; typeface: bold",
         []() -> QString {
             const Wdef_mini::colour_and_typeface_rec r = VEDRIX5::GetDefaultColoursAndTypefaces();
             return colour_utils::TranslateFromColour(r.colours[3][0], r.colours[3][1], r.typefaces[3]);
         },
         "Red on Yellow; typeface:bold", "Red on Yellow; typeface:bold"},
        {"ADVANCED", "force keyboard language", "3",
         [] { return QString::number(VEDRIX5::GetKeyboardChoice()); }, "3", "3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.section) + " / " + row.key + " = " + row.stored);
        VEDRIX5::SetAllDefaults();
        const QString section = QLatin1String(row.section), key = QLatin1String(row.key);
        writeFile(u'[' + section + QStringLiteral("]\r\n") + key + u'=' +
                  QString::fromUtf8(row.stored) + QStringLiteral("\r\n"));
        ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, ModeRead));
        EXPECT_EQ(row.state(), QString::fromUtf8(row.expectedState));

        QFile::remove(name);
        ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, ModeWrite));
        EXPECT_EQ(TMyMemIniFile(name).ReadString(section, key, QStringLiteral("<missing>")),
                  QString::fromUtf8(row.written));
    }
}

TEST_F(SettingsFile, WriteKeepsForeignKeysAndUsesADotUnderAGermanLocale)
{
    writeFile(QStringLiteral("[GENERAL]\r\nOstrel Project=1\r\n[MY OWN]\r\nx=y\r\n"));
    Printer_units::print_settings_rec rec = VEDRIX5::GetPrinterSettings();
    rec.top_margin = 2.5f;
    VEDRIX5::SetPrinterSettings(rec);
    // The de_DE locale need not be generated; the process default stands in.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bool written = inifileU::ReadWriteAllSettings(name, ModeWrite);
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(written);

    TMyMemIniFile ini(name);
    EXPECT_EQ(ini.ReadString(QStringLiteral("GENERAL"), QStringLiteral("Ostrel Project"), {}),
              QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MY OWN"), QStringLiteral("x"), {}), QStringLiteral("y"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("PRINTING"), QStringLiteral("print top margin"), {}),
              QStringLiteral("2.5"));
    EXPECT_FALSE(ini.ReadString(QStringLiteral("QUORVANE TOOLS"), QStringLiteral("version"), {})
                     .isEmpty());
    EXPECT_TRUE(QFile::exists(name + QStringLiteral(".bak"))) << "the previous file is kept";
}

TEST_F(SettingsFile, RoundTripOfTheWholeStateIsExact)
{
    VEDRIX5::SetUpdateCheckFrequency(1);
    VEDRIX5::SetSettingsSimple(false);
    VEDRIX5::SetEndOfTextHeader(QStringLiteral("</teiHeader>"));
    VEDRIX5::SetEndOfTextHeaderProcessing(false);
    VEDRIX5::SetConvertTextFileOptions(0b101001);
    VEDRIX5::SetDefaultTextDir(folder + QStringLiteral("/texts"));
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, ModeWrite));
    EXPECT_EQ(TMyMemIniFile(name).ReadString(QStringLiteral("FOLDERS"), QStringLiteral("Texts"), {}),
              QStringLiteral("texts"))
        << "a folder inside the user folder is stored relative to it";

    VEDRIX5::SetAllDefaults();
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, ModeRead));
    EXPECT_EQ(VEDRIX5::GetUpdateCheckFrequency(), 1);
    EXPECT_FALSE(VEDRIX5::GetSettingsSimple());
    EXPECT_EQ(VEDRIX5::GetEndOfTextHeader(), QStringLiteral("</teiHeader>"));
    EXPECT_FALSE(VEDRIX5::GetEndOfTextHeaderProcessing());
    EXPECT_EQ(VEDRIX5::GetConvertTextFileOptions(), 0b101001);
    EXPECT_EQ(VEDRIX5::GetDefaultTextDir(), folder + QStringLiteral("/texts"));

    // Clearing the header end lasts: the key is written empty.
    VEDRIX5::SetEndOfTextHeader(QString());
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, ModeWrite));
    VEDRIX5::SetEndOfTextHeader(QStringLiteral("stale"));
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, ModeRead));
    EXPECT_TRUE(VEDRIX5::GetEndOfTextHeader().isEmpty());
}

TEST_F(SettingsFile, MissingFileReadsNothingAndAFailedWriteIsReported)
{
    int shown = 0;
    Mykpsmall::MsgDlgHook = [&](const QString &, const QString &, unsigned) {
        ++shown;
        return 1;
    };
    QString missing = folder + QStringLiteral("/none/quorvane.ini");
    VEDRIX5::SetKeyboardChoice(4);
    EXPECT_FALSE(inifileU::ReadWriteAllSettings(missing, ModeRead));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(VEDRIX5::GetKeyboardChoice(), 4);
    Mykpsmall::MsgDlgHook = nullptr;

    // A file where the folder should be: no write can succeed, root or not.
    QFile blocker(folder + QStringLiteral("/none"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(inifileU::ReadWriteAllSettings(missing, ModeWrite));
}

TEST_F(SettingsFile, AutoloadedTagFilesReachTheToolsAtStartUp)
{
    QFile tags(folder + QStringLiteral("/my tags.txt"));
    ASSERT_TRUE(tags.open(QIODevice::WriteOnly));
    tags.write(qvtest::Utf16Bytes(QStringLiteral("<s>\r\n</s>\r\n"), false));
    tags.close();
    writeFile(QStringLiteral("[TAGS]\r\nfilename=my tags.txt\r\nautoload tagfile=1\r\n"));
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, ModeRead));
    EXPECT_EQ(inifileU::tag_file_name, folder + QStringLiteral("/my tags.txt"));

    myTagSwapLists::TTagsToKeepList atTool(0, 0x0409, 1252);
    QFile::remove(atTool.TempFilename());
    ASSERT_TRUE(inifileU::LoadAutoloadTagLists());
    ASSERT_TRUE(atTool.LoadFromTempFile());
    ASSERT_EQ(atTool.Count(), 2);
    EXPECT_EQ(atTool.GetPartner(0), 1);
}

TEST_F(SettingsFile, LanguageChoicesComeFromTheUserFolderAndTheMainOneIsShared)
{
    const language_detailsU::TQVLanguages &all = language_detailsU::QVLanguages();
    for (const char *language : {"English", "French", "German", "Japanese", "Welsh"})
        EXPECT_TRUE(all.ListOfAllNames.contains(QLatin1String(language))) << language;
    EXPECT_TRUE(std::is_sorted(all.ListOfAllNames.begin(), all.ListOfAllNames.end()));
    EXPECT_NE(std::find(all.all_LCIDS.begin(), all.all_LCIDS.end(), 0x0409u), all.all_LCIDS.end());

    writeFile(QString());
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, ModeRead));  // sets the user folder
    QFile choices(folder + QStringLiteral("/language_choices.ini"));
    ASSERT_TRUE(choices.open(QIODevice::WriteOnly));
    choices.write(qvtest::Utf16Bytes(
        QStringLiteral("[French]\r\nlanguage name=French\r\npreference=main language\r\n"
                       "[German]\r\nlanguage name=German\r\n"),
        false));
    choices.close();
    ASSERT_TRUE(inifileU::LoadLanguageChoices());
    EXPECT_TRUE(inifileU::favourites_read_ok);
    ASSERT_EQ(inifileU::favourite_languages->Count(), 2);
    const Wdef::fixed_lang_details_rec32 shared = VEDRIX5::GetLangDetails();
    EXPECT_EQ(fixed_text::Read(shared.language_name, 51), QStringLiteral("French"));
}
