#include "ShellMainNewest.h"

#include "AboutU.h"
#include "File_utils.h"
#include "Logging_utilities.h"
#include "My_string_functions.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "Quorvane_file_chooseU.h"
#include "Qvane_error_dlgs.h"
#include "ShellMainOpeners.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "Wdef.h"
#include "characters_tab.h"
#include "controller_close.h"
#include "application_utilities.h"
#include "fixed_text.h"
#include "font_basicsU.h"
#include "inifileU.h"
#include "instructions_program.h"
#include "interface_language.h"
#include "help_pages.h"
#include "download_bar.h"
#include "media_downloads.h"
#include "media_tab.h"
#include "qvane_Splash.h"
#include "qvane_error_dlgs_2.h"
#include "qvane_error_dlgs_3.h"
#include "qvane_minimal.h"
#include "qvprocess.h"
#include "qvresourcestrings.h"
#include "qvviewcopies.h"
#include "second_instance.h"
#include "tool_data_module.h"
#include "unicode_name_ranges.h"
#include "user_folder_utils.h"
#include "version_check.h"
#include "window_arrangement.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QStyle>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace ShellMainNewest {

TFormMain *FormMain = nullptr;

using namespace qvane_minimal;
using namespace My_types_mini;

using Logging_utilities::LogIfKeeping;

namespace {

// The primary language id of English, built into the programs.
constexpr int kEnglishLanguage = 9;
// Help page on settings for a network installation.
constexpr int kHelpNetworkSettings = 4540;

bool sameFolder(QString a, QString b)
{
    while (a.size() > 1 && a.endsWith(u'/'))
        a.chop(1);
    while (b.size() > 1 && b.endsWith(u'/'))
        b.chop(1);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Menu items disabled when a tool's program is missing.
struct MissingToolItems {
    int tool;
    const char *items[2];
};
const MissingToolItems kMissingToolItems[] = {
    {tt_tallyset, {"HelponTallyset1", nullptr}},
    {tt_siftline, {"HelponSiftline1", nullptr}},
    {tt_prominor, {"HelponProminor1", nullptr}},
    {tt_text_converter, {"MITextConverter", "HelponTextConverter1"}},
    {tt_linkgram, {"ElMenuItemLinkgram", "HelponQVLinkgram1"}},
    {tt_languages_chooser, {"MILanguagesChooser", nullptr}},
    {tt_data_converter, {"MIDataConverter", nullptr}},
    {tt_viewer_aligner, {"MIViewer", "HelponViewer1"}},
    {tt_netfetcher, {"MINetfetcher", nullptr}},
    {tt_file_utilities, {"FileUtilities1", "HelponFileUtilities1"}},
    {tt_file_viewer, {"ElMenuItemFileViewer", "ElMenuItemFileViewerHelp"}},
};

// Menu items that start a tool.
struct ToolItem {
    const char *name;
    const char *caption;
    int tool;
};
const ToolItem kToolItems[] = {
    {"GlyphTally1", "Glyph Tally", tt_glyphtally},
    {"Scathefindfinder1", "Scathefind finder", tt_scathefind},
    {"MIDataConverter", "Data Converter", tt_data_converter},
    {"FileUtilities1", "File Utilities", tt_file_utilities},
    {"ElMenuItemFileViewer", "File Viewer", tt_file_viewer},
    {"MILanguagesChooser", "Languages Chooser", tt_languages_chooser},
    {"Twinspell1", "Twinspell", tt_twinspell},
    {"MITextConverter", "Text Converter", tt_text_converter},
    {"MIViewer", "Viewer && Aligner", tt_viewer_aligner},
    {"MINetfetcher", "Netfetcher", tt_netfetcher},
    {"ElMenuItemLinkgram", "QVLinkgram", tt_linkgram},
};

// Help items and the help context each shows.
struct HelpItem {
    const char *name;
    const char *caption;
    int context;
};
const HelpItem kHelpItems[] = {
    {"HelponSiftline1", "Siftline", 1920},
    {"HelponProminor1", "Prominor", 2200},
    {"HelponTallyset1", "Tallyset", 2710},
    {"HelponQVLinkgram1", "QVLinkgram", 5160},
    {"HelponDataConverter1", "Data Converter", 4510},
    {"HelponFileUtilities1", "File Utilities", 4260},
    {"HelponTextConverter1", "Text Converter", 2490},
    {"HelponChooseLanguages1", "Choose Languages", 4280},
    {"HelponTwinspell1", "Twinspell", 4200},
    {"ElMenuItemFileViewerHelp", "File Viewer", 4200},
    {"HelponVersionChecker1", "Version Checker", 4360},
    {"HelponNetfetcher1", "Netfetcher", 4350},
    {"HelponViewer1", "Viewer && Aligner", 2580},
    {"HelponScathefindDetecter1", "Scathefind", 5150},
};

void showHelp(int context)
{
    if (Mykpsmall::ShowHelpContextProc)
        Mykpsmall::ShowHelpContextProc(context);
}

// A file as one argument of a tool's parameter string.
QString quoted(const QString &file) { return qvplatform::QuoteParameter(file); }

QRect workArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QList<qvplatform::HWND> flatten(const QList<QList<qvplatform::HWND>> &lists)
{
    QList<qvplatform::HWND> all;
    for (const auto &l : lists)
        all += l;
    return all;
}

// The size of a maximised window: the work area.
QSize maximisedSize() { return workArea().size(); }

// The height of a window's caption bar.
int captionHeight()
{
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

int pixelsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? int(screen->logicalDotsPerInch()) : 96;
}

// The program's data module (made before the main window).
tool_data_module::TDataModule2 *dataModule() { return tool_data_module::DataModule2(); }

// Removes the copies made for the user to view (nothing of the suite views
// them once the controller starts or closes); those that stay are logged.
void removeViewCopies()
{
    for (const QString &kept : qvplatform::RemoveViewCopies())
        LogIfKeeping(QStringLiteral("cannot remove the copy to view ") + kept);
}

}  // namespace

qsizetype CommandLineFileNameArgs(const QStringList &args)
{
    qsizetype taken = args.isEmpty() ? 0 : 1;
    for (; taken < args.size(); ++taken) {
        const QString &p = args[taken];
        if (p.size() > 1 && (p[0] == u'-' || p[0] == u'/' || p[0] == u'\\') &&
            !p.startsWith(QStringLiteral("//")) && !p.startsWith(QStringLiteral("\\\\")))
            break;
    }
    return taken;
}

QString CommandLineFileName(const QStringList &args)
{
    QString name = args.value(0);
    const qsizetype taken = CommandLineFileNameArgs(args);
    for (qsizetype i = 1; i < taken; ++i)
        if (!args[i].isEmpty())
            name += u' ' + args[i];
    return name;
}

TFormMain::TFormMain()
{
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Quorvane Tools"));
    BuildControls();
    BuildMenu();
    FormCreate();
}

TFormMain::~TFormMain()
{
    FormDestroy();
    if (FormMain == this)
        FormMain = nullptr;
}

QAction *TFormMain::MenuItem(const QString &name) const
{
    return menuBar()->findChild<QAction *>(name);
}

void TFormMain::BuildControls()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);
    auto page = [&](QWidget *&w, const char *name, const char *caption) {
        w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(w, QString::fromLatin1(caption));
    };
    page(TabSheetMain, "TabSheetMain", "Main");
    page(TabSheetProgress, "TabSheetProgress", "Progress");
    page(TabSheetMedia, "TabSheetMedia", "Media");
    page(TabSheetAccents, "TabSheetAccents", "Characters");
    page(TabSheetHistory, "TabSheetHistory", "Previous lists");

    auto *main = new QVBoxLayout(TabSheetMain);
    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&b, const char *name, int tool) {
        b = new QPushButton(My_types::Tool_Name(quint8(tool)), TabSheetMain);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Tag", tool);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { SpeedButtonClick(b->property("Tag").toInt()); });
    };
    button(ElGraphicButtonTallyset, "ElGraphicButtonTallyset", tt_tallyset);
    button(ElGraphicButtonSiftline, "ElGraphicButtonSiftline", tt_siftline);
    button(ElGraphicButtonProminor, "ElGraphicButtonProminor", tt_prominor);
    main->addLayout(buttons);
    auto label = [&](QLabel *&l, const char *name, QWidget *parent, QLayout *layout) {
        l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(name));
        layout->addWidget(l);
    };
    label(PanelTabSheetMain, "PanelTabSheetMain", TabSheetMain, main);
    label(UnicodeLabelUserName, "UnicodeLabelUserName", TabSheetMain, main);
    label(ElLabelSayings, "ElLabelSayings", TabSheetMain, main);
    ElLabelSayings->setWordWrap(true);
    auto bar = [&](QProgressBar *&b, const char *name, QWidget *parent, QLayout *layout) {
        b = new QProgressBar(parent);
        b->setObjectName(QString::fromLatin1(name));
        layout->addWidget(b);
    };
    DownloadBar = new download_bar::TDownloadBar(TabSheetMain);
    ProgressBarDownload = DownloadBar->ProgressBarDownload;
    main->addWidget(DownloadBar);
    label(LabelRam, "LabelRam", TabSheetMain, main);
    bar(ProgressBarRam, "ProgressBarRam", TabSheetMain, main);

    ProgressDisplay = new progress_display::TProgressDisplay(statusBar(), TabSheetProgress);
    (new QVBoxLayout(TabSheetProgress))->addWidget(ProgressDisplay);
    ProgressDisplay->OnShowRam = [this] { ProgressShowRam(); };
    ProgressDisplay->OnShowTab = [this] { PageControl1->setCurrentWidget(TabSheetProgress); };
    ProgressDisplay->OnHalt = [] {
        LogIfKeeping(QStringLiteral("halting on a tool's fatal error"));
        controller_close::EndEventLoop(1);
    };

    MediaTab = new media_tab::TMediaTab(TabSheetMedia);
    PanelMedia = MediaTab->PanelMedia;
    (new QVBoxLayout(TabSheetMedia))->addWidget(MediaTab);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    CharactersTab = new characters_tab::TCharactersTab(TabSheetAccents, statusBar());
    (new QVBoxLayout(TabSheetAccents))->addWidget(CharactersTab);
    ComboBoxUnicodeBlocks = CharactersTab->ComboBoxUnicodeBlocks;
    RadioButtonAlphabetical = CharactersTab->ElRadioButtonUnicodeAlpha;
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheetAccents)
            CharactersTab->TabSheetAccentsShow();
    });

    ElPageControlHistory = new QTabWidget(TabSheetHistory);
    ElPageControlHistory->setObjectName(QStringLiteral("ElPageControlHistory"));
    (new QVBoxLayout(TabSheetHistory))->addWidget(ElPageControlHistory);
    const char *names[][2] = {{"ListBoxHistoryC", "Siftline results"},
                              {"ListBoxHistoryK", "Prominor results"},
                              {"ListBoxHistoryW", "Tallyset results"},
                              {"ListBoxHistoryO", "other"}};
    for (int i = 0; i < history_list::HistoryKindCount; ++i) {
        HistoryLists[size_t(i)] = new history_page::THistoryListBox;
        HistoryLists[size_t(i)]->setObjectName(QString::fromLatin1(names[i][0]));
        HistoryLists[size_t(i)]->OnOpenFile = [this](const QString &file) {
            OpenFileByExtension(file);
            PageControl1->setCurrentWidget(TabSheetHistory);
        };
        ElPageControlHistory->addTab(HistoryLists[size_t(i)], QString::fromLatin1(names[i][1]));
    }
    connect(ElPageControlHistory, &QTabWidget::currentChanged, this,
            &TFormMain::ElPageControlHistoryChange);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        RefreshStatusTexts();
        if (PageControl1->currentWidget() == TabSheetHistory && !CurrentListboxHistory)
            ElPageControlHistoryChange();
    });
}

history_page::THistoryListBox *TFormMain::HistoryListBoxFor(const QString &extension) const
{
    return HistoryLists[size_t(history_list::HistoryKindFor(extension))];
}

void TFormMain::ElPageControlHistoryChange()
{
    CurrentListboxHistory = qobject_cast<history_page::THistoryListBox *>(ElPageControlHistory->currentWidget());
}

void TFormMain::BuildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->menuAction()->setObjectName(QStringLiteral("File1"));
    connect(item(file, "MIChooseTexts", QStringLiteral("Choose Texts")), &QAction::triggered, this, [this] {
        RefreshStatusTexts();
        LogIfKeeping(QStringLiteral("choosing texts"));
        Quorvane_file_chooseU::TFormChooseTexts *chooser = Quorvane_file_chooseU::Chooser();
        chooser->show();
        chooser->raise();
        chooser->activateWindow();
    });
    MIExit = item(file, "MIExit", QStringLiteral("E&xit"));
    MIExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    connect(MIExit, &QAction::triggered, this, &QWidget::close);
    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->menuAction()->setObjectName(QStringLiteral("Tools1"));
    for (const ToolItem &t : kToolItems) {
        QAction *a = item(tools, t.name, QString::fromLatin1(t.caption));
        const int tool = t.tool;
        connect(a, &QAction::triggered, this, [this, tool] { StartToolByIndex(tool); });
    }
    QMenu *settings = bar->addMenu(QStringLiteral("&Settings"));
    settings->menuAction()->setObjectName(QStringLiteral("Settings1"));
    QAction *seeCurrent = item(settings, "MISeeCurrent", QStringLiteral("&Current Settings"));
    connect(seeCurrent, &QAction::triggered, this, [this] {
        if (ShowCurrentSettings)
            ShowCurrentSettings();
    });
    QAction *adjust = item(settings, "MIAdjustSettings", QStringLiteral("&Adjust Settings"));
    connect(adjust, &QAction::triggered, this, [this] {
        if (ShowSettingsWindow)
            ShowSettingsWindow(-1, tt_controller, false);
        update();
    });
    // Entries whose window is not part of this program yet stay disabled.
    connect(settings, &QMenu::aboutToShow, this, [this, seeCurrent, adjust] {
        seeCurrent->setEnabled(bool(ShowCurrentSettings));
        adjust->setEnabled(bool(ShowSettingsWindow));
    });
    Interface1 = settings->addMenu(QStringLiteral("Interface language"))->menuAction();
    Interface1->setObjectName(QStringLiteral("Interface1"));
    BuildWindowsMenu(bar);
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->menuAction()->setObjectName(QStringLiteral("Help1"));
    QAction *contents = item(help, "MIContents", QStringLiteral("&Contents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    connect(contents, &QAction::triggered, this, [] { showHelp(0); });
    connect(item(help, "Index1", QStringLiteral("&Index")), &QAction::triggered, this,
            [] { help_pages::ShowHelpIndex(); });
    for (const HelpItem &h : kHelpItems) {
        const int context = h.context;
        connect(item(help, h.name, QString::fromLatin1(h.caption)), &QAction::triggered, this,
                [context] { showHelp(context); });
    }
    CheckforUpdates1 = item(help, "CheckforUpdates1", QStringLiteral("Web version check"));
    connect(CheckforUpdates1, &QAction::triggered, this, &TFormMain::CheckforUpdates1Click);
    MIAbout = item(help, "MIAbout", QStringLiteral("&About"));
    MIAbout->setShortcut(QKeySequence(Qt::Key_F9));
    connect(MIAbout, &QAction::triggered, this, [] {
        if (AboutU::AboutBox)
            AboutU::AboutBox->show();
    });
}

void TFormMain::BuildWindowsMenu(QMenuBar *bar)
{
    QMenu *windows = bar->addMenu(QStringLiteral("&Windows"));
    windows->menuAction()->setObjectName(QStringLiteral("Windows1"));
    const struct {
        const char *name, *caption;
        void (TFormMain::*slot)();
    } entries[] = {{"TileVertically1", "Tile All &Vertically", &TFormMain::TileVertically1Click},
                   {"TileHorizontally1", "Tile All &Horizontally", &TFormMain::TileHorizontally1Click},
                   {"Cascade1", "&Cascade All", &TFormMain::MICascadeToolsClick}};
    for (const auto &e : entries) {
        QAction *a = windows->addAction(QString::fromLatin1(e.caption));
        a->setObjectName(QString::fromLatin1(e.name));
        connect(a, &QAction::triggered, this, e.slot);
    }
}

QList<QList<HWND>> TFormMain::MainToolWindows() const
{
    QList<QList<HWND>> result;
    for (int tool = tt_tallyset; tool <= tt_prominor; ++tool) {
        QList<HWND> windows;
        if (const auto &list = Shellvar::program_tool_windows[size_t(tool)])
            for (int i = list->Count() - 1; i >= 0; --i)
                windows << Shellvar::ToolWindowAt(*list, i);
        result << windows;
    }
    return result;
}

void TFormMain::TileToolWindows(int tool, int flag)
{
    if (tool < 0 || tool >= My_types_mini::ToolCount || !Shellvar::program_tool_windows[size_t(tool)])
        return;
    const auto &list = *Shellvar::program_tool_windows[size_t(tool)];
    QList<HWND> windows;
    for (int i = 0; i < list.Count(); ++i)
        windows << Shellvar::ToolWindowAt(list, i);
    window_arrangement::MoveWindows(window_arrangement::TilePlaces(windows, maximisedSize(), flag == 1));
}

void TFormMain::TileVertically1Click()
{
    window_arrangement::MoveWindows(
        window_arrangement::TilePlaces(flatten(MainToolWindows()), maximisedSize(), false));
}

void TFormMain::TileHorizontally1Click()
{
    window_arrangement::MoveWindows(
        window_arrangement::TilePlaces(flatten(MainToolWindows()), maximisedSize(), true));
}

void TFormMain::MICascadeToolsClick()
{
    window_arrangement::MoveWindows(
        window_arrangement::CascadePlaces(MainToolWindows(), maximisedSize(), captionHeight()));
}

void TFormMain::FormCreate()
{
    VEDRIX5::SetAllDefaults();
    help_pages::InstallHelp();
    last_history_file.clear();
    own_main_window = qvplatform::RegisterWindow(this, [this](TMessage &m) { OnMessage(m); });
    // Until the main window is first activated, activating the program
    // refreshes the tool buttons' captions.
    captionRefresh = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                             [this](Qt::ApplicationState state) {
                                 if (state == Qt::ApplicationActive)
                                     RefreshToolButtonCaptions();
                             });

    // Proxy of the browser settings into the shared state.
    {
        QString server, port;
        version_check::GetBrowserProxy(server, port);
        Wdef::proxy_settings_rec proxy = VEDRIX5::GetProxySettings();
        fixed_text::Write(proxy.server, int(std::size(proxy.server)), server);
        fixed_text::Write(proxy.port, int(std::size(proxy.port)), port);
        VEDRIX5::SetProxySettings(proxy);
    }
    VEDRIX5::SetTempZipDirectory(VEDRIX5::GetTempZipDirectory());
    // Reading the last file again would go over the network each start.
    if (Wdef::Network_Copy)
        VEDRIX5::SetRetrieveLastFile(false);

    font_basicsU::GetAllFontCharsets();
    UpdateAccentDisplay();

    VEDRIX5::SetShellWnd(own_main_window);
    // Second starts that came while this window was being made.
    second_instance::AcceptHandOvers();

    // The sayings label names the language in use until the first saying
    // replaces it (an empty label would stand as a bare block of its
    // colour).
    current_saying_num = 0;
    ElLabelSayings->setTextFormat(Qt::PlainText);
    {
        const Wdef::fixed_lang_details_rec32 &language =
            VEDRIX5::GetTextSettings()->current_language;
        ElLabelSayings->setText(
            fixed_text::Read(language.language_name, int(std::size(language.language_name))));
    }

    Shellvar::settings_ini_name = Shellvar::SettingsIniFileName();
    VEDRIX5::SetUserReadWriteDir(QFileInfo(Shellvar::settings_ini_name).absolutePath());
    // A settings file that is a link to nothing is named; nothing is copied
    // through it or asked about.
    const user_folder_utils::TSettingsFileState settingsState =
        user_folder_utils::CheckSettingsFile(Shellvar::settings_ini_name);
    if (settingsState == user_folder_utils::TSettingsFileState::Missing)
        VEDRIX5::SetUserReadWriteDir(user_folder_utils::FillForMissingSettings(VEDRIX5::GetUserReadWriteDir()));
    // What saves stopped by a kill left beside the files of the user folder,
    // and copies to view that an earlier run left in the swap folder.
    File_utils::RemoveSaveTemporaries(VEDRIX5::GetUserReadWriteDir());
    removeViewCopies();
    qvane_Splash::SplashLine(QStringLiteral("Reading ini file"));
    VEDRIX5::SetLogging(Logging_utilities::keeping_log);
    if (!Logging_utilities::GetLogFilename().isEmpty())
        VEDRIX5::SetLogFileName(Logging_utilities::GetLogFilename());
    application_utilities::TellRefusedHeadingsToUser();
    if (QFileInfo::exists(Shellvar::settings_ini_name) &&
        inifileU::ReadWriteAllSettings(Shellvar::settings_ini_name, inifileU::ModeRead)) {
        inifileU::LoadAutoloadedFiles();
    }

    const QString userFolder = VEDRIX5::GetUserReadWriteDir();
    if (settingsState != user_folder_utils::TSettingsFileState::Broken)
        // The language choices are read next, and that names a link to nothing.
        RefreshSettingsFiles(userFolder, qvane_minimal::ProgramSettingsFolder(),
                             {QStringLiteral("language_choices.ini")});
    LogIfKeeping(QStringLiteral("Default folder for saving = ") + userFolder);
    if (!inifileU::favourites_read_ok)
        inifileU::LoadLanguageChoices();

    if (tool_data_module::TDataModule2 *dm = dataModule())
        dm->CheckLocalisation(InterfacesFolder(), NativeLanguageFileName(),
                              [this] { InterfaceLangHasSwitched(); });
    Interface1->setVisible(tool_data_module::localizer_present);
    // The interface language the user chose last time (0: none chosen,
    // English is built in).
    if (const int chosen = VEDRIX5::GetChosenLanguageInterface();
        chosen != 0 && chosen != kEnglishLanguage)
        application_utilities::SwitchToChosenLanguage();
    // One item per language on offer, captioned with its name. A switch
    // translates every form of the program again.
    const qvlocalizer::TKLocalizerOnFly &localizer = qvlocalizer::Localizer();
    for (int i = 0; i < localizer.LanguageCount(); ++i) {
        QAction *a = Interface1->menu()->addAction(localizer.LanguageName(i));
        a->setCheckable(true);
        a->setChecked(localizer.Locales().value(i) == localizer.CurrentLocale());
        const int locale = localizer.Locales().value(i);
        connect(a, &QAction::triggered, this,
                [locale] { application_utilities::SwitchToLocale(locale); });
    }
    interface_language::TranslateEveryForm(this);

    instructions_program::StartInstructionsProgram(My_types::ProgramFolder(),
                                                   VEDRIX5::GetInstructionsDir());

    // Download list in the download media folder.
    if (VEDRIX5::GetDownloadMediaFolder().isEmpty())
        VEDRIX5::SetDownloadMediaFolder(userFolder);
    media_downloads::DownLoadsList().LoadFromFolder(QDir::cleanPath(VEDRIX5::GetDownloadMediaFolder()));

    LoadSayings();

    ProgressShowRam();

    DisableMissingTools();

    const QRect work = workArea();
    const int dpi = pixelsPerInch();
    resize(std::min(4 * dpi, work.width() / 2), std::min(6 * dpi, work.height() / 2));
    minutes_counter = 0;
    LoadHistoryList();
    PlaceAtWorkArea();

    PageControl1->setCurrentWidget(TabSheetMain);
    ApplyCustomShortcuts();
    setAcceptDrops(true);
}

void TFormMain::UpdateAccentDisplay() { CharactersTab->UpdateAccentDisplay(ElLabelSayings); }

void TFormMain::ProgressShowRam()
{
    mem_status = Int64Memory::TMemoryStatusEx{};
    Int64Memory::GetMemoryStatus64(mem_status);
    ProgressBarRam->setMaximum(std::max<int>(int(mem_status.ullTotalPhys >> 20), 1));
    // The bar shows the memory still available.
    ProgressBarRam->setValue(std::max<int>(int(mem_status.ullAvailPhys >> 20), 1));
    LabelRam->setText(
        Text(RS::_QVRAM).arg(My_string_functions::ValueToByteStr(mem_status.ullTotalPhys)));
    ProgressBarRam->setFormat(Text(RS::_QVPercentOfRAMAvailable));
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFormMain::FormActivate()
{
    disconnect(captionRefresh);
    ProgressShowRam();
    RefreshStatusTexts();
}

void TFormMain::LoadSayings()
{
    sayings.clear();
    const QString file = QDir(VEDRIX5::GetUserReadWriteDir()).filePath(QStringLiteral("SAYINGS.TXT"));
    if (!QFileInfo::exists(file))
        return;
    if (!standard_stringlists::LoadTextLines(file, sayings)) {
        current_saying_num = 0;
        Qvane_error_dlgs::FailedToRead(file);
        return;
    }
    const int count = int(sayings.size());
    if (count == 1)
        current_saying_num = 1;
    else if (count > 1)
        current_saying_num = quint16(QRandomGenerator::global()->bounded(count - 1) + 1);
    if (current_saying_num > 0)
        ElLabelSayings->setText(sayings.value(current_saying_num - 1));
}

void TFormMain::DisableMissingTools()
{
    QPushButton *buttons[] = {ElGraphicButtonTallyset, ElGraphicButtonSiftline, ElGraphicButtonProminor};
    for (int tool = 0; tool < My_types_mini::ToolCount; ++tool) {
        if (ToolInstalled(quint8(tool))) {
            VEDRIX5::SetLastOpenedDir(quint8(tool), VEDRIX5::GetDefaultDir(quint8(tool)));
            continue;
        }
        if (tool <= tt_prominor) {
            buttons[tool]->setProperty("Tag", -1);
            buttons[tool]->setEnabled(false);
        }
        for (const MissingToolItems &m : kMissingToolItems)
            if (m.tool == tool)
                for (const char *name : m.items)
                    if (name)
                        if (QAction *a = MenuItem(QString::fromLatin1(name)))
                            a->setEnabled(false);
        // Every item that would start it is greyed out as well.
        for (const ToolItem &item : kToolItems)
            if (item.tool == tool)
                if (QAction *a = MenuItem(QString::fromLatin1(item.name)))
                    a->setEnabled(false);
    }
    RefreshToolButtonCaptions();
}

void TFormMain::ApplyCustomShortcuts()
{
    tool_data_module::TDataModule2 *dm = dataModule();
    if (!dm)
        return;
    Wdef::custom_menu_entries stored;
    VEDRIX5::GetCustomMainMenuTagsAndShortCuts(stored);
    std::vector<tool_data_module::TCustomShortCutEntry> entries;
    for (const Wdef::custom_menu_entry_rec &e : stored)
        entries.push_back({fixed_text::Read(e.shortcut, int(std::size(e.shortcut))), e.tag});
    dm->UpdatefromCustomMenuShortcutAndTags(entries);
    for (int i = 0; i < Wdef::CustomMenuActionCount; ++i) {
        QString action = VEDRIX5::GetCustomMenuAction(i);
        if (action.isEmpty())
            continue;
        dm->CheckMenuCompatibility(action);
        VEDRIX5::SetCustomMenuAction(i, action);
    }
}

void TFormMain::LoadHistoryList()
{
    const history_list::THistoryData data =
        history_list::LoadHistoryList(VEDRIX5::GetUserReadWriteDir(), workArea().size(), pixelsPerInch());
    if (data.placement) {
        move(data.placement->left, data.placement->top);
        resize(data.placement->width.value_or(width()), data.placement->height.value_or(height()));
    }
    for (int i = 0; i < history_list::HistoryKindCount; ++i)
        HistoryLists[size_t(i)]->SetFiles(data.lists[size_t(i)]);
}

std::array<QStringList, history_list::HistoryKindCount> TFormMain::HistoryEntries() const
{
    std::array<QStringList, history_list::HistoryKindCount> out;
    for (int i = 0; i < history_list::HistoryKindCount; ++i)
        out[size_t(i)] = HistoryLists[size_t(i)]->Files();
    return out;
}

void TFormMain::PlaceAtWorkArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    // The size the layout gives the window when it is shown: made larger
    // only then, the window would be placed by its inside, not its frame.
    resize(size().expandedTo(minimumSizeHint()));
    // The frame as the desktop drew it; before it has drawn one, a title bar
    // and a border are expected, so that the title bar never lands above
    // the work area once the frame comes.
    QMargins frame(geometry().left() - frameGeometry().left(),
                   geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(),
                   frameGeometry().bottom() - geometry().bottom());
    if (frame.isNull()) {
        const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        frame = QMargins(border, border + captionHeight(), border, border);
    }
    // Without remembered positions the window starts at the top left of the
    // work area; a remembered place is only kept inside it. A place is the
    // frame's top left, as pos() gives it and the history file keeps it:
    // placing the inside there would move the window by its frame margins
    // at every session.
    move(window_arrangement::PlaceInWorkArea(QRect(pos(), size().grownBy(frame)), work,
                                             !VEDRIX5::GetRememberQVPosition()));
}

void TFormMain::RefreshToolButtonCaptions()
{
    QPushButton *buttons[] = {ElGraphicButtonTallyset, ElGraphicButtonSiftline, ElGraphicButtonProminor};
    for (quint8 tool = tt_tallyset; tool <= tt_prominor; ++tool) {
        QString caption = My_types::GetShortToolFilename(tool);
        const auto &list = Shellvar::program_tool_windows[tool];
        if (list && list->Count() > 0)
            caption += QStringLiteral(" (%1)").arg(list->Count());
        buttons[tool]->setText(caption);
        // A greyed button says why, and where the program was looked for.
        if (buttons[tool]->property("Tag").toInt() == -1)
            buttons[tool]->setToolTip(
                Text(RS::_QVToolNotInstalled)
                    .arg(My_types::Tool_Name(tool), My_types::GetShortToolFilename(tool),
                         QDir::toNativeSeparators(My_types::ProgramFolder())));
    }
}

void TFormMain::FirstIdleStep()
{
    RefreshToolButtonCaptions();
    // The active tool's window comes to the front; its owner raises it.
    HWND front = VEDRIX5::GetActiveChildToolWindow(active_tool);
    if (!front && active_tool < My_types_mini::ToolCount && Shellvar::program_tool_windows[active_tool])
        front = Shellvar::program_tool_windows[active_tool]->ActiveWindow();
    if (front)
        qvplatform::PostMessage(front, qvplatform::WM_BRING_TO_FRONT, 0, 0);
    // A network installation whose user folder is the program's own folder
    // would have every user write into the shared installation.
    if (Wdef::Network_Copy &&
        sameFolder(QCoreApplication::applicationDirPath(), VEDRIX5::GetUserReadWriteDir()) &&
        Mykpsmall::MyPMsgDlg(Text(RS::_QVAdjustSettingsForNetwork), Qvane_error_dlgs::Caption(),
                             Mykpsmall::MB_OKCANCEL | Mykpsmall::MB_ICONHAND | Mykpsmall::MB_HELP,
                             kHelpNetworkSettings) == Mykpsmall::mrCancel) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    VEDRIX5::SetQShellInitialised(true);
    VEDRIX5::SetModified(false);
    ready = true;
    if (Wdef::Network_Copy)
        qvane_error_dlgs_3::BeAwareNetworkIsSlow();
    second_instance::AcceptHandOvers();
    OpenHandedOverFiles();
    ScheduleVersionCheck();
}

void TFormMain::ScheduleVersionCheck()
{
    if (version_check::VersionCheckDone())
        return;
    if (!version_check::AutomaticCheckDue(VEDRIX5::GetUpdateCheckFrequency(), WindowsUserName(),
                                          QDate::currentDate()))
        return;
    QString version;
    version_check::CheckForNewerVersion(version, [this] { CheckforUpdates1Click(); });
}

void TFormMain::CheckforUpdates1Click()
{
    // The checker takes over: the controller ends as soon as it runs.
    if (version_check::RunVersionChecker(My_types::ProgramFolder(), this))
        controller_close::EndEventLoop(0);
}

bool FindInMediaFolders(QString &name)
{
    const Wdef::media_markers_rec markers = VEDRIX5::GetMediaMarkers();
    const QString folders[] = {
        VEDRIX5::GetDownloadMediaFolder(),
        fixed_text::Read(markers.media_folder, int(std::size(markers.media_folder)))};
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString file = QDir(folder).filePath(name);
        if (QFileInfo(file).isFile()) {
            name = file;
            return true;
        }
    }
    return false;
}

void TFormMain::PlayOrDownloadMedia()
{
    QString name = VEDRIX5::GetTempURL();
    if (name.isEmpty())
        return;
    const Wdef::temp_double_int64_rec stretch = VEDRIX5::GetTempDoubleInt64();
    QString file;
    if (QFileInfo(name).isFile())
        file = name;
    else if (QString found = name; FindInMediaFolders(found))
        file = found;
    else
        file = media_downloads::DownLoadsList().AlreadyDownloaded(name);
    if (file.isEmpty()) {
        if (!media_downloads::IsWebAddress(name)) {
            // A local path that names no file says so; a bare name that is
            // in none of the media folders asks for nothing.
            if (name.contains(u'/'))
                Qvane_error_dlgs::FailedToFind(name);
            return;
        }
        PageControl1->setCurrentWidget(TabSheetMain);
        QString why;
        if (!media_downloads::DownloadURL(file, name, DownloadBar->Progress(name), 120000, &why)) {
            if (!DownloadBar->StopPressed())
                Qvane_error_dlgs::FailedToDownload(name, why);
            return;
        }
    }
    PageControl1->setCurrentWidget(TabSheetMedia);
    MediaTab->Play(file, stretch.first, stretch.second);
}

void TFormMain::SpeedButtonClick(int tool)
{
    if (tool < tt_tallyset || tool > tt_prominor) {
        tool_parameter.clear();
        return;
    }
    LogIfKeeping(QStringLiteral("starting ") + My_types::GetShortToolFilename(quint8(tool)));
    const auto &list = Shellvar::program_tool_windows[size_t(tool)];
    if (const HWND empty = list ? list->GetAnEmptyWindow() : 0)
        PostToolCommand(empty, cmdReuseEmptyWindow);
    else
        LaunchFromMain(quint8(tool), tool_parameter);
    RefreshToolButtonCaptions();
    tool_parameter.clear();
}

bool TFormMain::LaunchFromMain(quint8 tool, const QString &params)
{
    const bool started = LaunchTool(tool, params, false);
    // Requests that came while this tool started are carried out now.
    if (!deferredLaunches.isEmpty())
        QTimer::singleShot(0, this, &TFormMain::RunDeferredLaunches);
    return started;
}

void TFormMain::AfterLaunches(std::function<void()> action)
{
    deferredLaunches.append(std::move(action));
    RunDeferredLaunches();
}

void TFormMain::RunDeferredLaunches()
{
    // One pass at a time: the pass under way takes what comes meanwhile.
    Mykpsmall::TReentryGuard guard(deferredLaunchesBusy);
    if (!guard.entered())
        return;
    while (!deferredLaunches.isEmpty()) {
        if (LaunchInProgress()) {
            // Started elsewhere: looked at again shortly.
            QTimer::singleShot(progress_display::RefreshIntervalMs, this, &TFormMain::RunDeferredLaunches);
            return;
        }
        const std::function<void()> action = deferredLaunches.takeFirst();
        action();
    }
}

void TFormMain::StartToolByIndex(int tool)
{
    LogIfKeeping(tool == tt_file_utilities
                     ? QStringLiteral("starting file utilities")
                     : QStringLiteral("starting ") + My_types::GetShortToolFilename(quint8(tool)));
    LaunchFromMain(quint8(tool), QString());
}

void TFormMain::OpenFileByExtension(const QString &file)
{
    if (file.isEmpty())
        return;
    VEDRIX5::SetTempFilename(file);
    // The path reaches the tool as one argument whatever it holds.
    tool_parameter = QFileInfo::exists(file) ? quoted(file) : file;
    const TFileOpener opener = FileOpenerFor(file);
    if (opener.action == TFileOpener::None || !ToolInstalled(quint8(opener.tool))) {
        // Handed over from the desktop or a second start: the user waits for
        // something to open, so say that nothing will.
        tool_parameter.clear();
        Mykpsmall::MyPMsgDlg(opener.action == TFileOpener::None
                                 ? Text(RS::_QVNoToolOpens).arg(QDir::toNativeSeparators(file))
                                 : Text(RS::_QVOpenedByMissingTool)
                                       .arg(QDir::toNativeSeparators(file),
                                            My_types::GetShortToolFilename(quint8(opener.tool))),
                             Qvane_error_dlgs::Caption(), Mykpsmall::MB_ICONINFORMATION);
        return;
    }
    if (opener.action == TFileOpener::PressButton)
        SpeedButtonClick(opener.tool);
    else if (opener.action == TFileOpener::Launch)
        LaunchFromMain(quint8(opener.tool), tool_parameter);
    tool_parameter.clear();
}

void TFormMain::RefreshStatusTexts()
{
    QString user = UnicodeLabelUserName->text().section(QStringLiteral("\r\n"), 0, 0);
    if (VEDRIX5::GetSettingsSimple())
        user += QStringLiteral("\r\n") + Text(RS::_QVBasicMode);
    UnicodeLabelUserName->setText(user);
    const Wdef::fixed_lang_details_rec32 lang = VEDRIX5::GetLangDetails();
    const QString summary = PanelTabSheetMain->fontMetrics().elidedText(
        Shellvar::chosen_texts_summary, Qt::ElideMiddle, width() * 9 / 10);
    PanelTabSheetMain->setText(fixed_text::Read(lang.language_name, int(std::size(lang.language_name))) +
                               u'\n' + summary);
    if (!sayings.isEmpty() && current_saying_num > 0) {
        ElLabelSayings->setText(sayings.value(current_saying_num - 1));
        current_saying_num = current_saying_num >= sayings.size() ? 1 : quint16(current_saying_num + 1);
    }
}

void TFormMain::InterfaceLangHasSwitched()
{
    const qvlocalizer::TKLocalizerOnFly &localizer = qvlocalizer::Localizer();
    const int locale = localizer.CurrentLocale();
    VEDRIX5::SetChosenLanguageInterface(locale);
    application_utilities::SetHelpFileForLanguage(locale);
    const QString name = localizer.LanguageName(localizer.IndexOfLocale(locale));
    for (QAction *a : Interface1->menu()->actions())
        a->setChecked(a->text() == name);
    application_utilities::ApplyInterfaceTypefaceForLanguage();
    interface_language::ShowProgramName(this);
    if (Quorvane_file_chooseU::FormChooseTexts)
        Quorvane_file_chooseU::FormChooseTexts->UpdateFonts();
    // The texts set from code follow the language, and the tool buttons
    // show the programs' names again rather than their built-in captions.
    RefreshToolButtonCaptions();
    RefreshStatusTexts();
    ProgressShowRam();
    Shellvar::BroadcastToolCommand(cmdInterfaceLanguageChanged);
}

void TFormMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent *event)
{
    // Only the first dropped file is opened; its path is taken whole.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    OpenFileByExtension(urls.first().toLocalFile());
}

void TFormMain::OpenCommandLineFile(const QStringList &args)
{
    const QString file = CommandLineFileName(args);
    if (file.isEmpty())
        return;
    LogIfKeeping(QStringLiteral("FormShow request: ") + file);
    OpenFileByExtension(file);
}

void TFormMain::WMSecondInstance()
{
    // While a box of this controller waits on its user, or it closes, the
    // file is not taken: the second start waits on (it repeats its request),
    // and its file neither opens under the box nor is lost with a
    // controller about to end.
    if (closing || Mykpsmall::WaitingOnUser())
        return;
    // Taken (and so acknowledged) at once; opened once the controller is
    // ready. The other start has already asked this window to come forward.
    second_instance::AcceptHandOvers();
    if (!ready)
        return;
    VEDRIX5::SetShellWnd(own_main_window);
    VEDRIX5::SetActiveMainToolWindow(tt_controller, own_main_window);
    VEDRIX5::SetQShellInitialised(true);
    OpenHandedOverFiles();
}

void TFormMain::OpenHandedOverFiles()
{
    // Another launch (the command line's file, a button) may be waiting for
    // its tool and would turn ours away: the accepted files wait with the
    // other deferred starts. Hand-overs that arrive while these open are
    // taken by a later turn.
    AfterLaunches([this] {
        for (const QString &file : second_instance::TakeAcceptedFiles()) {
            LogIfKeeping(QStringLiteral("External request: ") + file);
            OpenFileByExtension(file);
        }
    });
}

void TFormMain::SaveHistoryOnce()
{
    if (historySaved)
        return;
    historySaved = true;
    // The frame's place and the inside's size: what move() and resize() take back.
    // The chooser's view is the one last read from the history or chosen in
    // the chooser, whether or not the chooser was made in this session.
    history_list::SaveHistoryList(VEDRIX5::GetUserReadWriteDir(), HistoryEntries(),
                                  QRect(pos(), size()), VEDRIX5::GetFileChooseListStyle());
}

bool TFormMain::FormCloseQuery()
{
    // A close asked for again while the first is asked or waits for the
    // tools is turned away, and leaves the first one's mark.
    const bool closingAlready = closing;
    closing = true;
    // Asked over this window, also when it is closed from the task bar or
    // minimized, and so not active.
    const bool canClose = controller_close::CloseToolsBeforeExit(
        [this](int seconds) {
            UnicodeLabelUserName->setText(Text(RS::_QVClosing));
            PanelTabSheetMain->setText(QStringLiteral("%1/2").arg(seconds));
        },
        this);
    closing = canClose || closingAlready;
    if (canClose)
        SaveHistoryOnce();
    return canClose;
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The rest of start-up waits for the first idle moment of the event loop
    // once the window is up. A box shown while the forms are made runs the
    // loop too, but the start is not through then: a tool waiting for the
    // controller would go on and open its window over the box.
    if (firstIdleStepDue) {
        firstIdleStepDue = false;
        QTimer::singleShot(0, this, &TFormMain::FirstIdleStep);
    }
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    controller_close::EndEventLoop(0);
}

void TFormMain::FormDestroy()
{
    // A controller ended by a tool's request has not saved its history yet.
    SaveHistoryOnce();
    Quorvane_file_chooseU::FreeChooser();
    removeViewCopies();
    disconnect(captionRefresh);
    sayings.clear();
    Shellvar::BroadcastToolCommand(cmdClose);
    VEDRIX5::SetShellWnd(0);
    LogIfKeeping(QStringLiteral("Unloading ") + QCoreApplication::applicationName());
    LogIfKeeping(QString(10, u'*') + QStringLiteral(" Unloading ") + windowTitle());
}

}  // namespace ShellMainNewest
