#pragma once
// The "Tallyset" page of the Settings window: the word lengths and
// frequencies a word list keeps, the type/token basis, case sensitivity,
// the lemma display, how tags are treated and which columns are shown.

#include "settings_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QTabWidget;

namespace Tallyset_settingsU {

constexpr int HelpContextTallyset = 2940;

class TFormTallysetSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormTallysetSettings(QWidget *parent = nullptr);
    ~TFormTallysetSettings() override;

    QTabWidget *ElPageControlTallyset = nullptr;
    // Editable drop-down lists of whole numbers.
    QComboBox *WordLengthMinCB = nullptr, *WordLengthMaxCB = nullptr, *FreqMinCB = nullptr,
              *FreqMaxCB = nullptr, *TypeTokenCB = nullptr;
    QCheckBox *ExactWLCheckBox = nullptr, *CaseSensitivityCheckBox = nullptr,
              *ElCheckBoxHeadwordFreqOnly = nullptr, *ElCheckBoxOmitHeadword = nullptr;
    QButtonGroup *ElRadioGroupTags = nullptr;  // 0 words only, 1 tags as prefix, 2 tags only
    QListWidget *CheckListBoxTallysetColumns = nullptr;

protected:
    void LoadSpecial() override;
    void StoreSpecial() override;
};

// The page while it exists.
extern TFormTallysetSettings *FormTallysetSettings;

}  // namespace Tallyset_settingsU
