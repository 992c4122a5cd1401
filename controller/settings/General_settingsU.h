#pragma once
// The General page: start-up behaviour, tool bars, the update-check
// schedule, the view of file dialogs, and the buttons for print settings,
// file associations, a version check and a reset of all settings.

#include "settings_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace General_settingsU {

class TFormGeneralSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormGeneralSettings(QWidget *parent = nullptr);
    ~TFormGeneralSettings() override;

    QCheckBox *ElCheckBoxRememberScreenPos = nullptr, *RetainLastFileCB = nullptr,
              *ShowHelpCheckBox = nullptr, *CheckBoxShowToolbar = nullptr,
              *CheckBoxShowStatusbar = nullptr;
    QComboBox *ElComboBoxUpdateFrequency = nullptr, *ElComboBoxFolderViews = nullptr;
    QPushButton *ElPopupButtonCheckVersion = nullptr, *ButtonAssociateExtensions = nullptr,
                *ElPopupButtonResetAllDefaults = nullptr, *ElPopupButtonPrintSettings = nullptr;
    QLabel *ElLabelLatestAvailable = nullptr, *ElLabelYourVersion = nullptr;

    void FormShow();
    void ElComboBoxFolderViewsSelectionChange();
    void ElPopupButtonCheckVersionClick();
    void ElPopupButtonPrintSettingsClick();
    void ElPopupButtonResetAllDefaultsClick();
    void ButtonAssociateExtensionsClick();

protected:
    void StoreSpecial() override;
    void showEvent(QShowEvent *event) override;
};

// The program file the desktop is to start for an associated file.
QString ControllerProgramFile();

extern TFormGeneralSettings *FormGeneralSettings;

}  // namespace General_settingsU
