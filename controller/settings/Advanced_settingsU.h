#pragma once
// The Advanced page of the Settings window: customised menus (shortcuts of
// the main-menu commands and up to ten pop-up entries), the user's filter
// library, logging, the temporary folder for zipping, the suite's own dead
// keys, text-conversion options, a localisation check, the proxy server and
// the factory defaults.
//
// A shortcut given to a command changes the menu item at once, and a
// changed dead key the suite's list at once; the rest reaches the shared
// state on OK. The proxy password is kept only in the shared state: it is
// never written to the settings file, a log or a summary.

#include "settings_page.h"

#include "Mykpsmall.h"
#include "Wdef.h"
#include "customise_menuU.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace myElSplit3 {
class TmyElButtonedSplitter;
}

namespace settings_name_edits {
class TElFileNameEdit;
class TElFolderNameEdit;
}

namespace Advanced_settingsU {

// The resource texts of the shortcut list and the pop-up grid.
inline const QString _QVNone = QStringLiteral("(none)");
inline const QString _QVAction = QStringLiteral("Action");
inline const QString _QVShortcut = QStringLiteral("Shortcut");

constexpr int MaxPopupEntries = 10;

// The file types offered when browsing for the user library (shared
// objects first: that is what this system loads) and for the log file.
inline const QString UserLibraryFilter =
    QStringLiteral("Shared objects (*.so);;DLL files (*.dll);;All files (*)");
inline const QString LogFileFilter = QStringLiteral("Text files (*.txt)");

// A row dragged between the page's lists: the list's name and the row.
inline const QString ItemDragMime = QStringLiteral("application/x-quorvane-settings-item");

class TFormAdvancedSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormAdvancedSettings(QWidget *parent = nullptr);
    ~TFormAdvancedSettings() override;

    QTabWidget *ElPageControl1;
    // Menus
    QListWidget *ListBoxCustomPopupSource;
    myElSplit3::TmyElButtonedSplitter *ButtonSplitter1;
    QTableWidget *DrawGridPopups;
    QToolButton *ElSpinButtonUp;
    QToolButton *ElSpinButtonDown;
    QListWidget *ElListBoxCustomisedShortcuts;
    // User library
    settings_name_edits::TElFileNameEdit *ElFilenameEditUserDLL;
    QCheckBox *CheckBoxFilterSiftline;
    QCheckBox *CheckBoxFilterTallyset;
    QCheckBox *CheckBoxFilterProminor;
    // Logging
    settings_name_edits::TElFileNameEdit *ElFileNameEditLogFile;
    QCheckBox *CheckBoxLogActivated;
    QPushButton *ButtonRefreshLogfile;
    QPlainTextEdit *ElMemoLogging;
    // Zipping
    settings_name_edits::TElFolderNameEdit *ElFolderNameEditTempZip;
    // Language input
    QListWidget *ElListBoxDeadkeys;
    QListWidget *CheckListBoxKeyboards;
    QLineEdit *ElEditAuxChar;
    QLineEdit *ElEditBasechar;
    QLineEdit *ElEditDeadChar;
    QPushButton *ElPopupButtonDeadkeyChange;
    QPushButton *ElPopupButtonDeadkeysSave;
    QCheckBox *ElCheckBoxForceKeyboard;
    // Text conversion (item i = bit i)
    QGroupBox *ElCheckGroupTextConversion;
    QList<QCheckBox *> TextConversionItems;
    // Localization
    QLabel *ElLabel1;
    QPushButton *ElPopupButtonViewResStr;
    QRadioButton *ElRadioGroup1Left;
    QRadioButton *ElRadioGroup1Right;
    QListWidget *ElListBox1;
    QListWidget *ElListBox2;
    QPushButton *ElPopupButtonCompare;
    QPushButton *ElPopupButton1;  // how to install a printer
    // Proxy ("Cache")
    QCheckBox *ElCheckBoxProxy;
    QLineEdit *ElEditProxyServer;
    QSpinBox *ElSpinEditProxyPort;
    QLineEdit *ElEditProxyUsername;
    QLineEdit *ElEditProxyPassword;
    // Restore
    QPushButton *ElPopupButtonRestoreAllDefaults;

    // The page's pop-up entries (at most ten) and main-menu shortcut table.
    customise_menuU::TCustomPopupList custom_menu_list;
    Wdef::custom_menu_entries custom_main_menu_array{};
    // The page's copy of the proxy settings.
    Wdef::proxy_settings_rec ppts{};

    // Shortcuts: the candidates in portable text, in list order after
    // the none line.
    QStringList ShortcutCandidates() const { return candidates; }
    // Gives the command selected in the source list the shortcut selected
    // in the shortcut list; false (with the in-use message) when another
    // command has it.
    bool AssignShortcut();
    // Pop-up entries: the command selected in the source list is added (at
    // most ten, each caption once); the selected entry removed or moved.
    bool AddPopupEntry();
    void RemovePopupEntry();
    void ElSpinButton1Click(bool up);
    void ListBoxCustomPopupSourceClick();
    void DrawGridPopupsClick();
    // Drag and drop: the data a row of the source or shortcut list carries;
    // whether target takes data (a command onto the pop-up grid, a shortcut
    // onto the source list, a character of the main window's grid onto the
    // result edit); the drop at position (target's coordinates), false when
    // refused. A dropped row does what its double-click or splitter button
    // does.
    QMimeData *DragData(const QListWidget *from, int row) const;
    bool DDragOver(const QWidget *target, const QMimeData *data) const;
    bool DDragDrop(QWidget *target, const QMimeData *data, const QPoint &position);
    // Dead keys.
    void ElListBoxDeadkeysClick();
    void ElPopupButtonDeadkeyChangeClick();
    void ElPopupButtonDeadkeysSaveClick();
    // Logging.
    void CheckBoxLogActivatedClick();
    void ButtonRefreshLogfileClick();
    // Localization.
    void ElPopupButtonViewResStrClick();
    void ElPopupButtonCompareClick();
    // Printers are added in the print system's own administration page.
    void ElPopupButton1Click();
    // Proxy and defaults.
    void ElPopupButtonRestoreAllDefaultsClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void LoadSpecial() override;
    bool ValidateSpecial(QString &error) override;
    void StoreSpecial() override;

private:
    void FormCreate();
    QWidget *makeMenusTab();
    QWidget *makeDllTab();
    QWidget *makeLoggingTab();
    QWidget *makeZippingTab();
    QWidget *makeDeadkeysTab();
    QWidget *makeConversionTab();
    QWidget *makeLocalizationTab();
    QWidget *makeProxyTab();
    QWidget *makeRestoreTab();
    void buildShortcutCandidates();
    void fillSourceList();
    void rebuildPopupList();
    void showPopupGrid(int selectEntry = -1);
    void fillDeadkeys();
    void selectShortcutText(const QString &portable);
    int selectedEntry() const;
    QListWidget *dragOrigin(const QMimeData *data, int &row) const;
    QWidget *dropTargetOf(QObject *watched) const;
    void startDrag(QListWidget *from);
    QStringList candidates;
    QListWidget *pressedList = nullptr;  // a left press on its item may start a drag
    QPoint pressedAt;
    Mykpsmall::TReentryFlag dragging;
};

// The page while it exists.
extern TFormAdvancedSettings *FormAdvancedSettings;

// The shortcut list's line for a portable shortcut text (native text).
QString NativeShortcutText(const QString &portable);

}  // namespace Advanced_settingsU
