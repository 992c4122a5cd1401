#pragma once
// The Settings window: one tab per registered settings page, each page made
// the first time its tab is shown. OK checks every opened page, then hands
// their values to the shared state, writes the settings file while "Save"
// is ticked and tells the main window (which tells the tools). Cancel
// applies nothing; every time the window is shown the opened pages reload
// from the shared state, so a cancelled edit never reaches a later OK.

#include "settings_page.h"
#include "settings_page_registry.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace ShellMainNewest {
class TFormMain;
}
namespace settings_page {
class SettingsPage;
}

namespace quorvane_settings_form_displayU {

class TFormSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormSettings(QWidget *parent = nullptr);
    ~TFormSettings() override;

    QStatusBar *StatusBar1 = nullptr;
    QWidget *ElPanelRight = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QCheckBox *SaveDefaultsCheckBox = nullptr;
    QGroupBox *ElRadioGroupLevel = nullptr;
    QButtonGroup *LevelButtons = nullptr;  // ids 0 basic, 1 advanced
    QTabWidget *ElFormPageControlMain = nullptr;

    // Set when the Languages page is opened to reload its language choices.
    bool RefreshLanguages = false;

    // The tool that asked for the window (3: the controller).
    quint8 Tool_Which_Called() const { return ftool_which_called; }
    void SetTool_Which_Called(quint8 tool);

    // Shows the window on a page (-1: the page it had) for a tool;
    // requested: the window's own start logic does not pick another page.
    void ShowOnPage(int page, quint8 tool, bool requested);
    // The page of an index, nullptr while it was never made.
    settings_page::SettingsPage *Page(int index) const;
    // Makes the page's tab current (making the page); false when the page
    // has no tab.
    bool ShowPage(int index);
    // The page index of the current tab, -1 when none.
    int CurrentPageIndex() const;

    // Checks every opened page, then applies them, saves when "Save" is
    // ticked, tells the main window and closes. False (window left open,
    // nothing applied) when a page holds a bad value.
    bool ApplySettings();
    // Shows or hides the advanced tabs and restyles every opened page.
    void CheckAdvancedFunctions();
    // Every opened page reloads from the shared state (also each time the
    // window is shown).
    bool ResetToDefaults();
    // A number in the status bar during a long fill; yields through the
    // throttled MyYieldProcess.
    void ProgressN(int n);
    // The status bar shows the hint of the control under the mouse.
    void DisplayHint(const QString &hint);

    void ButtonOKClick();
    void ButtonCancelClick();
    void SaveDefaultsCheckBoxClick();
    void ElFormDisplay1Change(int tab);
    void ElRadioGroupLevelClick();
    void FormActivate();

Q_SIGNALS:
    // The calling tool changed (the Lists page and the relationship
    // choices follow it).
    void ToolWhichCalledChanged(quint8 tool);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Follows the mouse over this window's controls for their hints.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int tabOf(int pageIndex) const;
    void ensurePage(int tab);
    // The routines this window hands each page it makes.
    settings_page::TPageHost pageHost();
    quint8 ftool_which_called = 3;
    // The pages made so far (a page is made when its tab is first shown).
    std::array<settings_page::SettingsPage *, settings_page_registry::SettingsPageCount> pages{};
    std::array<QWidget *, settings_page_registry::SettingsPageCount> holders{};
    // The application-wide filter that follows the mouse for the hints is
    // installed while the window is shown.
    bool hintFilterInstalled = false;
    bool sizeRestored = false;  // the opening size is set once, before the first show
};

// The hint a control gives the status bar: its status tip, else its tool
// tip, else its nearest parent's; of a "short|long" hint the long part.
QString StatusHintOf(const QWidget *control);

// The window; nullptr until CreateSettingsForm.
extern TFormSettings *FormSettings;
// Set by the main window just before it shows the window on a chosen page.
extern bool page_requested;
// True until the window first jumped to the Tags page by itself.
extern bool first_settings_activation;

// Registers the pages, makes the window and hooks it to the main window
// (its settings command, the list reloads after OK).
TFormSettings *CreateSettingsForm(ShellMainNewest::TFormMain *main);
// The main window's update command (offered by a version check).
void RunUpdateCommand();

}  // namespace quorvane_settings_form_displayU
