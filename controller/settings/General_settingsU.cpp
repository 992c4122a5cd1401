/*
 * The General page of the Settings window. The constructor builds two groups and ties each check
 * box and combo box to a getter and setter pair of the shared state through Bindings;
 * DefaultSettings comes last. Each time the page is shown, the version label is refreshed and the
 * host may recheck the advanced functions. The buttons run a version check, open the print
 * settings or file associations dialog, or reset every setting. Both dialogs are made once and
 * reused, and each is run through ExecGuarded with its own static flag. StoreSpecial also turns
 * default numbering on, whatever the controls say.
 */
#include "General_settingsU.h"

#include "AboutU.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "PrintSettingsU.h"
#include "Qvane_error_dlgs.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "file_associationsU.h"
#include "inifileU.h"
#include "mfileass.h"
#include "quorvane_settings_form_displayU.h"
#include "qvane_error_dlgs_2.h"
#include "qvlocalizer.h"
#include "qvresourcestrings.h"
#include "settings_controls.h"
#include "settings_dialog_parts.h"
#include "version_check.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace General_settingsU {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;
using settings_controls::NewButton;
using settings_controls::NewCheck;

TFormGeneralSettings *FormGeneralSettings = nullptr;

// The controller's short file name joined to the folder of the running program.
QString ControllerProgramFile()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(My_types::GetShortToolFilename(My_types_mini::tt_controller));
}

TFormGeneralSettings::TFormGeneralSettings(QWidget *parent) : SettingsPage(parent)
{
    FormGeneralSettings = this;
    setObjectName(QStringLiteral("FormGeneralSettings"));
    auto *outer = new QVBoxLayout(this);

    // Five check boxes in the start-up group and the toolbar group are tied to stored values by
    // the BindCheck calls below.
    auto *startup = new QGroupBox(QStringLiteral("When Quorvane starts up"), this);
    auto *sl = new QVBoxLayout(startup);
    ElCheckBoxRememberScreenPos = NewCheck(startup, "ElCheckBoxRememberScreenPos",
                                           QStringLiteral("Remember screen position"));
    sl->addWidget(ElCheckBoxRememberScreenPos);
    RetainLastFileCB = NewCheck(startup, "RetainLastFileCB", QStringLiteral("Restore last work"),
                                &qvresourcestrings::_QVHintIfCheckedQuorvaneRestoresTheLastList);
    sl->addWidget(RetainLastFileCB);
    ShowHelpCheckBox = NewCheck(startup, "ShowHelpCheckBox", QStringLiteral("Show help file"),
                                &qvresourcestrings::_QVHintIfCheckedQuorvaneStartsWithTheHelp);
    sl->addWidget(ShowHelpCheckBox);
    outer->addWidget(startup);

    auto *other = new QGroupBox(QStringLiteral("Other general settings"), this);
    auto *ol = new QVBoxLayout(other);
    auto *form = new QFormLayout;
    ElComboBoxUpdateFrequency = new QComboBox(other);
    ElComboBoxUpdateFrequency->setObjectName(QStringLiteral("ElComboBoxUpdateFrequency"));
    // The item order is the stored value, through BindIndex: never is 0, weekly 1, monthly 2.
    // Reordering the items changes what an index means.
    ElComboBoxUpdateFrequency->addItems({QStringLiteral("never"), QStringLiteral("weekly"), QStringLiteral("monthly")});
    form->addRow(QStringLiteral("Check for updates"), ElComboBoxUpdateFrequency);
    ElPopupButtonCheckVersion = NewButton(other, "ElPopupButtonCheckVersion", QStringLiteral("Check now"));
    form->addRow(QString(), ElPopupButtonCheckVersion);
    // The text stays as it is until a version check sets it.
    ElLabelLatestAvailable = new QLabel(QStringLiteral("Latest available:"), other);
    ElLabelLatestAvailable->setObjectName(QStringLiteral("ElLabelLatestAvailable"));
    ElLabelYourVersion = new QLabel(QStringLiteral("Your version"), other);
    ElLabelYourVersion->setObjectName(QStringLiteral("ElLabelYourVersion"));
    form->addRow(ElLabelLatestAvailable);
    form->addRow(ElLabelYourVersion);
    ElComboBoxFolderViews = new QComboBox(other);
    ElComboBoxFolderViews->setObjectName(QStringLiteral("ElComboBoxFolderViews"));
    auto *folderViewLabel = new QLabel(QStringLiteral("folder view"), other);
    form->addRow(folderViewLabel, ElComboBoxFolderViews);
    components_and_ControlsU::MarkAdvanced(ElComboBoxFolderViews);
    components_and_ControlsU::MarkAdvanced(folderViewLabel);
    ol->addLayout(form);
    CheckBoxShowToolbar = NewCheck(other, "CheckBoxShowToolbar", QStringLiteral("Show toolbar"),
                                   &qvresourcestrings::_QVHintIfCheckedEachToolShowsAToolbar);
    ol->addWidget(CheckBoxShowToolbar);
    CheckBoxShowStatusbar =
        NewCheck(other, "CheckBoxShowStatusbar", QStringLiteral("Show status bar"),
                 &qvresourcestrings::_QVHintIfCheckedEachToolHasAStatus);
    ol->addWidget(CheckBoxShowStatusbar);
    ButtonAssociateExtensions = NewButton(
        other, "ButtonAssociateExtensions", QStringLiteral("Associate/clear file extensions"),
        &qvresourcestrings::_QVHintAssociateQuorvaneFilesCncKwsLstEtc);
    components_and_ControlsU::MarkAdvanced(ButtonAssociateExtensions);
    ElPopupButtonResetAllDefaults =
        NewButton(other, "ElPopupButtonResetAllDefaults", QStringLiteral("Reset all defaults"));
    ElPopupButtonPrintSettings = NewButton(other, "ElPopupButtonPrintSettings", QStringLiteral("Print settings"));
    ol->addWidget(ButtonAssociateExtensions);
    ol->addWidget(ElPopupButtonResetAllDefaults);
    ol->addWidget(ElPopupButtonPrintSettings);
    outer->addWidget(other);
    outer->addStretch(1);

    components_and_ControlsU::ApplyInputSettings(this);
    // Again the index is the stored value: Windows default is 0 and so on, so Details is 4 and
    // Tiles is 6.
    ElComboBoxFolderViews->addItems(
        {Text(RS::_QVWindowsDefault), Text(RS::_QVLargeIcons), Text(RS::_QVSmallIcons),
         Text(RS::_QVList), Text(RS::_QVDetails), Text(RS::_QVThumbnails), Text(RS::_QVTiles)});

    // Each binding has a getter, read when the page loads, and a setter, run when it stores. Each
    // also carries the field name used in its messages.
    auto &b = Bindings();
    b.BindCheck(ElCheckBoxRememberScreenPos, QStringLiteral("Remember screen position"),
                [] { return VEDRIX5::GetRememberQVPosition(); },
                [](bool v) { VEDRIX5::SetRememberQVPosition(v); });
    b.BindCheck(ShowHelpCheckBox, QStringLiteral("Show help file"),
                [] { return inifileU::show_help_automatically; },
                [](bool v) { inifileU::show_help_automatically = v; });
    b.BindCheck(CheckBoxShowToolbar, QStringLiteral("Show toolbar"),
                [] { return VEDRIX5::GetMenuTagBoolean(81); },
                [](bool v) { VEDRIX5::SetMenuTagBoolean(81, v); });
    b.BindCheck(CheckBoxShowStatusbar, QStringLiteral("Show status bar"),
                [] { return VEDRIX5::GetMenuTagBoolean(80); },
                [](bool v) { VEDRIX5::SetMenuTagBoolean(80, v); });
    b.BindCheck(RetainLastFileCB, QStringLiteral("Restore last work"),
                [] { return VEDRIX5::GetRetrieveLastFile(); },
                [](bool v) { VEDRIX5::SetRetrieveLastFile(v); });
    b.BindIndex(ElComboBoxUpdateFrequency, QStringLiteral("Check for updates"),
                [] { return int(VEDRIX5::GetUpdateCheckFrequency()); },
                [](int v) { VEDRIX5::SetUpdateCheckFrequency(v); });
    b.BindIndex(ElComboBoxFolderViews, QStringLiteral("folder view"),
                [] { return int(VEDRIX5::GetOpenAndSaveDialogOption()); },
                [](int v) { VEDRIX5::SetOpenAndSaveDialogOption(v); });

    // activated fires only on the user's choice, not when a binding sets the index. Loading the
    // page therefore applies nothing.
    connect(ElComboBoxFolderViews, &QComboBox::activated, this,
            &TFormGeneralSettings::ElComboBoxFolderViewsSelectionChange);
    connect(ElPopupButtonCheckVersion, &QPushButton::clicked, this,
            &TFormGeneralSettings::ElPopupButtonCheckVersionClick);
    connect(ElPopupButtonPrintSettings, &QPushButton::clicked, this,
            &TFormGeneralSettings::ElPopupButtonPrintSettingsClick);
    connect(ElPopupButtonResetAllDefaults, &QPushButton::clicked, this,
            &TFormGeneralSettings::ElPopupButtonResetAllDefaultsClick);
    connect(ButtonAssociateExtensions, &QPushButton::clicked, this,
            &TFormGeneralSettings::ButtonAssociateExtensionsClick);
    // Runs after every binding exists, so each bound control takes its value.
    DefaultSettings();
}

// Cleared only while the pointer still names this page.
TFormGeneralSettings::~TFormGeneralSettings()
{
    if (FormGeneralSettings == this)
        FormGeneralSettings = nullptr;
}

void TFormGeneralSettings::StoreSpecial()
{
    // What the page stands for: numbers are counted in word lists.
    VEDRIX5::SetDefaultNumbering(true);
}

// The version label and the advanced-function check are refreshed on every show, not once at
// construction.
void TFormGeneralSettings::showEvent(QShowEvent *event)
{
    SettingsPage::showEvent(event);
    FormShow();
}

void TFormGeneralSettings::FormShow()
{
    // Built from a localised pattern filled in with the running version.
    ElLabelYourVersion->setText(Text(RS::_QVThisVersion).arg(AboutU::RunningVersion()));
    // The host's callbacks may be empty, so each one is tested before it is called.
    if (Host().checkAdvancedFunctions)
        Host().checkAdvancedFunctions();
}

// Takes effect at once rather than on OK: the option is stored, then the host reapplies the input
// settings. An index of -1 means nothing is selected and is ignored.
void TFormGeneralSettings::ElComboBoxFolderViewsSelectionChange()
{
    const int i = ElComboBoxFolderViews->currentIndex();
    if (i < 0)
        return;
    VEDRIX5::SetOpenAndSaveDialogOption(i);
    if (Host().applyInputSettings)
        Host().applyInputSettings();
}

void TFormGeneralSettings::ElPopupButtonCheckVersionClick()
{
    // With no address for the versions page there is nothing to ask. A message built from the
    // settings file name is shown and the check stops.
    if (version_check::VersionsPageAddress().isEmpty()) {
        Mykpsmall::MyPMsgDlg(version_check::NoVersionsPageMessage(Shellvar::settings_ini_name),
                             Qvane_error_dlgs::Caption(), Mykpsmall::MB_ICONINFORMATION);
        return;
    }
    QString latest;
    // latest receives the version found, if any. The callback handed over runs the update command.
    version_check::CheckForNewerVersion(latest, [] { quorvane_settings_form_displayU::RunUpdateCommand(); });
    // Without a version it says why: the page did not arrive, or named none.
    ElLabelLatestAvailable->setText(version_check::LatestVersionText(latest));
}

void TFormGeneralSettings::ElPopupButtonPrintSettingsClick()
{
    // Made once with the Settings window as parent, then kept in PrintSettingsU::FormPrintSettings
    // and reused.
    if (!PrintSettingsU::FormPrintSettings)
        PrintSettingsU::FormPrintSettings = new PrintSettingsU::TFormPrintSettings(window());
    // Static, so every call of this handler passes the same flag to ExecGuarded.
    static Mykpsmall::TReentryFlag busy;
    settings_dialog_parts::ExecGuarded(PrintSettingsU::FormPrintSettings, busy);
}

void TFormGeneralSettings::ElPopupButtonResetAllDefaultsClick()
{
    // Nothing is reset unless the user confirms.
    if (!Qvane_error_dlgs::AreYouSureYouWantTo(Text(RS::_QVRestoreFactoryDefaults)))
        return;
    VEDRIX5::SetAllDefaults();
    // When the host gives a reset callback, it is used. Otherwise only this page falls back to its
    // defaults.
    if (Host().resetToDefaults)
        Host().resetToDefaults();
    else
        DefaultSettings();
}

void TFormGeneralSettings::ButtonAssociateExtensionsClick()
{
    using file_associationsU::FormFileAssociations;
    if (!FormFileAssociations)
        FormFileAssociations = new file_associationsU::TFormFileAssociations(window());
    static Mykpsmall::TReentryFlag busy;
    // Cancelling or any other result leaves the associations alone. The mode and extensions are
    // read only after the dialog is accepted.
    if (settings_dialog_parts::ExecGuarded(FormFileAssociations, busy) != QDialog::Accepted)
        return;
    const bool set = FormFileAssociations->SetMode();
    const QString extensions = FormFileAssociations->CheckedExtensions();
    // A false result shows the registry failure message. Otherwise the confirmation matches the
    // mode: registered when set, unregistered when cleared.
    if (!mfileass::AssociateExtensions(ControllerProgramFile(), extensions, set))
        qvane_error_dlgs_2::FailedToAlterRegistry();
    else if (set)
        qvane_error_dlgs_2::ConfirmRegisterFileTypes(extensions);
    else
        qvane_error_dlgs_2::ConfirmUnregisterFileTypes(extensions);
}

}  // namespace General_settingsU
