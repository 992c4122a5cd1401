/*
 * The Folders page of the Settings window. LoadSpecial fills each folder edit from the shared
 * state. ValidateSpecial refuses any tool, texts or media folder whose cleaned name is longer than
 * VEDRIX5::FolderNameCapacity. StoreSpecial writes back each folder that UsableFolderEdit accepts,
 * then may hand the user folder to MoveUserFolder. MoveUserFolder can copy the settings files and
 * always points the settings file name at the new folder. The texts file mask skips both methods:
 * its binding loads and stores it, and the saving flag decides whether a new user folder gets the
 * settings files and the pointer file.
 */
#include "Folder_settingsU.h"

#include "File_utils.h"
#include "My_types.h"
#include "Qvane_error_dlgs.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "control_texts.h"
#include "inifileU.h"
#include "media_downloads.h"
#include "qvane_minimal.h"
#include "qvresourcestrings.h"
#include "settings_name_edits.h"
#include "user_folder_utils.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Folder_settingsU {

using settings_name_edits::TElFolderNameEdit;

TFormFolderSettings *FormFolderSettings = nullptr;

namespace {

// Makes one folder edit with an object name and adds it as a labelled row of form. The parent
// widget owns it through Qt parenting.
TElFolderNameEdit *folderEdit(QWidget *parent, QFormLayout *form, const char *name, const QString &label)
{
    auto *e = new TElFolderNameEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    form->addRow(label, e);
    return e;
}

QString withoutTrailingDelimiter(QString path)
{
    // Stops at one character, so the root "/" survives. For example, "/data/" becomes "/data".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

}  // namespace

bool UsableFolderEdit(const QString &text, bool ownersAlone)
{
    // Surrounding blanks are ignored. An empty or relative name such as "data/texts" is refused
    // before anything is made on disk.
    const QString folder = text.trimmed();
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    return inifileU::ForceFolder(folder, ownersAlone);
}

void MoveUserFolder(const QString &folder, bool saving)
{
    // Read before the shared state changes, so the old folder is still known as the source of the
    // copy.
    const QString current = VEDRIX5::GetUserReadWriteDir();
    // One form for comparison and storage: "/home/u/./q/" becomes "/home/u/q".
    const QString target = withoutTrailingDelimiter(QDir::cleanPath(folder));
    // A name the shared state cannot hold moves nothing.
    if (!VEDRIX5::SetUserReadWriteDir(target))
        return;
    // The copy runs only when saving, the folders differ and CopyIniAndOtherFilesToo returns true.
    if (saving && !qvane_minimal::SameFolder(current, target) &&
        Qvane_error_dlgs::CopyIniAndOtherFilesToo(current, target))
        qvane_minimal::CopySettingsFiles(current, target);
    // The pointer file is written whenever saving, even when the folder is unchanged or the copy
    // was declined.
    if (saving)
        Shellvar::WriteSettingsFolderFile(target);
    // The next write of the settings file goes to the new folder.
    Shellvar::settings_ini_name = File_utils::IncludeTrailingPathDelimiter(target) +
                                  My_types::GetShortToolFilename(My_types_mini::tt_controller) +
                                  QStringLiteral(".ini");
}

// Registers itself as FormFolderSettings, builds the three groups and binds the file mask.
// DefaultSettings runs last, once every edit and the binding exist.
TFormFolderSettings::TFormFolderSettings(QWidget *parent) : SettingsPage(parent)
{
    FormFolderSettings = this;
    setObjectName(QStringLiteral("FormFolderSettings"));
    auto *outer = new QVBoxLayout(this);
    auto *folders = new QGroupBox(QStringLiteral("Folders"), this);
    outer->addWidget(folders);
    auto *inner = new QVBoxLayout(folders);

    auto *results = new QGroupBox(QStringLiteral("saved results"), folders);
    auto *rf = new QFormLayout(results);
    ElFolderEditSiftline = folderEdit(results, rf, "ElFolderEditSiftline", QStringLiteral("Siftline: "));
    ElFolderEditProminor = folderEdit(results, rf, "ElFolderEditProminor", QStringLiteral("Prominor: "));
    ElFolderEditTallyset = folderEdit(results, rf, "ElFolderEditTallyset", QStringLiteral("Tallyset: "));
    ElFolderNameEditAligner = folderEdit(results, rf, "ElFolderNameEditAligner", QStringLiteral("Aligner"));
    inner->addWidget(results);

    auto *data = new QGroupBox(QStringLiteral("data"), folders);
    auto *df = new QFormLayout(data);
    ElFolderEditTexts = folderEdit(data, df, "ElFolderEditTexts", QStringLiteral("Texts: "));
    ElComboBoxTextSpec = new QComboBox(data);
    ElComboBoxTextSpec->setObjectName(QStringLiteral("ElComboBoxTextSpec"));
    ElComboBoxTextSpec->setEditable(true);
    df->addRow(QStringLiteral("which files: "), ElComboBoxTextSpec);
    ElFolderNameEditMedia = folderEdit(data, df, "ElFolderNameEditMedia", QStringLiteral("Downloaded media: "));
    ButtonClearDownloads = new QPushButton(QStringLiteral("Clear Downloads"), data);
    ButtonClearDownloads->setObjectName(QStringLiteral("ButtonClearDownloads"));
    df->addRow(QString(), ButtonClearDownloads);
    inner->addWidget(data);

    auto *settings = new QGroupBox(QStringLiteral("settings"), folders);
    auto *sl = new QVBoxLayout(settings);
    // Not in a form row, so it has no label. The hint text is what describes it.
    ElFolderNameEditUserDir = new TElFolderNameEdit(settings);
    ElFolderNameEditUserDir->setObjectName(QStringLiteral("ElFolderNameEditUserDir"));
    control_texts::SetHint(ElFolderNameEditUserDir,
                           qvresourcestrings::_QVHintWhereYouCanWriteAsWellAs);
    sl->addWidget(ElFolderNameEditUserDir);
    inner->addWidget(settings);
    outer->addStretch(1);

    // The button's enabled state is set each time the page is shown, in FormActivate.
    connect(ButtonClearDownloads, &QPushButton::clicked, this, &TFormFolderSettings::ButtonClearDownloadsClick);

    // The file mask of the texts ("which files") is a shared text of 255 units.
    Bindings().BindText(ElComboBoxTextSpec->lineEdit(), QStringLiteral("which files"), 255,
                        [] { return VEDRIX5::GetDefaultTextSpecs(); },
                        [](const QString &v) { VEDRIX5::SetDefaultTextSpecs(v); });
    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
}

// Cleared only while the pointer still names this page, so a newer page stays registered.
TFormFolderSettings::~TFormFolderSettings()
{
    if (FormFolderSettings == this)
        FormFolderSettings = nullptr;
}

// Read fresh from the shared state on each load and shown with the platform's separators. The file
// mask is loaded by its binding instead.
void TFormFolderSettings::LoadSpecial()
{
    const auto show = [](TElFolderNameEdit *e, const QString &folder) {
        e->setText(QDir::toNativeSeparators(folder));
    };
    show(ElFolderNameEditUserDir, VEDRIX5::GetUserReadWriteDir());
    show(ElFolderEditProminor, VEDRIX5::GetDefaultDir(My_types_mini::tt_prominor));
    show(ElFolderEditTallyset, VEDRIX5::GetDefaultDir(My_types_mini::tt_tallyset));
    show(ElFolderNameEditAligner, VEDRIX5::GetDefaultDir(My_types_mini::tt_viewer_aligner));
    show(ElFolderEditSiftline, VEDRIX5::GetDefaultDir(My_types_mini::tt_siftline));
    show(ElFolderEditTexts, VEDRIX5::GetDefaultTextDir());
    show(ElFolderNameEditMedia, VEDRIX5::GetDownloadMediaFolder());
}

// The user folder is not in the table. Its name is checked when MoveUserFolder tries to set it.
bool TFormFolderSettings::ValidateSpecial(QString &error)
{
    const struct {
        TElFolderNameEdit *edit;
        const char *field;
    } folders[] = {
        {ElFolderEditSiftline, "Siftline"},  {ElFolderEditProminor, "Prominor"},
        {ElFolderEditTallyset, "Tallyset"},  {ElFolderNameEditAligner, "Aligner"},
        {ElFolderEditTexts, "Texts"},        {ElFolderNameEditMedia, "Downloaded media"},
    };
    for (const auto &f : folders) {
        // Measured after trimming and cleaning, the same form StoreSpecial stores. Checking stops
        // at the first field that is too long, in table order, and that field gets the focus.
        if (QDir::cleanPath(f.edit->text().trimmed()).size() > VEDRIX5::FolderNameCapacity) {
            error = settings_bindings::TooLongError(QLatin1String(f.field), VEDRIX5::FolderNameCapacity);
            f.edit->setFocus();
            return false;
        }
    }
    return true;
}

// Each folder is stored on its own. One that UsableFolderEdit refuses keeps its stored value, with
// no message from this method.
void TFormFolderSettings::StoreSpecial()
{
    // The folders judged as the user folder is (the user folder, the texts
    // and downloads folders) are made their owner's alone; the tools'
    // results may go anywhere, a team's folder too.
    const auto usable = [](TElFolderNameEdit *e, bool ownersAlone = false) {
        // ownersAlone is false by default, which is how the tools' result folders are made.
        return UsableFolderEdit(e->text(), ownersAlone);
    };
    // The same trimmed and cleaned name that ValidateSpecial measured.
    const auto folder = [](TElFolderNameEdit *e) { return QDir::cleanPath(e->text().trimmed()); };
    // These first: one named as a tool's folder too is its owner's alone.
    if (usable(ElFolderNameEditMedia, true))
        VEDRIX5::SetDownloadMediaFolder(folder(ElFolderNameEditMedia));
    if (usable(ElFolderEditTexts, true))
        VEDRIX5::SetDefaultTextDir(folder(ElFolderEditTexts));
    if (usable(ElFolderEditSiftline))
        VEDRIX5::SetDefaultDir(My_types_mini::tt_siftline, folder(ElFolderEditSiftline));
    if (usable(ElFolderNameEditAligner))
        VEDRIX5::SetDefaultDir(My_types_mini::tt_viewer_aligner, folder(ElFolderNameEditAligner));
    if (usable(ElFolderEditProminor))
        VEDRIX5::SetDefaultDir(My_types_mini::tt_prominor, folder(ElFolderEditProminor));
    if (usable(ElFolderEditTallyset))
        VEDRIX5::SetDefaultDir(My_types_mini::tt_tallyset, folder(ElFolderEditTallyset));
    // (The file mask of the texts is stored by its binding.)
    // A user folder another user owns or can write to could hold links
    // they planted among the user's files, and one whose name the shared
    // state cannot hold would not be used: named, and the folder in use
    // stays.
    QString why;
    if (usable(ElFolderNameEditUserDir, true)) {
        const QString chosen = folder(ElFolderNameEditUserDir);
        // why is filled only by IsUsableUserFolder and is shown only when the folder is refused.
        if (user_folder_utils::IsUsableUserFolder(chosen, &why))
            MoveUserFolder(chosen, saving);
        else
            Qvane_error_dlgs::CannotUseFile(chosen, why,
                                            qvlocalizer::Text(qvresourcestrings::_QVSettingsStayIn)
                                                    .arg(VEDRIX5::GetUserReadWriteDir()) +
                                                qvane_minimal::WaysOutOfRefusedFolder(chosen));
    }
}

// Runs FormActivate on every show, so the button follows the downloads list as it is at that
// moment.
void TFormFolderSettings::showEvent(QShowEvent *event)
{
    SettingsPage::showEvent(event);
    FormActivate();
}

void TFormFolderSettings::FormActivate()
{
    // Enabled only while the downloads list has entries.
    ButtonClearDownloads->setEnabled(!media_downloads::DownLoadsList().isEmpty());
}

void TFormFolderSettings::ButtonClearDownloadsClick()
{
    // The file is looked for under the current user folder, whatever the media folder is.
    auto &list = media_downloads::DownLoadsList();
    const QString file = QDir(VEDRIX5::GetUserReadWriteDir()).filePath(QStringLiteral("downloaded_media_files.txt"));
    // Nothing happens unless the list has entries, the file exists and the user agrees to delete
    // it.
    if (list.isEmpty() || !QFileInfo::exists(file) || !Qvane_error_dlgs::OKtoDelete(file))
        return;
    // Only the file is removed. The list in memory keeps its entries and has its Modified flag
    // cleared.
    list.Modified = false;
    QFile::remove(file);
}

}  // namespace Folder_settingsU
