#pragma once
// The controller's main window: start-up of its state (what the shared state,
// the user folder and the history file give it), the tool-window messages,
// the first idle moment that declares the controller ready to the tools, and
// closing with tools open.

#include "Int64Memory.h"
#include "Mykpsmall.h"
#include "history_list.h"
#include "history_page.h"
#include "progress_display.h"
#include "qvmessages.h"

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace download_bar { class TDownloadBar; }
namespace media_tab { class TMediaTab; }
namespace characters_tab {
class TCharactersTab;
}

namespace ShellMainNewest {

using qvplatform::HWND;
using qvplatform::TMessage;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    TFormMain();
    ~TFormMain() override;

    // ---- controls named by the rest of the system --------------------------
    QPushButton *ElGraphicButtonTallyset = nullptr, *ElGraphicButtonSiftline = nullptr,
                *ElGraphicButtonProminor = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheetMain = nullptr, *TabSheetProgress = nullptr, *TabSheetMedia = nullptr,
            *TabSheetAccents = nullptr, *TabSheetHistory = nullptr;
    QLabel *PanelTabSheetMain = nullptr, *UnicodeLabelUserName = nullptr, *ElLabelSayings = nullptr,
           *LabelRam = nullptr;
    QProgressBar *ProgressBarRam = nullptr, *ProgressBarDownload = nullptr;
    // The Progress tab's contents.
    progress_display::TProgressDisplay *ProgressDisplay = nullptr;
    QWidget *PanelMedia = nullptr;
    // The Media tab's player and controls (PanelMedia is its picture panel).
    media_tab::TMediaTab *MediaTab = nullptr;
    // The Main tab's download row (file, ProgressBarDownload, Stop).
    download_bar::TDownloadBar *DownloadBar = nullptr;
    // The Characters tab, inside TabSheetAccents.
    characters_tab::TCharactersTab *CharactersTab = nullptr;
    QComboBox *ComboBoxUnicodeBlocks = nullptr;
    QRadioButton *RadioButtonAlphabetical = nullptr;
    QTabWidget *ElPageControlHistory = nullptr;
    std::array<history_page::THistoryListBox *, history_list::HistoryKindCount> HistoryLists{};
    // The list of the visible history tab; nullptr until the Previous lists
    // tab is first shown.
    history_page::THistoryListBox *CurrentListboxHistory = nullptr;
    QAction *Interface1 = nullptr, *CheckforUpdates1 = nullptr, *MIAbout = nullptr,
            *MIExit = nullptr;

    // ---- state ---------------------------------------------------------------
    QString last_history_file;
    Int64Memory::TMemoryStatusEx mem_status;
    quint16 minutes_counter = 0;
    quint16 current_saying_num = 0;
    bool form_already_shown = false;
    // The file to hand to the next main-tool start; emptied after every use.
    QString tool_parameter;
    QStringList sayings;

    // The previous-results list for files of that extension.
    history_page::THistoryListBox *HistoryListBoxFor(const QString &extension) const;
    // Makes the visible history tab's list current.
    void ElPageControlHistoryChange();
    // The menu item of that object name (nullptr when none).
    QAction *MenuItem(const QString &name) const;
    // The previous-results lists as the history file holds them.
    std::array<QStringList, history_list::HistoryKindCount> HistoryEntries() const;
    void RefreshToolButtonCaptions();
    // The typefaces of the sayings and the Characters tab for the text
    // language of the shared text settings.
    void UpdateAccentDisplay();

    // ---- tools and files -------------------------------------------------------
    // A main tool's button: re-uses an empty window of the tool (613) or
    // starts it with tool_parameter, which is then emptied.
    void SpeedButtonClick(int tool);
    void StartToolByIndex(int tool);
    // Opens a file with the tool of its kind (FileOpenerFor): a dropped one,
    // one from the history, the command line or a second start.
    void OpenFileByExtension(const QString &file);
    // The language and chosen-texts lines, the basic-mode note and the next
    // saying.
    void RefreshStatusTexts();
    // The interface language has changed: stored, help and typeface follow,
    // its menu item is checked and the tools are told (59).
    void InterfaceLangHasSwitched();

    // ---- window arrangement ------------------------------------------------------
    // The windows of tool side by side (flag 0) or stacked (flag 1).
    void TileToolWindows(int tool, int flag);
    void TileVertically1Click();
    void TileHorizontally1Click();
    void MICascadeToolsClick();

    // ---- messages and progress (ShellMainMessages.cpp) ---------------------------
    void WMToolCommand(TMessage &m);
    void WMToolActivated(TMessage &m);
    void WMToolWindowOpened(TMessage &m);
    void WMToolWindowClosed(TMessage &m);
    void WMSettingsChanged();
    void ShowProgress(quint16 code) { ProgressDisplay->ShowProgress(code); }
    void ProgressInit() { ProgressDisplay->ProgressInit(); }
    void ProgressClearBars() { ProgressDisplay->ProgressClearBars(); }

    // The Settings window's entry, set by its unit: shows it on a page for
    // the tool that asked (page -1: the page it last had; pageRequested:
    // its own start logic does not pick another). Menu items that need it
    // stay disabled while it is unset.
    std::function<void(int page, quint8 senderTool, bool pageRequested)> ShowSettingsWindow;
    // What the Settings window decided for each list kind (lemma, match,
    // stop, relation): 1 reloaded, 2 cleared, other unchanged.
    std::function<std::array<int, 4>()> ListReloads;
    // The "Current Settings" summary, set by its unit.
    std::function<void()> ShowCurrentSettings;
    void PlaceAtWorkArea();
    void FirstIdleStep();
    void ScheduleVersionCheck();
    void CheckforUpdates1Click();
    void PlayOrDownloadMedia();
    // A second start has left a file to open: taken at once, opened once
    // the controller is ready; not taken while a box waits on the user or
    // the controller closes.
    void WMSecondInstance();
    // Opens the files that second starts handed over, with their tools.
    void OpenHandedOverFiles();
    // Saves the history file at most once per run.
    void SaveHistoryOnce();
    // Opens the file named on the command line with the tool of its kind.
    void OpenCommandLineFile(const QStringList &args);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void BuildControls();
    void BuildMenu();
    void FormCreate();
    // The first activation ends the caption refresh on activating the
    // program, then shows the memory figures.
    void FormActivate();
    // Asks before closing while tools are open and tells them to close;
    // saves the history when the window may close.
    bool FormCloseQuery();
    void FormDestroy();
    void LoadHistoryList();
    void LoadSayings();
    void DisableMissingTools();
    void ApplyCustomShortcuts();
    void OnMessage(TMessage &m);
    // Starts a tool; requests to start tools that came meanwhile follow.
    bool LaunchFromMain(quint8 tool, const QString &params);
    // Runs action once no tool start is under way (a start waits for its
    // tool's window and turns another away), after those queued before it.
    void AfterLaunches(std::function<void()> action);
    void RunDeferredLaunches();
    void BuildWindowsMenu(QMenuBar *bar);
    // Windows of the main tools, each list from its last entry to its first.
    QList<QList<HWND>> MainToolWindows() const;
    // Brings this window and the program to the front.
    void BringToFront();

public:
    // Refreshes the RAM figures of the Main tab.
    void ProgressShowRam();

private:

    QMetaObject::Connection captionRefresh;
    bool historySaved = false;
    bool firstIdleStepDue = true;
    // Set at the first idle moment: handed-over files are opened from then.
    bool ready = false;
    // Set while the close is asked for and the tools are given their time:
    // a second start's file is not taken then (the controller ends, and a
    // second start that finds it gone goes on as a controller of its own).
    bool closing = false;
    // Tool starts (commands, handed-over files) taken while another tool was
    // starting (a launch waits for the tool's window and takes one at a
    // time); the one guard of the pass that carries them out.
    QList<std::function<void()>> deferredLaunches;
    Mykpsmall::TReentryFlag deferredLaunchesBusy;
};

// The file named on the command line: the first argument, then further ones
// joined with a blank (an unquoted name with blanks arrives split) until one
// that begins with "-", "/" or "\" (but not "//" or "\\").
QString CommandLineFileName(const QStringList &args);
// How many of args that name takes (the first and those joined to it).
qsizetype CommandLineFileNameArgs(const QStringList &args);

// A media file by its name in the download media folder, else in the media
// folder of the shared media markers: true with name made the full path, or
// false.
bool FindInMediaFolders(QString &name);

// The main window of the running controller, nullptr when none.
extern TFormMain *FormMain;

}  // namespace ShellMainNewest
