#pragma once
// The controller's main window: start-up of its state (what the shared state,
// the user folder and the history file give it), the tool-window messages,
// the first idle moment that declares the controller ready to the tools, and
// closing with tools open.

#include "Int64Memory.h"
#include "history_list.h"
#include "history_page.h"
#include "media_player.h"
#include "qvmessages.h"

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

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
    QProgressBar *ProgressBarThis = nullptr, *ProgressBarOverall = nullptr, *ProgressBarRam = nullptr,
                 *ProgressBarDownload = nullptr;
    QWidget *PanelMedia = nullptr;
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
    int last_overall_progress_pos = -1;
    Int64Memory::TMemoryStatusEx mem_status;
    quint16 minutes_counter = 0;
    quint16 current_saying_num = 0;
    bool form_already_shown = false;
    bool BusyWithProgress = false;
    QDateTime start_time;  // when the last progress began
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
    void PlaceAtWorkArea();
    void FirstIdleStep();
    void ScheduleVersionCheck();
    void CheckforUpdates1Click();
    void PlayOrDownloadMedia();
    // A second start has left a file to open: taken at once, opened once
    // the controller is ready.
    void WMSecondInstance();
    // Opens the files that second starts handed over, with their tools.
    void OpenHandedOverFiles();
    // Saves the history file at most once per run.
    void SaveHistoryOnce();
    // Opens the file named on the command line with the tool of its kind.
    void OpenCommandLineFile(const QStringList &args);

protected:
    void closeEvent(QCloseEvent *event) override;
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
    void WMToolCommand(TMessage &m);
    void LaunchWithFile(const QString &file);

    // Refreshes the RAM figures of the Main tab.
    void ProgressShowRam();

    std::unique_ptr<media_player::TMediaPlayerIntf> player;
    QMetaObject::Connection captionRefresh;
    bool historySaved = false;
    // Set at the first idle moment: handed-over files are opened from then.
    bool ready = false;
};

// The file named on the command line: the first argument, then further ones
// joined with a blank (an unquoted name with blanks arrives split) until one
// that begins with "-", "/" or "\" (but not "//" or "\\").
QString CommandLineFileName(const QStringList &args);

// A media file by its name in the download media folder, else in the media
// folder of the shared media markers: true with name made the full path, or
// false.
bool FindInMediaFolders(QString &name);

// The main window of the running controller, nullptr when none.
extern TFormMain *FormMain;

}  // namespace ShellMainNewest
