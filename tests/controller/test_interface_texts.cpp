// The texts the controller sets from code (message boxes and their caption,
// status lines, reasons, tooltips, the media button's label) come in the
// interface language of a real language file, and in English without one.

#include "File_utils.h"
#include "Logging_utilities.h"
#include "MultiPurposeDrawgridU.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "Printutilities.h"
#include "Qvane_error_dlgs.h"
#include "ShellMainNewest.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "application_utilities.h"
#include "controller_close.h"
#include "helper_fake_media_player.h"
#include "media_downloads.h"
#include "media_player.h"
#include "media_tab.h"
#include "myTagSwapLists.h"
#include "qvane_error_dlgs_2.h"
#include "qvane_minimal.h"
#include "qvlocalizer.h"
#include "qvresourcestrings.h"
#include "helper_controller_alone.h"
#include "qvtest.h"
#include "settings_bindings.h"
#include "tool_data_module.h"
#include "user_folder_utils.h"
#include "version_check.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QObject>
#include <QPrinter>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using qvmediaplayer::TPlayState;

// A German language file as a translator writes it.
const QString kGerman = QStringLiteral(
    "[FormMain]\nButtonMediaPause=Anhalten\n"
    "[ResourceStrings]\n_QVPlay=Abspielen\n_QVQuorvaneTools=Quorvane-Werkzeuge\n"
    "_QVCantChooseZScoreForKWDBase=Kein z-Wert f\u00fcr eine Schl\u00fcsselwortdatenbank.\n"
    "_QVRegistryFileTypes=Diese Dateitypen \u00f6ffnet die Suite:\n"
    "_QVLatestVersion=Neueste Version: %1\n"
    "_QVMustBeAtMostNCharacters=%1: h\u00f6chstens %2 Zeichen\n"
    "_QVNFilesLoaded=%1 Dateien geladen.\n"
    "_QVNoToolWindowOpen=Kein Fenster von %1 ist offen. Trotzdem Texte w\u00e4hlen?\n"
    "_QVOnlyWebAddressesDownloaded=Nur http- und https-Adressen werden geladen.\n"
    "_QVNToolsStillOpen=%1 Werkzeuge sind noch offen.\n"
    "_QVCloseAllTools=Alle schlie\u00dfen?\n"
    "_QVIsAFolder=es ist ein Ordner\n"
    "_QVToolNotInstalled=%1 fehlt: kein Programm %2 in %3\n"
    "_QVPrintingFailed=Drucken misslungen.\n"
    "_QVNoChosenPageInList=Keine gew\u00e4hlte Seite ist in der Liste (%1 Seiten).\n"
    "_QVPdfFile=PDF-Datei %1\n"
    "_QVStandardSettingsForSession=F\u00fcr diese Sitzung gelten die Standardeinstellungen.\n"
    "_QVWarning=Warnung\n"
    "_QVHasaHoleAtBytes= hat ein Loch nach %1 Bytes\n"
    "_QVContinue=Weiter?\n"
    // Texts of the log, which stays English: a language file may still
    // hold them from an earlier version of the suite.
    "_QVStartingATool=Starte %1\n"
    "_QVClosedATool=%1 geschlossen\n");

void writeLanguageFiles(const QString &folder)
{
    QDir().mkpath(folder);
    QFile(folder + QStringLiteral("/quorvane.ntv.lng")).open(QIODevice::WriteOnly);
    QFile f(folder + QStringLiteral("/quorvane.deu.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kGerman.toUtf8());
}

// German from a language file in a folder of its own; English again at the end.
class InterfaceTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = qvtest::scratchDir() + QStringLiteral("/interface-texts");
        ASSERT_NO_FATAL_FAILURE(writeLanguageFiles(folder));
        qvlocalizer::Localizer().Init(folder, QStringLiteral("quorvane"));
        ASSERT_TRUE(qvlocalizer::Localizer().SwitchToLocale(1031));
        Mykpsmall::MsgDlgHook = [this](const QString &text, const QString &caption, unsigned) {
            shown << caption + u'|' + text;
            return int(Mykpsmall::mrOK);
        };
    }
    void TearDown() override
    {
        Mykpsmall::MsgDlgHook = nullptr;
        qvlocalizer::Localizer().SwitchToLocale(qvlocalizer::NativeLocale);
    }
    QString folder;
    QStringList shown;
};

} // namespace

TEST_F(InterfaceTexts, MessageBoxesAndStatusTextsComeInTheLanguage)
{
    const struct {
        const char *what;
        std::function<QString()> show;
        QString expected;
    } cases[] = {
        {"a message box",
         [&] {
             qvane_error_dlgs_2::ZScoreNotForDatabase();
             return shown.value(0);
         },
         QStringLiteral(
             "Quorvane-Werkzeuge|Kein z-Wert f\u00fcr eine Schl\u00fcsselwortdatenbank.")},
        {"a question with a list",
         [&] {
             qvane_error_dlgs_2::ConfirmRegisterFileTypes(QStringLiteral(".qvw"));
             return shown.value(0);
         },
         QStringLiteral("Quorvane-Werkzeuge|Diese Dateitypen \u00f6ffnet die Suite:\r.qvw")},
        {"the latest version",
         [] { return version_check::LatestVersionText(QStringLiteral("5.1")); },
         QStringLiteral("Neueste Version: 5.1")},
        {"a settings value refused",
         [] { return settings_bindings::TooLongError(QStringLiteral("Marker"), 5); },
         QStringLiteral("Marker: h\u00f6chstens 5 Zeichen")},
        // The runtime units' shared boxes, Choose Texts' among them.
        {"a shared box of the runtime units",
         [&] {
             Qvane_error_dlgs::NFilesLoaded(3);
             return shown.value(0);
         },
         QStringLiteral("Quorvane-Werkzeuge|3 Dateien geladen.")},
        {"a question of Choose Texts",
         [&] {
             Qvane_error_dlgs::ChoosingTextFilesForOK(QStringLiteral("Siftline"));
             return shown.value(0);
         },
         QStringLiteral("Quorvane-Werkzeuge|Kein Fenster von Siftline ist offen. Trotzdem Texte "
                        "w\u00e4hlen?")},
        {"why a download failed",
         [] {
             QString local, why;
             media_downloads::DownloadURL(local, QStringLiteral("ftp://example.org/talk.wav"), {},
                                          1000, &why);
             return why;
         },
         QStringLiteral("Nur http- und https-Adressen werden geladen.")},
        {"why a file could not be read",
         [] {
             QByteArray bytes;
             QString why;
             File_utils::ReadFileBytes(qvtest::scratchDir(), 100, bytes, &why);
             return why;
         },
         QStringLiteral("es ist ein Ordner")},
        {"the close question",
         [&] {
             Shellvar::CreateToolWindowLists();
             QObject window;
             const qvplatform::HWND tool =
                 qvplatform::RegisterWindow(&window, [](qvplatform::TMessage &) {});
             for (const quint8 t : {My_types_mini::tt_tallyset, My_types_mini::tt_siftline})
                 Shellvar::program_tool_windows[t]->AddAWindow(tool);
             controller_close::CloseToolsBeforeExit();  // answered with OK: not closed
             Shellvar::FreeToolWindowLists();
             return shown.value(0);
         },
         QStringLiteral("Quorvane-Werkzeuge|2 Werkzeuge sind noch offen.\rAlle schlie\u00dfen?")},
        {"why printing failed",
         [&] {
             QPrinter &printer = Printutilities::CurrentPrinter();
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(folder + QStringLiteral("/list.pdf"));
             MultiPurposeDrawgridU::TMultiOutputGrid grid;
             grid.PrintPagesReporting({}, false);
             return shown.value(0);
         },
         QStringLiteral("Quorvane-Werkzeuge|Drucken misslungen.\nKeine gew\u00e4hlte Seite ist in der "
                        "Liste (0 Seiten).\nPDF-Datei ") +
             folder + QStringLiteral("/list.pdf")},
        {"what a start does without its settings file",
         [&] {
             const QString link = folder + QStringLiteral("/quorvane.ini");
             QFile::link(folder + QStringLiteral("/gone"), link);
             user_folder_utils::CheckSettingsFile(link);
             return shown.value(0).section(u'\r', -1);
         },
         QStringLiteral("F\u00fcr diese Sitzung gelten die Standardeinstellungen.")},
        {"a question of a tag list",
         [&] {
             const QString file = folder + QStringLiteral("/tags.txt");
             QFile f(file);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray("<p>\0</p>", 8));
             f.close();
             myTagSwapLists::TTagsToKeepList(0, 1033, 1252).ReadFromUserSpecifiedFile(file);
             return shown.value(0);
         },
         QStringLiteral("Warnung|") + folder +
             QStringLiteral("/tags.txt hat ein Loch nach 3 Bytes: Weiter?")},
        // Not in the language file: the built-in English.
        {"a text the file leaves out",
         [&] {
             qvane_error_dlgs_2::FailedToAlterRegistry();
             return shown.value(0);
         },
         QStringLiteral("Quorvane-Werkzeuge|Failed to change the file associations.")},
        {"one file loaded",
         [&] {
             Qvane_error_dlgs::NFilesLoaded(1);
             return shown.value(0);
         },
         QStringLiteral("Quorvane-Werkzeuge|1 file loaded.")},
    };
    for (const auto &c : cases) {
        shown.clear();
        EXPECT_EQ(c.show().toStdString(), c.expected.toStdString()) << c.what;
    }
}

// The button is relabelled while a recording plays: with the window's
// translation of "Pause", and "Play" from the language's texts.
TEST_F(InterfaceTexts, MediaButtonKeepsItsTranslationWhilePlaying)
{
    const QString file = folder + QStringLiteral("/talk.wav");
    QFile(file).open(QIODevice::WriteOnly);
    media_tab::TMediaTab tab;
    tab.setObjectName(QStringLiteral("FormMain"));
    tab.show();
    auto owned = std::make_unique<FakePlayer>();
    FakePlayer &player = *owned;
    tab.SetPlayer(std::move(owned));
    ASSERT_TRUE(tab.Play(file, 0, 0));
    ASSERT_EQ(player.State(), TPlayState::Playing);
    EXPECT_TRUE(qvtest::waitFor([&] {
        return tab.ButtonMediaPause->text() == QStringLiteral("Anhalten");
    })) << tab.ButtonMediaPause->text().toStdString();
    tab.ButtonMediaPause->click();
    EXPECT_EQ(tab.ButtonMediaPause->text(), QStringLiteral("Abspielen"));
}

// A greyed tool button's tooltip says in the interface language why the
// tool is missing, and follows a switch of the language.
TEST_F(InterfaceTexts, MissingToolTooltipComesInTheLanguage)
{
    const auto alone = controller_alone::StartWithoutPrograms();
    ASSERT_TRUE(alone.started);
    ASSERT_NO_FATAL_FAILURE(writeLanguageFiles(qvane_minimal::InterfacesFolder()));
    auto *module = new tool_data_module::TDataModule2(qApp);  // as the program makes it
    {
        ShellMainNewest::TFormMain form;
        ASSERT_GE(application_utilities::SwitchToLocale(1031), 0);
        EXPECT_EQ(form.ElGraphicButtonSiftline->toolTip(),
                  QStringLiteral("Siftline fehlt: kein Programm siftline in ") + controller_alone::NoProgramsFolder());
        ASSERT_GE(application_utilities::SwitchToLocale(qvlocalizer::NativeLocale), 0);
        EXPECT_TRUE(form.ElGraphicButtonSiftline->toolTip().startsWith(
            QStringLiteral("Siftline is not installed")))
            << form.ElGraphicButtonSiftline->toolTip().toStdString();
        // The window goes: so does its part in a later switch.
        qvlocalizer::Localizer().OnLangSwitch = nullptr;
    }
    delete module;
    VEDRIX5::SetChosenLanguageInterface(0);
}

// Qt's own texts (the buttons of a box) come from the system's translations
// of Qt, and the program's name, which ends every window title, from the
// language file; both go back to English with the language.
TEST_F(InterfaceTexts, QtsOwnTextsAndTheProgramNameFollowTheLanguage)
{
    ASSERT_TRUE(qvtest::requireQtTranslations(QStringLiteral("de")));
    const auto alone = controller_alone::StartWithoutPrograms();
    ASSERT_TRUE(alone.started);
    ASSERT_NO_FATAL_FAILURE(writeLanguageFiles(qvane_minimal::InterfacesFolder()));
    const auto yesButton = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text().remove(u'&');
    };
    auto *module = new tool_data_module::TDataModule2(qApp); // as the program makes it
    {
        ShellMainNewest::TFormMain form;
        ASSERT_GE(application_utilities::SwitchToLocale(1031), 0);
        EXPECT_EQ(yesButton(), QStringLiteral("Ja"));
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Quorvane-Werkzeuge"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorvane-Werkzeuge"));
        ASSERT_GE(application_utilities::SwitchToLocale(qvlocalizer::NativeLocale), 0);
        EXPECT_EQ(yesButton(), QStringLiteral("Yes"));
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Quorvane Tools"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorvane Tools"));
        qvlocalizer::Localizer().OnLangSwitch = nullptr;
    }
    delete module;
    VEDRIX5::SetChosenLanguageInterface(0);
}

// The log is English whatever the interface language: a tool window's
// opening and closing are logged as every other line is.
TEST_F(InterfaceTexts, ToolWindowsAreLoggedInEnglish)
{
    const auto alone = controller_alone::StartWithoutPrograms();
    ASSERT_TRUE(alone.started);
    const QString log = folder + QStringLiteral("/log.txt");
    QFile::remove(log);
    Logging_utilities::SetLogFilename(log);
    {
        ShellMainNewest::TFormMain form;
        ASSERT_TRUE(qvlocalizer::Localizer().SwitchToLocale(1031));
        QObject window;
        const qvplatform::HWND tool = qvplatform::RegisterWindow(&window, [](qvplatform::TMessage &) {});
        qvplatform::TMessage m;
        m.WParam = My_types_mini::tt_siftline;
        m.LParam = qint64(tool);
        Logging_utilities::keeping_log = true;
        form.WMToolWindowOpened(m);
        form.WMToolWindowClosed(m);
        Logging_utilities::keeping_log = false;
        qvlocalizer::Localizer().OnLangSwitch = nullptr;
    }
    Logging_utilities::SetLogFilename(QString());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("Starting Siftline")) && written.contains(QStringLiteral("Closed Siftline")))
        << written.toStdString();
}

// Every name of the suite's one table of texts is its own, also without
// regard to case (translators and the language files' tools do not tell
// "_QVBytes" from "_QVbytes"), and has a built-in text to fall back on.
TEST(ResourceStrings, EveryNameIsUniqueAndHasItsEnglish)
{
    QSet<QString> seen;
    for (const qvlocalizer::TResourceString *text : qvresourcestrings::All()) {
        const QString name = QString::fromLatin1(text->name);
        EXPECT_FALSE(seen.contains(name.toLower())) << text->name << " twice";
        seen.insert(name.toLower());
        EXPECT_FALSE(text->builtIn.isEmpty()) << text->name;
    }
}
