// The Settings window driven offscreen in the controller's own process: the
// General and Folders pages changed, OK with and without "Save" (the file
// read back by Python), a cancelled edit kept out of a later OK, a bad value
// refused with the window left open, the tools told, the level switch, the
// move of the user folder, and the Current Settings summary.

#include "../framework/testtool/testtool_harness.h"

#include "Advanced_settingsU.h"
#include "File_utils.h"
#include "Folder_settingsU.h"
#include "General_settingsU.h"
#include "Index_settingsU.h"
#include "LanguageAndText_settingsU.h"
#include "Logging_utilities.h"
#include "Lemmastopmatchtypes.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "ShellMainNewest.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "Wdef_select.h"
#include "Wingenok.h"
#include "fixed_text.h"
#include "hint_text.h"
#include "helper_settings_ini.h"
#include "Wdef.h"
#include "allsets.h"
#include "inifileU.h"
#include "qvane_minimal.h"
#include "qvsavefile.h"
#include "qvtest.h"
#include "quorvane_settings_form_displayU.h"
#include "settings_name_edits.h"
#include "settings_page.h"
#include "settings_page_registry.h"
#include "user_folder_utils.h"
#include "window_sizes.h"
#include "minimal_form_stuff.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

using namespace quorvane_settings_form_displayU;
using namespace settings_page_registry;
using qvplatform::HWND;
using qvplatform::TMessage;

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    return testtool::Harness::WaitFor(done, ms);
}

// A page of the kind the other pages are: one whole number bound to a
// shared field (here a plain variable) with its range.
int minimumFrequency = 5;
class TTestPage : public settings_page::SettingsPage {
public:
    explicit TTestPage(QWidget *parent) : SettingsPage(parent)
    {
        ++made;
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("EditMinFreq"));
        Bindings().BindInt(edit, QStringLiteral("Minimum frequency"), 1, 32767,
                           [] { return minimumFrequency; }, [](qint64 v) { minimumFrequency = int(v); });
        DefaultSettings();
    }
    QLineEdit *edit;
    static int made;
};
int TTestPage::made = 0;

// The controller's main window with the Settings window hooked to it, a
// stand-in tool window that records the commands it gets, and the message
// boxes answered "yes" and recorded.
struct Env {
    Env()
    {
        My_types::SetCurrentTool(My_types_mini::tt_controller);
        EXPECT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller));
        user_folder_utils::EstablishUserFolder();
        Shellvar::CreateToolWindowLists();
        Shellvar::settings_ini_name = Shellvar::SettingsIniFileName();
        Mykpsmall::MsgDlgHook = [this](const QString &text, const QString &, unsigned) {
            messages << text;
            return int(Mykpsmall::mrYes);
        };
        main = std::make_unique<ShellMainNewest::TFormMain>();
        window = CreateSettingsForm(main.get());
        // The Index tab gets the test page (pages are made when first shown).
        RegisterSettingsPage(PageIndex, [](QWidget *p) { return new TTestPage(p); });
        tool = qvplatform::RegisterWindow(&toolOwner, [this](TMessage &m) {
            if (m.Msg == qvane_minimal::WM_TOOL_COMMAND)
                commands << quint16(m.WParam & 0xFFFF);
        });
        Shellvar::program_tool_windows[My_types_mini::tt_siftline]->AddAWindow(tool);
    }
    std::unique_ptr<ShellMainNewest::TFormMain> main;
    TFormSettings *window = nullptr;
    QObject toolOwner;
    HWND tool = 0;
    QList<quint16> commands;
    QStringList messages;
};

// Kept to the end of the process: its windows outlive the test cases.
Env &env()
{
    static Env *e = new Env;
    return *e;
}

General_settingsU::TFormGeneralSettings *general()
{
    return qobject_cast<General_settingsU::TFormGeneralSettings *>(env().window->Page(PageGeneral));
}

Folder_settingsU::TFormFolderSettings *folders()
{
    return qobject_cast<Folder_settingsU::TFormFolderSettings *>(env().window->Page(PageFolders));
}

void open(int page)
{
    env().window->ShowOnPage(page, My_types_mini::tt_controller, true);
    ASSERT_TRUE(env().window->isVisible());
    ASSERT_TRUE(env().window->Page(page));
}

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        env();
        VEDRIX5::SetAllDefaults();
        VEDRIX5::SetUserReadWriteDir(user_folder_utils::EstablishUserFolder());
        Shellvar::settings_ini_name = Shellvar::SettingsIniFileName();
        QFile::remove(Shellvar::settings_ini_name);
        env().messages.clear();
        env().commands.clear();
        env().window->close();
    }
};

}  // namespace

TEST_F(SettingsWindow, OkWithoutSaveAppliesAndOkWithSaveWritesTheFile)
{
    VEDRIX5::SetSettingsSimple(false);
    open(PageGeneral);
    ASSERT_TRUE(VEDRIX5::GetRetrieveLastFile());
    general()->RetainLastFileCB->setChecked(false);
    general()->ElComboBoxUpdateFrequency->setCurrentIndex(1);
    open(PageFolders);
    const QString texts = qvtest::scratchDir() + QStringLiteral("/my texts");
    folders()->ElFolderEditTexts->setText(texts);
    folders()->ElComboBoxTextSpec->setEditText(QStringLiteral("*.txt;*.xml"));

    // Without "Save": the shared state changes, no file is written.
    env().window->ButtonOK->click();
    EXPECT_FALSE(env().window->isVisible());
    EXPECT_FALSE(VEDRIX5::GetRetrieveLastFile());
    EXPECT_EQ(VEDRIX5::GetUpdateCheckFrequency(), 1);
    EXPECT_EQ(VEDRIX5::GetDefaultTextDir(), texts);
    EXPECT_TRUE(QFileInfo(texts).isDir());
    EXPECT_EQ(VEDRIX5::GetDefaultTextSpecs(), QStringLiteral("*.txt;*.xml"));
    EXPECT_TRUE(VEDRIX5::GetDefaultNumbering());
    EXPECT_FALSE(QFile::exists(Shellvar::settings_ini_name));

    // With "Save": written, said so only after the write, "Save" unticked.
    open(PageGeneral);
    EXPECT_FALSE(general()->RetainLastFileCB->isChecked());
    general()->ShowHelpCheckBox->setChecked(true);
    env().window->SaveDefaultsCheckBox->setChecked(true);
    env().window->ButtonOK->click();
    ASSERT_TRUE(QFile::exists(Shellvar::settings_ini_name));
    EXPECT_TRUE(env().messages.filter(QStringLiteral("defaults")).size() == 1) << env().messages.join(u'|').toStdString();
    EXPECT_FALSE(env().window->SaveDefaultsCheckBox->isChecked());
    const QString file = Shellvar::settings_ini_name;
    EXPECT_EQ(settings_ini_judge::configparserDisagreements({
                  {file, QStringLiteral("GENERAL"), QStringLiteral("check for updates"), QStringLiteral("weekly")},
                  {file, QStringLiteral("GENERAL"), QStringLiteral("restore last file"), QStringLiteral("0")},
                  {file, QStringLiteral("GENERAL"), QStringLiteral("show help automatically"), QStringLiteral("1")},
                  {file, QStringLiteral("TEXT CHARACTERISTICS"), QStringLiteral("default text file specifications"),
                   QStringLiteral("*.txt;*.xml")},
              }),
              QString());

    // A restart reads them back.
    VEDRIX5::SetAllDefaults();
    inifileU::show_help_automatically = false;
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(Shellvar::settings_ini_name, inifileU::ModeRead));
    EXPECT_FALSE(VEDRIX5::GetRetrieveLastFile());
    EXPECT_EQ(VEDRIX5::GetUpdateCheckFrequency(), 1);
    EXPECT_TRUE(inifileU::show_help_automatically);
    EXPECT_EQ(VEDRIX5::GetDefaultTextDir(), texts);

    // The summary shows them.
    allsets::ShowCurrentSettings();
    const QStringList lines = allsets::AllSettingsDlg->AllLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("restore last file: no")));
    EXPECT_TRUE(lines.contains(QStringLiteral("show help automatically: yes")));
    EXPECT_TRUE(lines.contains(QStringLiteral("default folder: ") + texts.toLower()));
    allsets::AllSettingsDlg->close();
}

TEST_F(SettingsWindow, CancelledEditStaysOutOfALaterOkAndShowsReloadTheSharedState)
{
    open(PageGeneral);
    general()->RetainLastFileCB->setChecked(false);
    env().window->ButtonCancel->click();
    EXPECT_FALSE(env().window->isVisible());
    EXPECT_TRUE(VEDRIX5::GetRetrieveLastFile());

    // Changed elsewhere meanwhile: the page shows it when the window opens.
    VEDRIX5::SetUpdateCheckFrequency(2);
    open(PageFolders);
    EXPECT_TRUE(general()->RetainLastFileCB->isChecked());
    EXPECT_EQ(general()->ElComboBoxUpdateFrequency->currentIndex(), 2);
    env().window->ButtonOK->click();
    EXPECT_TRUE(VEDRIX5::GetRetrieveLastFile());
    EXPECT_EQ(VEDRIX5::GetUpdateCheckFrequency(), 2);
}

TEST_F(SettingsWindow, BadValueNamesItsFieldKeepsTheWindowOpenAndAppliesNothing)
{
    VEDRIX5::SetSettingsSimple(false);
    open(PageGeneral);
    general()->RetainLastFileCB->setChecked(false);
    open(PageFolders);
    folders()->ElComboBoxTextSpec->setEditText(QString(256, u'x'));
    env().window->ButtonOK->click();
    EXPECT_TRUE(env().window->isVisible());
    ASSERT_EQ(env().messages.size(), 1);
    EXPECT_EQ(env().messages.first(), QStringLiteral("which files: must be at most 255 characters long"));
    EXPECT_EQ(env().window->CurrentPageIndex(), PageFolders);
    EXPECT_TRUE(VEDRIX5::GetRetrieveLastFile());

    // A page built on the bindings: a number out of its range.
    ASSERT_TRUE(env().window->ShowPage(PageIndex));
    auto *page = static_cast<TTestPage *>(env().window->Page(PageIndex));
    folders()->ElComboBoxTextSpec->setEditText(QStringLiteral("*.txt"));
    for (const QString &bad : {QStringLiteral("0"), QStringLiteral("40000"), QStringLiteral("ten")}) {
        env().messages.clear();
        page->edit->setText(bad);
        env().window->ButtonOK->click();
        EXPECT_TRUE(env().window->isVisible());
        ASSERT_EQ(env().messages.size(), 1) << bad.toStdString();
        EXPECT_EQ(env().messages.first(),
                  QStringLiteral("Minimum frequency: must be a whole number from 1 to 32767"));
    }
    page->edit->setText(QStringLiteral("32767"));
    env().window->ButtonOK->click();
    EXPECT_FALSE(env().window->isVisible());
    EXPECT_EQ(minimumFrequency, 32767);
    EXPECT_FALSE(VEDRIX5::GetRetrieveLastFile());
}

TEST_F(SettingsWindow, ToolsAreToldOnceAndListDecisionsAreNotRepeated)
{
    open(PageGeneral);
    Lemmastopmatchtypes::file_reload[0] = Lemmastopmatchtypes::ReloadLoaded;
    env().window->ButtonOK->click();
    ASSERT_TRUE(waitFor([] { return env().commands.contains(qvane_minimal::cmdReloadLogging); }));
    EXPECT_EQ(env().commands.count(qvane_minimal::cmdLoadLemmaList), 1);

    env().commands.clear();
    open(PageGeneral);
    env().window->ButtonOK->click();
    ASSERT_TRUE(waitFor([] { return env().commands.contains(qvane_minimal::cmdReloadLogging); }));
    EXPECT_EQ(env().commands.count(qvane_minimal::cmdLoadLemmaList), 0);
}

TEST_F(SettingsWindow, BasicLevelHidesTheAdvancedTabsAndPagesAreMadeWhenFirstShown)
{
    VEDRIX5::SetSettingsSimple(false);
    open(PageGeneral);
    QTabWidget *tabs = env().window->ElFormPageControlMain;
    // Only registered pages have tabs.
    int registered = 0;
    for (int i = 0; i < settings_page_registry::SettingsPageCount; ++i)
        registered += settings_page_registry::IsSettingsPageRegistered(i);
    EXPECT_EQ(tabs->count(), registered);
    const int indexTab = tabs->indexOf(tabs->findChild<QWidget *>(QStringLiteral("ElTabSheetIndex")));
    ASSERT_GE(indexTab, 0);
    EXPECT_TRUE(tabs->isTabVisible(indexTab));
    env().window->LevelButtons->button(0)->click();
    EXPECT_TRUE(VEDRIX5::GetSettingsSimple());
    EXPECT_FALSE(tabs->isTabVisible(indexTab));
    EXPECT_FALSE(env().window->ShowPage(PageIndex));
    // The advanced controls of an opened page take the subdued style.
    EXPECT_EQ(general()->ButtonAssociateExtensions->property("qvStyleName").toString(),
              QStringLiteral(".advanced_not_in_use"));
    EXPECT_EQ(general()->RetainLastFileCB->property("qvStyleName").toString(), QStringLiteral(".basic"));
    env().window->LevelButtons->button(1)->click();
    EXPECT_EQ(general()->ButtonAssociateExtensions->property("qvStyleName").toString(),
              QStringLiteral(".advanced_in_use"));
    env().window->ButtonCancel->click();
}

TEST_F(SettingsWindow, UserFolderMovesForThisRunWithoutSaveAndForGoodWithSave)
{
    const QString old = VEDRIX5::GetUserReadWriteDir();
    const QString pointer = user_folder_utils::SettingsFolderFileName();
    const QByteArray pointerBefore = [&] {
        QFile f(pointer);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QFile lang(old + QStringLiteral("/language_choices.ini"));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    lang.write("[x]\n");
    lang.close();

    // The same folder written another way asks nothing.
    open(PageFolders);
    folders()->ElFolderNameEditUserDir->setText(old + QStringLiteral("/"));
    env().window->SaveDefaultsCheckBox->setChecked(true);
    env().window->ButtonOK->click();
    EXPECT_TRUE(env().messages.filter(QStringLiteral("Copy the settings files")).isEmpty());

    // Without "Save": for this run only.
    const QString moved = qvtest::scratchDir() + QStringLiteral("/Moved Settings");
    env().messages.clear();
    open(PageFolders);
    folders()->ElFolderNameEditUserDir->setText(moved);
    env().window->ButtonOK->click();
    EXPECT_EQ(VEDRIX5::GetUserReadWriteDir(), moved);
    EXPECT_EQ(Shellvar::settings_ini_name, moved + QStringLiteral("/quorvane.ini"));
    EXPECT_FALSE(QFile::exists(moved + QStringLiteral("/language_choices.ini")));
    EXPECT_TRUE(env().messages.isEmpty());
    {
        QFile f(pointer);
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), pointerBefore);
    }

    // With "Save": asked, copied, recorded, and the file written there.
    VEDRIX5::SetUserReadWriteDir(old);
    const QString saved = qvtest::scratchDir() + QStringLiteral("/Saved Settings");
    open(PageFolders);
    folders()->ElFolderNameEditUserDir->setText(saved);
    env().window->SaveDefaultsCheckBox->setChecked(true);
    env().window->ButtonOK->click();
    EXPECT_EQ(env().messages.filter(QStringLiteral("Copy the settings files")).size(), 1);
    EXPECT_TRUE(QFile::exists(saved + QStringLiteral("/language_choices.ini")));
    EXPECT_TRUE(QFile::exists(saved + QStringLiteral("/quorvane.ini")));
    EXPECT_EQ(user_folder_utils::ReadChosenUserFolder(), saved);

    // A folder others can write to, and one whose name the shared state
    // cannot hold, is named and not taken; a new texts folder is made its
    // owner's alone.
    const QString shared = qvtest::scratchDir() + QStringLiteral("/Shared Settings");
    const QString texts = qvtest::scratchDir() + QStringLiteral("/New Texts");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    QString deep = qvtest::scratchDir() + QStringLiteral("/Deep Settings");
    while (deep.size() <= VEDRIX5::FolderNameCapacity)
        deep += u'/' + QString(200, u'd');
    const struct {
        const char *what;
        QString folder;
        const char *why;
    } refused[] = {
        {"others can write to it", shared, "can write"},
        {"its name is too long", deep, "characters long"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        env().messages.clear();
        open(PageFolders);
        folders()->ElFolderNameEditUserDir->setText(c.folder);
        folders()->ElFolderEditTexts->setText(texts);
        env().window->SaveDefaultsCheckBox->setChecked(true);
        const mode_t umask = ::umask(022);
        env().window->ButtonOK->click();
        ::umask(umask);
        EXPECT_EQ(VEDRIX5::GetUserReadWriteDir(), saved);
        EXPECT_EQ(user_folder_utils::ReadChosenUserFolder(), saved);
        ASSERT_EQ(env().messages.filter(c.folder).size(), 1) << env().messages.join(u'|').toStdString();
        EXPECT_TRUE(env().messages.filter(c.folder)[0].contains(QLatin1String(c.why)))
            << env().messages.join(u'|').toStdString();
        EXPECT_TRUE(QDir(c.folder).isEmpty()) << "nothing copied into it";
    }
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(texts).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Back to where the other tests expect it.
    Folder_settingsU::MoveUserFolder(old, true);
}

// A folder of the Folders page whose name the shared state cannot hold is
// refused by its field: the window stays open and the folder in use stays.
TEST_F(SettingsWindow, FoldersTooLongForTheSharedStateAreRefusedByTheirField)
{
    QString deep = qvtest::scratchDir() + QStringLiteral("/Deep Folder");
    while (deep.size() <= VEDRIX5::FolderNameCapacity)
        deep += u'/' + QString(200, u'd');
    const QString textsBefore = VEDRIX5::GetDefaultTextDir();
    const QString mediaBefore = VEDRIX5::GetDownloadMediaFolder();
    open(PageFolders);
    const struct {
        settings_name_edits::TElFolderNameEdit *edit;
        const char *error;
    } cases[] = {
        {folders()->ElFolderEditTexts, "Texts: must be at most 1024 characters long"},
        {folders()->ElFolderNameEditMedia, "Downloaded media: must be at most 1024 characters long"},
        {folders()->ElFolderEditSiftline, "Siftline: must be at most 1024 characters long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        open(PageFolders);
        c.edit->setText(deep);
        QString error;
        EXPECT_FALSE(folders()->ValidatePage(error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        env().window->ButtonOK->click();
        EXPECT_TRUE(env().window->isVisible());
        EXPECT_EQ(VEDRIX5::GetDefaultTextDir(), textsBefore);
        EXPECT_EQ(VEDRIX5::GetDownloadMediaFolder(), mediaBefore);
        c.edit->setText(QString());
    }
    env().window->close();
}

TEST_F(SettingsWindow, CurrentSettingsShowsTheStateButNeverAPassword)
{
    QFile f(Shellvar::settings_ini_name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(qvtest::Utf16Bytes(QStringLiteral("[NETWORK]\r\nproxy server=proxy.example\r\nproxy password=hunter2\r\n"), false));
    f.close();
    Printer_units::print_settings_rec print = VEDRIX5::GetPrinterSettings();
    print.monochrome = 1;
    VEDRIX5::SetPrinterSettings(print);
    // Selection conditions, the database and index thresholds, a proxy
    // password in the shared state.
    const struct {
        int slot;
        const char *text;
        Wdef::TSelectType type;
    } conditions[] = {{1, "a", Wdef::st_plus}, {2, "b", Wdef::st_or}, {3, "c", Wdef::st_but_not},
                      {5, "d", Wdef::st_plus}, {6, "e", Wdef::st_or_but_not}};
    for (const auto &c : conditions) {
        Wdef::TSelectTextFile_RecW rec = Wdef::StringToTSelectTextFile_RecW(QString::fromLatin1(c.text));
        rec.select_type = c.type;
        VEDRIX5::SetTextSelectWithinContext(c.slot, rec);
        VEDRIX5::SetTextSelectAtAllString(c.slot, rec);
    }
    VEDRIX5::SetTextSelectingWithin(true);
    VEDRIX5::SetTextSelectingAtAll(true);
    VEDRIX5::GetKeywordsDatabaseSettings()->min_frequency = 7;
    Wdef::wordlist_index_rec32 index = VEDRIX5::GetWordlistIndexSettings();
    index.span = 4;
    index.min_mutual_info = 3.0f;
    index.max_percent = 1234.567f;
    VEDRIX5::SetWordlistIndexSettings(index);
    Wdef::proxy_settings_rec proxy = VEDRIX5::GetProxySettings();
    fixed_text::Write(proxy.password, 81, QStringLiteral("hunter3"));
    VEDRIX5::SetProxySettings(proxy);
    Wingenok::Myformatsettings() = {u',', u'.'};
    allsets::ShowCurrentSettings();
    QStringList lines = allsets::AllSettingsDlg->AllLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("select within texts: \"a\"/\"b\"BUT NOT \"c\"+\"d\"/\"e\"")))
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("select between texts: a / b BUT NOT c + d / e ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("min. database frequency: 7")));
    const QStringList indexing = {QStringLiteral("INDEXING"), QStringLiteral("span: 4"),
                                  QStringLiteral("minimum mutual info: 3.00"),
                                  QStringLiteral("maximum percent: 1,234.57")};
    EXPECT_EQ(lines.mid(lines.indexOf(indexing[0]), 4), indexing);
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("hunter3")));
    // Selecting switched off: a plain "no" whatever conditions are kept.
    VEDRIX5::SetTextSelectingWithin(false);
    allsets::AllSettingsDlg->ShowAllSettings();
    lines = allsets::AllSettingsDlg->AllLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("select within texts: no")));
    EXPECT_TRUE(lines.contains(QStringLiteral("in colour: no")));
    // A tool without a stop list: the bare label.
    EXPECT_TRUE(lines.contains(QStringLiteral("stop list")));
    EXPECT_TRUE(lines.contains(QStringLiteral("collocate horizons: -5 to +5")));
    const QString memo = allsets::AllSettingsDlg->Memo1->toPlainText();
    EXPECT_TRUE(memo.startsWith(Shellvar::settings_ini_name + QStringLiteral("\n\n")));
    EXPECT_TRUE(memo.contains(QStringLiteral("proxy server=proxy.example")));
    EXPECT_FALSE(memo.contains(QStringLiteral("hunter2")));
    allsets::AllSettingsDlg->close();
}

TEST_F(SettingsWindow, TheHintOfTheControlUnderTheMouseShowsInTheStatusBar)
{
    open(PageGeneral);
    TFormSettings *w = env().window;
    const struct {
        QWidget *control;
        const char *hint;
    } cases[] = {
        {w->ButtonOK, "accepts & remembers settings for this session only"},  // the long part
        {w->ButtonCancel, "quits without effecting changes"},
        {w->LevelButtons->button(0), "determines visibility of advanced functions in Quorvane"},  // its group's
    };
    for (const auto &c : cases) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(c.control, &enter);
        EXPECT_EQ(w->StatusBar1->currentMessage(), QString::fromUtf8(c.hint)) << c.hint;
    }
    // A control of another window leaves the status bar alone.
    QWidget other;
    other.setToolTip(QStringLiteral("elsewhere"));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&other, &enter);
    EXPECT_EQ(w->StatusBar1->currentMessage(), QString::fromUtf8(cases[2].hint));
    w->ButtonCancel->click();

    // Hidden, the window stops following the mouse; shown again, it follows.
    w->StatusBar1->clearMessage();
    QCoreApplication::sendEvent(w->ButtonOK, &enter);
    EXPECT_EQ(w->StatusBar1->currentMessage(), QString());
    open(PageGeneral);
    QCoreApplication::sendEvent(w->ButtonOK, &enter);
    EXPECT_EQ(w->StatusBar1->currentMessage(), QString::fromUtf8(cases[0].hint));
    w->ButtonCancel->click();
}

// A new user (no language choices yet) sets the display font size and
// saves: it is there again after a restart, and the language list offers
// the language in use.
TEST_F(SettingsWindow, DisplayFontSizeOfANewUserSurvivesARestart)
{
    const QString choices = QDir(VEDRIX5::GetUserReadWriteDir()).filePath(QStringLiteral("language_choices.ini"));
    QFile::remove(choices);
    inifileU::LoadLanguageChoices();
    VEDRIX5::SetSettingsSimple(false);
    open(PageLanguages);
    auto *page = qobject_cast<LanguageAndText_settingsU::TFormLanguageAndTextSettings *>(env().window->Page(PageLanguages));
    ASSERT_NE(page, nullptr);
    EXPECT_GE(page->ComboBoxUserLanguages->count(), 1) << "the language shown is not offered";
    page->ElSpinEditFontSize->setValue(12);
    env().window->SaveDefaultsCheckBox->setChecked(true);
    env().window->ButtonOK->click();
    ASSERT_TRUE(QFile::exists(choices));

    // The next start: defaults, then the settings file and the choices.
    VEDRIX5::SetAllDefaults();
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(Shellvar::settings_ini_name, inifileU::ModeRead));
    inifileU::LoadLanguageChoices();
    EXPECT_EQ(VEDRIX5::GetTextSettings()->current_language.font.size, 12);
    open(PageLanguages);
    EXPECT_EQ(page->ElSpinEditFontSize->value(), 12);
    EXPECT_GE(page->ComboBoxUserLanguages->count(), 1);
    env().window->ButtonCancel->click();
}

// Every tab is in view, none behind scroll arrows; the size the user gives
// the window is the size it opens at the next time.
TEST_F(SettingsWindow, OpensWithEveryTabInViewAndKeepsTheUsersSize)
{
    VEDRIX5::SetSettingsSimple(false);
    open(PageGeneral);
    TFormSettings *w = env().window;
    QCoreApplication::processEvents();  // the tab bar is laid out
    QTabBar *bar = w->ElFormPageControlMain->tabBar();
    // As wide as all the tabs need, where the screen is that wide.
    const int screen = w->screen()->availableGeometry().width();
    EXPECT_GE(w->frameGeometry().width(), std::min(bar->sizeHint().width(), screen));
    if (bar->sizeHint().width() < screen - (w->width() - bar->width())) {
        for (int i = 0; i < bar->count(); ++i)
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
    }
    w->resize(w->size() - QSize(31, 17));
    const QSize given = w->size();  // never below what its controls need
    w->ButtonCancel->click();
    QWidget next;
    next.setObjectName(w->objectName());
    window_sizes::RestoreWindowSize(&next, QSize(200, 100));
    EXPECT_EQ(next.size(), given.boundedTo(w->screen()->availableGeometry().size()));
}

// In a fresh user folder (no size kept) the window opens big enough to
// show the page it opens on whole, where the screen has room: no scroll
// bar on its first page, nor on a page shown next. In each direction one
// of the two holds: the page shows whole, or the window fills the screen
// (and no more) and the page scrolls.
TEST_F(SettingsWindow, OpensBigEnoughForItsFirstPage)
{
    VEDRIX5::SetSettingsSimple(false);
    const struct {
        const char *what;
        int first, next;
    } cases[] = {{"General, then Tags", PageGeneral, PageTags},
                 {"Tags first", PageTags, PageLists}};
    for (const auto &c : cases) {
        QFile::remove(window_sizes::WindowSizesFileName());
        TFormSettings w(env().main.get());
        const auto wholeOrFillsTheScreen = [&w](int page, const char *when) {
            // Laid out, and the scroll bars shown or hidden to match.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QWidget *shown = w.Page(page);
            ASSERT_TRUE(shown) << when;
            auto *area = qobject_cast<QScrollArea *>(shown->parentWidget()->parentWidget());
            ASSERT_TRUE(area) << when;
            const QSize screen = w.screen()->availableGeometry().size();
            const QSize frame = w.frameGeometry().size();
            const auto fills = [](int length, int room) { return std::abs(length - room) <= 2; };
            EXPECT_TRUE(!area->verticalScrollBar()->isVisible() || fills(frame.height(), screen.height()))
                << when << ": " << frame.height() << " high on a screen of " << screen.height() << ", page "
                << shown->minimumSizeHint().height() << " high in " << area->viewport()->height();
            EXPECT_TRUE(!area->horizontalScrollBar()->isVisible() || fills(frame.width(), screen.width()))
                << when << ": " << frame.width() << " wide on a screen of " << screen.width() << ", page "
                << shown->minimumSizeHint().width() << " wide in " << area->viewport()->width();
        };
        w.ShowOnPage(c.first, My_types_mini::tt_controller, true);
        wholeOrFillsTheScreen(c.first, c.what);
        w.ShowOnPage(c.next, My_types_mini::tt_controller, true);
        wholeOrFillsTheScreen(c.next, c.what);
        w.close();
    }
}

// The window opens in the middle of the screen it opens on, wherever it
// was left, and stays on that screen while the advanced pages are made.
TEST_F(SettingsWindow, OpensCentredAndStaysOnTheScreenWithEveryPage)
{
    VEDRIX5::SetSettingsSimple(false);
    TFormSettings *w = env().window;
    const QRect area = minimal_form_stuff::WorkAreaFor(w);
    w->move(area.left() + area.width() / 3, area.top() + area.height() / 2);
    open(PageGeneral);
    QCoreApplication::processEvents();
    EXPECT_LE(std::abs(w->frameGeometry().center().y() - area.center().y()), 30);
    EXPECT_LE(std::abs(w->frameGeometry().center().x() - area.center().x()), 30);
    QTabWidget *tabs = w->ElFormPageControlMain;
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(w->frameGeometry())) << tabs->tabText(i).toStdString();
    }
}

// Buttons, group boxes, tabs, menu items and labels with a buddy read "&"
// as the mark of a shortcut: a caption that shows an ampersand doubles it.
TEST_F(SettingsWindow, EveryCaptionShowsItsAmpersands)
{
    VEDRIX5::SetSettingsSimple(false);
    open(PageGeneral);
    TFormSettings *w = env().window;
    for (int i = 0; i < settings_page_registry::SettingsPageCount; ++i)
        w->ShowPage(i);
    QStringList captions;
    for (QObject *root : {static_cast<QObject *>(w), static_cast<QObject *>(env().main.get())}) {
        for (auto *b : root->findChildren<QAbstractButton *>())
            captions << b->text();
        for (auto *g : root->findChildren<QGroupBox *>())
            captions << g->title();
        for (auto *t : root->findChildren<QTabWidget *>())
            for (int i = 0; i < t->count(); ++i)
                captions << t->tabText(i);
        for (auto *a : root->findChildren<QAction *>())
            captions << a->text();
        for (auto *l : root->findChildren<QLabel *>())
            if (l->buddy())
                captions << l->text();
    }
    QStringList shown;
    for (const QString &caption : captions) {
        QString text;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] != u'&') {
                text += caption[i];
                continue;
            }
            const QChar next = i + 1 < caption.size() ? caption[i + 1] : QChar();
            if (next == u'&')
                text += caption[++i];
            else
                EXPECT_TRUE(next.isLetterOrNumber()) << "a lone & in \"" << caption.toStdString() << '"';
        }
        shown << text;
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("Text Files & Mark-up")));
    w->ButtonCancel->click();
}

// Every "short|long" hint of every page: the tool tip is the short part
// (none when it is empty), never the raw text; the status bar the long part.
TEST_F(SettingsWindow, HintsShowTheShortPartAsToolTipAndTheLongPartInTheStatusBar)
{
    hint_text::InstallHintSplitter();  // as every program's application does
    VEDRIX5::SetSettingsSimple(false);
    open(PageGeneral);
    TFormSettings *w = env().window;
    int checked = 0;
    for (int page = 0; page < settings_page_registry::SettingsPageCount; ++page) {
        if (!w->ShowPage(page))
            continue;
        for (QWidget *control : w->findChildren<QWidget *>()) {
            const QString hint = control->toolTip();
            if (!control->isVisible() || !hint.contains(u'|'))
                continue;
            ++checked;
            QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(control, &tip);
            const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
            EXPECT_EQ(shown, hint.section(u'|', 0, 0).trimmed()) << control->objectName().toStdString();
            EXPECT_FALSE(shown.contains(u'|'));
            QToolTip::hideText();
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(control, &enter);
            EXPECT_EQ(w->StatusBar1->currentMessage(), hint.section(u'|', 1).trimmed())
                << control->objectName().toStdString();
        }
    }
    EXPECT_GT(checked, 0);
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), w->ButtonOK->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(w->ButtonOK, &tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("session"));
    w->ButtonCancel->click();
}

TEST_F(SettingsWindow, ToolCommandsOpenTheWindowOnTheirPage)
{
    // "Folder settings" from a Siftline window.
    qvplatform::PostMessage(qvane_minimal::own_main_window, qvane_minimal::WM_TOOL_COMMAND,
                            (qint64(My_types_mini::tt_siftline) << 16) | qvane_minimal::cmdShowFolderSettings,
                            env().tool);
    ASSERT_TRUE(waitFor([] { return env().window->isVisible(); }));
    EXPECT_EQ(env().window->CurrentPageIndex(), PageFolders);
    EXPECT_EQ(env().window->Tool_Which_Called(), My_types_mini::tt_siftline);
    EXPECT_TRUE(env().window->Page(PageFolders));
    EXPECT_FALSE(page_requested);

    // Asked again for another page while open: the edits made stay.
    folders()->ElComboBoxTextSpec->setEditText(QStringLiteral("*.htm"));
    env().window->RefreshLanguages = true;  // cleared by this command
    qvplatform::PostMessage(qvane_minimal::own_main_window, qvane_minimal::WM_TOOL_COMMAND,
                            (qint64(My_types_mini::tt_siftline) << 16) | qvane_minimal::cmdShowLanguageSettings,
                            env().tool);
    ASSERT_TRUE(waitFor([] { return !env().window->RefreshLanguages; }));
    EXPECT_EQ(folders()->ElComboBoxTextSpec->currentText(), QStringLiteral("*.htm"));
    env().window->ButtonOK->click();
    EXPECT_EQ(VEDRIX5::GetDefaultTextSpecs(), QStringLiteral("*.htm"));

    // "Languages changed": the Languages page reloads the favourites the
    // tool wrote.
    ASSERT_TRUE(IsSettingsPageRegistered(PageLanguages));
    {
        QFile choices(VEDRIX5::GetUserReadWriteDir() + QStringLiteral("/language_choices.ini"));
        ASSERT_TRUE(choices.open(QIODevice::WriteOnly));
        choices.write(qvtest::Utf16Bytes(
            QStringLiteral("[French]\r\nlanguage name=French\r\npreference=main language\r\n"), false));
    }
    inifileU::favourites_read_ok = false;
    qvplatform::PostMessage(qvane_minimal::own_main_window, qvane_minimal::WM_TOOL_COMMAND,
                            (qint64(My_types_mini::tt_siftline) << 16) | qvane_minimal::cmdLanguagesChanged,
                            env().tool);
    ASSERT_TRUE(waitFor([] { return env().window->isVisible(); }));
    EXPECT_TRUE(inifileU::favourites_read_ok);
    EXPECT_FALSE(env().window->RefreshLanguages) << "the Languages page has reloaded them";
    env().window->ButtonCancel->click();
}

TEST_F(SettingsWindow, AFailedSaveSaysSoAndNeverSaved)
{
    // A folder where the settings file should be: the write cannot succeed.
    ASSERT_TRUE(QDir().mkpath(Shellvar::settings_ini_name));
    open(PageGeneral);
    general()->RetainLastFileCB->setChecked(false);
    env().window->SaveDefaultsCheckBox->setChecked(true);
    env().window->ButtonOK->click();
    EXPECT_FALSE(VEDRIX5::GetRetrieveLastFile());  // applied for this run all the same
    EXPECT_TRUE(env().messages.filter(QStringLiteral("defaults")).isEmpty()) << env().messages.join(u'|').toStdString();
    ASSERT_FALSE(env().messages.isEmpty());
    EXPECT_TRUE(env().messages.last().contains(Shellvar::settings_ini_name)) << env().messages.last().toStdString();
    EXPECT_TRUE(QFileInfo(Shellvar::settings_ini_name).isDir());
    QDir(Shellvar::settings_ini_name).removeRecursively();
}

// The user folder is held for the session: after the user moved it, Save
// reads the settings file there, keeps its backup there and names the
// folder where the file went.
TEST_F(SettingsWindow, SaveAfterTheUserFolderMovedKeepsTheBackupThereAndNamesIt)
{
    const auto bytesOf = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString user = VEDRIX5::GetUserReadWriteDir();
    const QString moved = user + QStringLiteral(" moved");
    QDir(moved).removeRecursively();
    {
        QFile f(Shellvar::settings_ini_name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ANOTHER VERSION]\r\nkept=1\r\n");
    }
    const QByteArray before = bytesOf(Shellvar::settings_ini_name);
    ASSERT_TRUE(qvplatform::HoldSaveFolder(user));
    ASSERT_TRUE(QDir().rename(user, moved));
    const auto putBack = qScopeGuard([&] { QDir().rename(moved, user); });

    open(PageGeneral);
    env().window->SaveDefaultsCheckBox->setChecked(true);
    env().window->ButtonOK->click();
    const QString name = QFileInfo(Shellvar::settings_ini_name).fileName();
    EXPECT_EQ(bytesOf(moved + u'/' + name + QStringLiteral(".bak")), before);
    EXPECT_EQ(Inifileu2::TMyMemIniFile(moved + u'/' + name)
                  .ReadString(QStringLiteral("ANOTHER VERSION"), QStringLiteral("kept"), {}),
              QStringLiteral("1"));
    const QStringList said = env().messages.filter(QStringLiteral("defaults"));
    ASSERT_EQ(said.size(), 1) << env().messages.join(u'|').toStdString();
    EXPECT_TRUE(said[0].contains(moved + u'/' + name)) << said[0].toStdString();
}

// After the user moved the user folder, Save makes nothing at its old name,
// which an opened Folders page and the downloads folder (the user folder, as
// the start sets it) name; once the moved folder is deleted, the failed save
// names the file where it was and says why.
TEST_F(SettingsWindow, SaveAfterTheUserFolderMovedMakesNothingAtItsOldName)
{
    // A folder of its own, held for the rest of the test program.
    const QString user = qvtest::scratchDir() + QStringLiteral("/user folder moved away");
    const QString moved = user + QStringLiteral(" and on");
    ASSERT_TRUE(File_utils::ForcePrivateDirectories(user));
    ASSERT_TRUE(VEDRIX5::SetUserReadWriteDir(user));
    ASSERT_TRUE(VEDRIX5::SetDownloadMediaFolder(user));
    Shellvar::settings_ini_name = user_folder_utils::SettingsIniFileIn(user);
    const QString name = QFileInfo(Shellvar::settings_ini_name).fileName();
    ASSERT_TRUE(qvplatform::HoldSaveFolder(user));
    ASSERT_TRUE(QDir().rename(user, moved));

    open(PageFolders);
    env().window->SaveDefaultsCheckBox->setChecked(true);
    env().window->ButtonOK->click();
    EXPECT_FALSE(QFileInfo::exists(user)) << "nothing is made at the old name";
    EXPECT_TRUE(QFileInfo::exists(moved + u'/' + name));
    const QStringList saved = env().messages.filter(QStringLiteral("defaults"));
    ASSERT_EQ(saved.size(), 1) << env().messages.join(u'|').toStdString();
    EXPECT_TRUE(saved[0].contains(moved + u'/' + name)) << saved[0].toStdString();

    ASSERT_TRUE(QDir(moved).removeRecursively());
    env().messages.clear();
    open(PageGeneral);
    env().window->SaveDefaultsCheckBox->setChecked(true);
    env().window->ButtonOK->click();
    EXPECT_FALSE(QFileInfo::exists(user)) << "nothing is made at the old name";
    ASSERT_FALSE(env().messages.isEmpty());
    EXPECT_EQ(env().messages.last().toStdString(),
              QString(QStringLiteral("Failed to save\r") + moved + u'/' + name + QStringLiteral("\rthe folder was deleted"))
                  .toStdString());

    // Nothing is made in it, nor at its old name: it is named as gone.
    for (const QString &folder : QStringList{user, user + QStringLiteral("/interfaces")}) {
        QString why;
        EXPECT_FALSE(File_utils::ForcePrivateDirectories(folder, &why)) << folder.toStdString();
        EXPECT_EQ(why.toStdString(), "the folder was deleted");
        EXPECT_FALSE(inifileU::ForceFolder(folder)) << folder.toStdString();
    }
    env().messages.clear();
    EXPECT_FALSE(qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), user));
    EXPECT_EQ(env().messages.join(u'|').toStdString(),
              QString(QStringLiteral("Failed to save\r") + moved + QStringLiteral("\rthe folder was deleted")).toStdString());
    EXPECT_FALSE(QFileInfo::exists(user)) << "nothing is made at the old name";
}

// The folders of an index file, of the log and of a tool's results may lie
// anywhere, a team's folder too: each is made, with its missing parents, as
// the umask says, from its page and from the settings file. The texts
// folder, judged as the user folder is, is its owner's alone, with the
// folders made on the way to it.
TEST_F(SettingsWindow, FoldersThatMayLieAnywhereAreMadeAsTheUmaskSays)
{
    const QString team = qvtest::scratchDir() + QStringLiteral("/team");
    const QString own = qvtest::scratchDir() + QStringLiteral("/own");
    const mode_t before = ::umask(022);
    const auto restore = qScopeGuard([&] {
        ::umask(before);
        VEDRIX5::SetLogging(false);
        Logging_utilities::keeping_log = false;
        Logging_utilities::SetLogFilename(QString());
        VEDRIX5::SetLogFileName(QString());
        QDir(team).removeRecursively();
        QDir(own).removeRecursively();
    });
    const auto mode = [](const QString &path) {
        struct stat st{};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    for (const mode_t mask : {mode_t(022), mode_t(002)}) {
        SCOPED_TRACE(mask);
        QDir(team).removeRecursively();
        QDir(own).removeRecursively();
        ::umask(mask);
        const mode_t umasked = 0777 & ~mask;
        // The folders the last round named are no longer there.
        VEDRIX5::SetAllDefaults();
        VEDRIX5::SetUserReadWriteDir(user_folder_utils::EstablishUserFolder());
        // The pages.
        Index_settingsU::TFormIndexSettings index;
        index.ElFilenameEditIndexFilename->setText(team + QStringLiteral("/index/words/all.tokens"));
        index.EffectChanges();
        Advanced_settingsU::TFormAdvancedSettings advanced;
        advanced.ElFileNameEditLogFile->setText(team + QStringLiteral("/logs/quorvane/log.txt"));
        advanced.CheckBoxLogActivated->setChecked(false);
        advanced.CheckBoxLogActivated->click();
        EXPECT_TRUE(VEDRIX5::GetLogging());
        open(PageFolders);
        folders()->ElFolderEditTallyset->setText(team + QStringLiteral("/results/tallyset"));
        folders()->ElFolderEditTexts->setText(own + QStringLiteral("/texts/mine"));
        env().window->ButtonOK->click();
        // The settings file.
        {
            QFile ini(Shellvar::settings_ini_name);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[FOLDERS]\r\nSiftline=%1/read/siftline\r\nTexts=%2/read/texts\r\n"
                                     "[INDEXING]\r\nindex filename=%1/read/index/all.tokens\r\n")
                          .arg(team, own)
                          .toUtf8());
        }
        ASSERT_TRUE(inifileU::ReadWriteAllSettings(Shellvar::settings_ini_name, inifileU::ModeRead));
        for (const char *made : {"", "/index", "/index/words", "/logs", "/logs/quorvane", "/results",
                                 "/results/tallyset", "/read", "/read/siftline", "/read/index"})
            EXPECT_EQ(mode(team + QLatin1String(made)), umasked) << made;
        for (const char *made : {"", "/texts", "/texts/mine", "/read", "/read/texts"})
            EXPECT_EQ(mode(own + QLatin1String(made)), 0700u) << made;
        EXPECT_EQ(VEDRIX5::GetTallysetIndexFilename(), team + QStringLiteral("/read/index/all.tokens"));
        EXPECT_EQ(VEDRIX5::GetDefaultTextDir(), own + QStringLiteral("/read/texts"));
        QFile::remove(Shellvar::settings_ini_name);
        VEDRIX5::SetLogging(false);
        Logging_utilities::keeping_log = false;
    }
}
