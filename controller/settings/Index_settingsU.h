#pragma once
// The "Index" page of the Settings window: the Tallyset index file, what
// the index shows, index-based concordancing, the index's clusters and its
// collocate blocker; "Relationships" opens the relationship choices.

#include "settings_page.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace settings_name_edits {
class TElFileNameEdit;
}

namespace Index_settingsU {

constexpr int HelpContextIndex = 2820;
constexpr int MaxIndexClusterSize = 25;

class TFormIndexSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormIndexSettings(QWidget *parent = nullptr);
    ~TFormIndexSettings() override;

    settings_name_edits::TElFileNameEdit *ElFilenameEditIndexFilename = nullptr;
    QSpinBox *SpinEditIndexMinShowFreq = nullptr;
    QCheckBox *CheckBoxConcThorough = nullptr;
    QSpinBox *ElSpinEditClustermin = nullptr, *ElSpinEditClusterMax = nullptr;
    QComboBox *ElComboBoxIndexStopAt = nullptr;
    QPushButton *ElPopupButtonRelationsSettings = nullptr;

    // The relationship choices for Tallyset (made when missing), modally.
    void ElPopupButtonRelationsSettingsClick();
};

// The page while it exists.
extern TFormIndexSettings *FormIndexSettings;

}  // namespace Index_settingsU
