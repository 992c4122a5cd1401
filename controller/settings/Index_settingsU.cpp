/*
 * The Index page of the Settings window: the tallyset index file name, the lowest frequency shown,
 * thorough concordancing, the cluster length range and the stop-at choice. Every control is tied
 * to shared state through Bindings. The index record fields go through bindIndexField, which reads
 * the whole record and changes one field when storing. The file name goes through
 * storeIndexFilename, which makes its folder first. The Relationships button opens the mutual
 * information choices dialog for the tallyset tool.
 */
#include "Index_settingsU.h"

#include "File_utils.h"
#include "My_types_mini.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "dialog_stuff.h"
#include "index_settings.h"
#include "mutual_info_choicesF.h"
#include "qvresourcestrings.h"
#include "settings_controls.h"
#include "settings_dialog_parts.h"
#include "settings_name_edits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Index_settingsU {

using namespace settings_controls;

TFormIndexSettings *FormIndexSettings = nullptr;

namespace {

// One 32-bit field of the index record, read fresh and written back alone.
void bindIndexField(settings_bindings::SettingsBindings &b, QSpinBox *spin, const QString &field, qint64 min,
                    qint64 max, qint32 Wdef::wordlist_index_rec32::*value)
{
    // The getter copies the record and picks one member through the member pointer, for example
    // &show_min_frequency. The setter captures the pointer and the value by copy because it runs
    // later, at store time, after this function has returned.
    b.BindInt(spin, field, min, max, [value] { return VEDRIX5::GetWordlistIndexSettings().*value; },
              [value](qint64 v) {
                  index_settings::ChangeWordlistIndexSettings(
                      [value, v](Wdef::wordlist_index_rec32 &rec) { rec.*value = qint32(v); });
              });
}

// A name of an index file: its folder is made when missing; an empty name
// or a folder that cannot be made leaves the stored name.
void storeIndexFilename(const QString &name)
{
    if (name.isEmpty())
        return;
    // The folder the file is to go in: "/data/idx/a.types" gives "/data/idx". QFileInfo resolves a
    // relative name against the current directory.
    const QString folder = QFileInfo(name).absolutePath();
    if (!File_utils::ForceDirectories(folder)) {
        Qvane_error_dlgs::FailedToCreateFileOrFolder(folder);
        return;
    }
    VEDRIX5::SetTallysetIndexFilename(name);
}

}  // namespace

TFormIndexSettings::TFormIndexSettings(QWidget *parent) : SettingsPage(parent)
{
    FormIndexSettings = this;
    setObjectName(QStringLiteral("FormIndexSettings"));
    // A dynamic property holding the help context of this page.
    setProperty("HelpContext", HelpContextIndex);
    auto *layout = new QVBoxLayout(this);

    auto *file = new QGroupBox(QStringLiteral("Index File"), this);
    auto *fl = new QFormLayout(file);
    ElFilenameEditIndexFilename = Named(new settings_name_edits::TElFileNameEdit(file), "ElFilenameEditIndexFilename");
    // A file dialog filter: two index extensions, then any file.
    ElFilenameEditIndexFilename->Filter = QStringLiteral("Tallyset index files (*.types *.tokens);;All files (*)");
    SpinEditIndexMinShowFreq = NewSpin(file, "SpinEditIndexMinShowFreq");
    CheckBoxConcThorough =
        NewCheck(file, "CheckBoxConcThorough", QStringLiteral("thorough concordancing"),
                 &qvresourcestrings::_QVHintIfUncheckedConcordancesWithoutFullFileStatistics);
    fl->addRow(ElFilenameEditIndexFilename);
    fl->addRow(QStringLiteral("show if frequency at least"), SpinEditIndexMinShowFreq);
    fl->addRow(CheckBoxConcThorough);
    layout->addWidget(file);

    auto *clusters = new QGroupBox(QStringLiteral("Clusters"), this);
    auto *cl = new QHBoxLayout(clusters);
    ElSpinEditClustermin = NewSpin(clusters, "ElSpinEditClustermin");
    ElSpinEditClusterMax = NewSpin(clusters, "ElSpinEditClusterMax");
    ElComboBoxIndexStopAt = Named(new QComboBox(clusters), "ElComboBoxIndexStopAt");
    dialog_stuff::FillStopAtCombo(ElComboBoxIndexStopAt);
    cl->addWidget(new QLabel(QStringLiteral("words"), clusters));
    cl->addWidget(ElSpinEditClustermin);
    cl->addWidget(new QLabel(QStringLiteral("-"), clusters));
    cl->addWidget(ElSpinEditClusterMax);
    cl->addWidget(new QLabel(QStringLiteral("stop at"), clusters));
    cl->addWidget(ElComboBoxIndexStopAt);
    layout->addWidget(clusters);
    ElPopupButtonRelationsSettings =
        Named(new QPushButton(QStringLiteral("Relationships"), this), "ElPopupButtonRelationsSettings");
    layout->addWidget(ElPopupButtonRelationsSettings);
    layout->addStretch();
    connect(ElPopupButtonRelationsSettings, &QPushButton::clicked, this,
            &TFormIndexSettings::ElPopupButtonRelationsSettingsClick);

    auto &b = Bindings();
    // Plain functions as getter and setter. storeIndexFilename decides whether a name is kept.
    b.BindText(ElFilenameEditIndexFilename, QStringLiteral("index filename"), 1024,
               VEDRIX5::GetTallysetIndexFilename, storeIndexFilename);
    bindIndexField(b, SpinEditIndexMinShowFreq, QStringLiteral("show if frequency at least"), 1, 64000,
                   &Wdef::wordlist_index_rec32::show_min_frequency);
    // Inverted: checked means quick_statistics is 0, and unchecking writes 1. Both directions work
    // through the pointer GetConcSaveRec returns.
    b.BindCheck(CheckBoxConcThorough, QStringLiteral("thorough concordancing"),
                [] { return VEDRIX5::GetConcSaveRec()->quick_statistics == 0; },
                [](bool v) { VEDRIX5::GetConcSaveRec()->quick_statistics = v ? 0 : 1; });
    // Both ends take 2 to MaxIndexClusterSize, each bound on its own.
    bindIndexField(b, ElSpinEditClustermin, QStringLiteral("cluster words from"), 2, MaxIndexClusterSize,
                   &Wdef::wordlist_index_rec32::cluster_size_from);
    bindIndexField(b, ElSpinEditClusterMax, QStringLiteral("cluster words to"), 2, MaxIndexClusterSize,
                   &Wdef::wordlist_index_rec32::cluster_size_to);
    // Read from stop_at_copy in the record, but written through SetStopAtChoice rather than
    // ChangeWordlistIndexSettings.
    b.BindIndex(ElComboBoxIndexStopAt, QStringLiteral("stop at"),
                [] { return int(VEDRIX5::GetWordlistIndexSettings().stop_at_copy); },
                [](int v) { index_settings::SetStopAtChoice(quint8(v)); });

    // DefaultSettings runs after the starting folders and input settings, and the form styles come
    // last.
    dialog_stuff::SetFileEditInitialDirs(this);
    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
    components_and_ControlsU::ApplyFormStyles(this);
}

TFormIndexSettings::~TFormIndexSettings()
{
    if (FormIndexSettings == this)
        FormIndexSettings = nullptr;
}

void TFormIndexSettings::ElPopupButtonRelationsSettingsClick()
{
    using mutual_info_choicesF::FormMIChoices;
    // Made once, with the host handed over, and kept in FormMIChoices for later clicks.
    if (!FormMIChoices)
        FormMIChoices = new mutual_info_choicesF::TFormMIChoices(window(), Host());
    // Set on every click, since the same dialog object is reused, and only then run through
    // ExecGuarded with this handler's static flag.
    FormMIChoices->SetTool_Which_Called(My_types_mini::tt_tallyset);
    static Mykpsmall::TReentryFlag busy;
    settings_dialog_parts::ExecGuarded(FormMIChoices, busy);
}

}  // namespace Index_settingsU
