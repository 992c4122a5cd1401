#pragma once
// The Folders page: the default folders of the main tools and the aligner,
// the texts folder and its file mask, the downloaded-media folder,
// and the user folder in which all settings files live.

#include "settings_page.h"

class QComboBox;
class QPushButton;

namespace settings_name_edits {
class TElFolderNameEdit;
}

namespace Folder_settingsU {

class TFormFolderSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormFolderSettings(QWidget *parent = nullptr);
    ~TFormFolderSettings() override;

    settings_name_edits::TElFolderNameEdit *ElFolderEditSiftline = nullptr, *ElFolderEditProminor = nullptr,
                                           *ElFolderEditTallyset = nullptr, *ElFolderNameEditAligner = nullptr,
                                           *ElFolderEditTexts = nullptr, *ElFolderNameEditMedia = nullptr,
                                           *ElFolderNameEditUserDir = nullptr;
    QComboBox *ElComboBoxTextSpec = nullptr;
    QPushButton *ButtonClearDownloads = nullptr;

    // Whether "Save" of the Settings window is ticked: only then does a new
    // user folder get the settings files and the pointer file.
    bool saving = false;

    void FormActivate();
    void ButtonClearDownloadsClick();

protected:
    void LoadSpecial() override;
    // A folder whose name the shared state cannot hold is refused by its
    // field; the user folder is named with its own reason when stored.
    bool ValidateSpecial(QString &error) override;
    void StoreSpecial() override;
    void showEvent(QShowEvent *event) override;
};

// A folder edit fit for use: an absolute path, made when missing
// (inifileU::ForceFolder: with ownersAlone, its owner's alone).
bool UsableFolderEdit(const QString &text, bool ownersAlone = false);
// Makes folder the user folder: when saving and it differs from the current
// one, asks whether the settings files go along (and copies them), then
// records it in the pointer file; the settings file name follows it. A
// name the shared state cannot hold (VEDRIX5::FolderNameCapacity) moves
// nothing.
void MoveUserFolder(const QString &folder, bool saving);

extern TFormFolderSettings *FormFolderSettings;

}  // namespace Folder_settingsU
