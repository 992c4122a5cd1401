#pragma once
// The "Prominor" page of the Settings window: the key-words tool's
// reference corpus, keyness procedure and limits, its links and clusters,
// the columns it shows, and its key-words database.

#include "settings_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace settings_name_edits {
class TElFileNameEdit;
}

namespace Prominor_settingsU {

constexpr int HelpContextProminor = 2430;

// The p values offered: 0.1, 0.05, then 0.01 down to fifteen decimals, with
// the locale's decimal separator.
QStringList PValueChoices();

class TFormProminorSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormProminorSettings(QWidget *parent = nullptr);
    ~TFormProminorSettings() override;

    QTabWidget *ElPageControlProminor = nullptr;
    // What you get.
    settings_name_edits::TElFileNameEdit *ElFilenameEditRefCorpus = nullptr;
    QRadioButton *ChiSqRadioB = nullptr, *LogLikeRadioB = nullptr;
    QButtonGroup *KeynessProcGroup = nullptr;  // 0 chi-square, 1 log likelihood
    QComboBox *ELComboBoxPValue = nullptr;
    QSpinBox *KWMaxSpinEd = nullptr, *KWMinFreqSpinEd = nullptr;
    QCheckBox *CheckBoxExcludeNegKWS = nullptr, *CheckBoxFastMinimalKWs = nullptr,
              *ElCheckBoxFullLemmaProcessing = nullptr;
    QSpinBox *ElSpinEditMinKWLinkFreq = nullptr, *ElSpinEditMaxKWLinkFreq = nullptr,
             *ElSpinEditMinKWClusterFreq = nullptr, *ElSpinEditMinKWLinkSpan = nullptr,
             *ElSpinEditMaxKWLinkSpan = nullptr, *ElSpinEditMinKWLinkStrength = nullptr;
    // What you see.
    QListWidget *CheckListBoxProminorColumns = nullptr;
    // Database.
    QSpinBox *KWDBMinFreqSpinEdit = nullptr, *ElSpinEditKWDBMinKwsPerText = nullptr, *AssocMinSpinEd = nullptr;
    QComboBox *ElComboBoxKWDBAssocStatistic = nullptr;
    QDoubleSpinBox *ElFloatSpinEditMinKWDBAssociation = nullptr;

    // The Z score is no database statistic: the choice goes back to the
    // first statistic, with a message.
    void ElComboBoxKWDBAssocStatisticClick(int index);

protected:
    void LoadSpecial() override;
    void StoreSpecial() override;
};

// The page while it exists.
extern TFormProminorSettings *FormProminorSettings;

}  // namespace Prominor_settingsU
