#pragma once
// The "Siftline" page of the Settings window: what the concordance tool
// collects (entries per search word, at random, duplicates, collocates and
// their horizons, the collocate blocker, what is saved per entry), how it
// sorts, and what its concordance view shows. "cluster settings" opens the
// cluster dialog.

#include "settings_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace Siftline_settingsU {

constexpr int HelpContextSiftline = 2180;
// "maximum": one below the spin's own maximum.
constexpr qint32 MaximumEntriesWanted = 2147483646;

class TFormSiftlineSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormSiftlineSettings(QWidget *parent = nullptr);
    ~TFormSiftlineSettings() override;

    QTabWidget *ElPageControlSiftline = nullptr;
    QWidget *ElTabSheetWhatYouGetC = nullptr, *ElTabSheetWhatYouSeeC = nullptr;
    // What you get.
    QSpinBox *ElSpinEditMaxConcEntries = nullptr;
    QPushButton *ElPopupButtonMaxEntries = nullptr;
    QCheckBox *CheckBoxRemoveDuplicatesC = nullptr, *CheckBoxConcRandomise = nullptr;
    QSpinBox *RandomInSpinEdit = nullptr;
    QCheckBox *ElCheckBoxIgnorePunctBetweenWords = nullptr;
    QListWidget *ListboxCollocSpanLeft = nullptr, *ListboxCollocSpanRight = nullptr;
    QSpinBox *CollMinFreqSpinEdit = nullptr, *CollMinLenSpinEdit = nullptr;
    QComboBox *ComboBoxStopCollocProcessing = nullptr, *ElComboBoxCollocateMIProc = nullptr;
    QCheckBox *CheckBoxFastMinimalSiftline = nullptr, *ElCheckBoxSeparateSWs = nullptr;
    QPushButton *ElPopupButtonClusterSettings = nullptr;
    QSpinBox *SpinEditConcSaveCharacters = nullptr;
    QLineEdit *ElEditSWTXTMarker = nullptr, *ElEditContextTXTMarker = nullptr;
    // What you see.
    QListWidget *ListboxMainSort = nullptr, *ListboxSecondSort = nullptr, *ListBoxThirdSort = nullptr;
    QListWidget *CheckListBoxSiftlineColumns = nullptr;
    QCheckBox *CheckBoxCutSpaces = nullptr, *CheckBoxHideEmptyTags = nullptr,
              *CheckBoxHideTagFileTags = nullptr, *CheckBoxHideWords = nullptr,
              *CheckBoxSentenceOnly = nullptr, *ElCheckBoxBlanking = nullptr,
              *ElCheckBoxFNameWithPath = nullptr, *ElCheckBoxRawNumbers = nullptr,
              *ElCheckBoxPadSW = nullptr;

    void ElPopupButtonMaxEntriesClick();
    // Opens the cluster dialog (made when missing), modally.
    void ElPopupButtonClusterSettingsClick();

protected:
    void LoadSpecial() override;
    void StoreSpecial() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The page while it exists.
extern TFormSiftlineSettings *FormSiftlineSettings;

}  // namespace Siftline_settingsU
