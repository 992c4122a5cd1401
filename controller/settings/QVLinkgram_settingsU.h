#pragma once
// The "QVLinkgram" page of the Settings window: the minimum frequency a
// linkgram shows, its display and copy separator, the relation statistics
// a link must pass with their thresholds, the required words and whether
// every word is processed.

#include "Wdef.h"
#include "settings_page.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

namespace QVLinkgram_settingsU {

constexpr int HelpContextLinkgram = 4440;

class TFormLinkgramSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormLinkgramSettings(QWidget *parent = nullptr);
    ~TFormLinkgramSettings() override;

    QSpinBox *SpinEditMinShowFreq = nullptr;
    QCheckBox *ElCheckBoxAsTree = nullptr, *ElCheckBoxSortByFreq = nullptr;
    QRadioButton *ElRadioButtonComma = nullptr, *ElRadioButtonTab = nullptr;
    QButtonGroup *SeparatorGroup = nullptr;  // ids: the separator character (44, 9)
    // By relationship procedure (Dice, specific MI, MI3, Z, log likelihood,
    // T): ElCheckBoxDice / ElFloatSpinEditDice, ElCheckBoxMI..., ElCheckBoxMI3...,
    // ElCheckBoxZ..., ElCheckBoxLL..., ElCheckBoxT... by objectName.
    std::array<QCheckBox *, Wdef::RelationshipProcedureCount> RelationChecks{};
    std::array<QDoubleSpinBox *, Wdef::RelationshipProcedureCount> RelationThresholds{};
    QRadioButton *ElRadioButtonAND = nullptr, *ElRadioButtonOR = nullptr;
    QButtonGroup *RequireGroup = nullptr;  // 1 all, 0 any
    QCheckBox *ElCheckBoxThorough = nullptr;
    QComboBox *ElComboBoxRequiredFilter = nullptr;
};

// The page while it exists.
extern TFormLinkgramSettings *FormLinkgramSettings;

}  // namespace QVLinkgram_settingsU
