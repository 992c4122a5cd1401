/*
 * A dialog for the media-marker settings. It covers where the media file's name comes from (the
 * mark-up, the text file's name or a lookup table), the media folder, the markers, six extensions
 * and a grow/shrink amount. Each time it is shown, the controls are reloaded from VEDRIX5 into a
 * cached record. OK checks every text against its fixed capacity before writing anything. It then
 * stores the record, keeps it as the new cache and posts a settings-changed message when a main
 * window exists.
 */
#include "SelectMediaTagsU.h"

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "control_texts.h"
#include "fixed_text.h"
#include "qvane_minimal.h"
#include "qvresourcestrings.h"
#include "settings_bindings.h"
#include "settings_dialog_parts.h"
#include "settings_name_edits.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace SelectMediaTagsU {

TFormSelectMediaTags *FormSelectMediaTags = nullptr;

namespace {

// A text field of the record: its control, its name and its capacity
// (units, the zero at the end included).
struct TextField {
    QLineEdit *edit;
    const char *name;
    // Points into the local record built in ButtonOKClick, so it is valid only while that record
    // lives.
    char16_t *field;
    int capacity;
};

}  // namespace

TFormSelectMediaTags::TFormSelectMediaTags(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSelectMediaTags"));
    setWindowTitle(QStringLiteral("Media tags"));
    auto *layout = new QVBoxLayout(this);
    auto *where = new QGroupBox(QStringLiteral("media file name"), this);
    auto *whereLayout = new QVBoxLayout(where);
    ElRadioButtonFilenameIsInTag = settings_dialog_parts::Named(new QRadioButton(QStringLiteral("is in the text mark-up"), where),
                                         QStringLiteral("ElRadioButtonFilenameIsInTag"));
    ElRadioButtonSameFilenameAsTheText =
        settings_dialog_parts::Named(new QRadioButton(QStringLiteral("is the same as the text file's name"), where),
              QStringLiteral("ElRadioButtonSameFilenameAsTheText"));
    ElRadioButtonLookupTable = settings_dialog_parts::Named(new QRadioButton(QStringLiteral("is in a lookup table"), where),
                                     QStringLiteral("ElRadioButtonLookupTable"));
    ElFileNameEditLookuptable = settings_dialog_parts::Named(new settings_name_edits::TElFileNameEdit(where),
                                      QStringLiteral("ElFileNameEditLookuptable"));
    ElFileNameEditLookuptable->InitialDir = VEDRIX5::GetUserReadWriteDir();
    for (QWidget *w : {static_cast<QWidget *>(ElRadioButtonFilenameIsInTag),
                       static_cast<QWidget *>(ElRadioButtonSameFilenameAsTheText),
                       static_cast<QWidget *>(ElRadioButtonLookupTable), static_cast<QWidget *>(ElFileNameEditLookuptable)})
        whereLayout->addWidget(w);
    layout->addWidget(where);

    auto *form = new QFormLayout;
    ElFolderNameEditMedia = settings_dialog_parts::Named(new settings_name_edits::TElFolderNameEdit(this), QStringLiteral("ElFolderNameEditMedia"));
    // Only an initial value: FormShow replaces it with the stored media folder each time the
    // dialog is shown.
    ElFolderNameEditMedia->setText(VEDRIX5::GetDefaultTextDir());
    ElEditFname = settings_dialog_parts::Named(new QLineEdit(this), QStringLiteral("ElEditFname"));
    ElSpinEditDefaultDuration = settings_dialog_parts::Named(new QSpinBox(this), QStringLiteral("ElSpinEditDefaultDuration"));
    ElSpinEditDefaultDuration->setRange(0, 10000);
    ElEditDurationMarker = settings_dialog_parts::Named(new QLineEdit(this), QStringLiteral("ElEditDurationMarker"));
    ElEditPositionMarker = settings_dialog_parts::Named(new QLineEdit(this), QStringLiteral("ElEditPositionMarker"));
    control_texts::SetHint(ElEditPositionMarker, qvresourcestrings::_QVHintWhereInTheMediaFile);
    auto *extensions = new QHBoxLayout;
    for (int slot = 1; slot <= 6; ++slot) {
        QLineEdit *edit = settings_dialog_parts::Named(new QLineEdit(this), QStringLiteral("ElEdit%1").arg(slot));
        // The Tag of 1 to 6 marks extension boxes. OK lowercases the text of any edit whose Tag is
        // above 0; the other edits have no Tag, so toInt gives 0.
        edit->setProperty("Tag", slot);
        // Index slot-1 pairs with markers.slots[slot], because slots[0] holds the position marker.
        ElEditExtensions[size_t(slot - 1)] = edit;
        extensions->addWidget(edit);
    }
    ElFloatSpinEditGrow = settings_dialog_parts::Named(new QDoubleSpinBox(this), QStringLiteral("ElFloatSpinEditGrow"));
    ElFloatSpinEditGrow->setRange(0, 20);
    ElFloatSpinEditGrow->setSingleStep(1.0);
    ElFloatSpinEditGrow->setDecimals(1);
    ElFloatSpinEditGrow->setValue(1.0);
    control_texts::SetHint(ElFloatSpinEditGrow,
                           qvresourcestrings::_QVHintGrowsShrinksTheSoundSeconds);
    form->addRow(QStringLiteral("media folder"), ElFolderNameEditMedia);
    form->addRow(QStringLiteral("file name marker"), ElEditFname);
    form->addRow(QStringLiteral("default duration"), ElSpinEditDefaultDuration);
    form->addRow(QStringLiteral("duration marker"), ElEditDurationMarker);
    form->addRow(QStringLiteral("position marker"), ElEditPositionMarker);
    form->addRow(QStringLiteral("media file extensions"), extensions);
    form->addRow(QStringLiteral("grow/shrink by"), ElFloatSpinEditGrow);
    layout->addLayout(form);

    layout->addLayout(settings_dialog_parts::OkHelpRow(this, HelpContextMediaTags, ButtonOK, ButtonHelp));
    connect(ButtonOK, &QPushButton::clicked, this, &TFormSelectMediaTags::ButtonOKClick);
}

void TFormSelectMediaTags::showEvent(QShowEvent *event)
{
    // The controls are filled before the base class shows the dialog, so stale values never
    // appear.
    FormShow();
    QDialog::showEvent(event);
}

void TFormSelectMediaTags::FormShow()
{
    markers = VEDRIX5::GetMediaMarkers();
    QRadioButton *modes[] = {ElRadioButtonFilenameIsInTag, ElRadioButtonSameFilenameAsTheText,
                             ElRadioButtonLookupTable};
    // Auto-exclusivity is off while checking, because an auto-exclusive checked button ignores
    // setChecked(false). This way a value outside 0 to 2 leaves all three unchecked, and a value
    // of 1 checks only the second button.
    for (int i = 0; i < 3; ++i) {
        modes[i]->setAutoExclusive(false);
        modes[i]->setChecked(markers.fMediaTagFileMarkers == i);
        modes[i]->setAutoExclusive(true);
    }
    // Capacities include the terminating zero: 261 units for the lookup table and folder, 31 for
    // the file name marker, 11 for the other markers and the extensions.
    ElFileNameEditLookuptable->setText(fixed_text::Read(markers.lookup_table, 261));
    ElFolderNameEditMedia->setText(fixed_text::Read(markers.media_folder, 261));
    ElEditFname->setText(fixed_text::Read(markers.filename_marker, 31));
    ElSpinEditDefaultDuration->setValue(markers.default_duration);
    ElEditDurationMarker->setText(fixed_text::Read(markers.duration_marker, 11));
    ElEditPositionMarker->setText(fixed_text::Read(markers.slots[0], 11));
    for (int slot = 1; slot <= 6; ++slot)
        ElEditExtensions[size_t(slot - 1)]->setText(fixed_text::Read(markers.slots[slot], 11));
    ElFloatSpinEditGrow->setValue(markers.grow_seconds);
}

void TFormSelectMediaTags::ButtonOKClick()
{
    // Starting from the cached record keeps the fields this dialog does not edit.
    Wdef::media_markers_rec rec = markers;
    std::vector<TextField> fields = {
        {ElFileNameEditLookuptable, "lookup table", rec.lookup_table, 261},
        {ElFolderNameEditMedia, "media folder", rec.media_folder, 261},
        {ElEditFname, "file name marker", rec.filename_marker, 31},
        {ElEditDurationMarker, "duration marker", rec.duration_marker, 11},
        {ElEditPositionMarker, "position marker", rec.slots[0], 11},
    };
    for (int slot = 1; slot <= 6; ++slot)
        fields.push_back({ElEditExtensions[size_t(slot - 1)], "media file extension", rec.slots[slot], 11});
    // Check every field before anything is stored.
    for (const TextField &f : fields) {
        // text().size() counts UTF-16 units, like the char16_t fields. For example, a 12-unit
        // extension against a capacity of 11 is refused: the message names the field and the limit
        // of 10, focus moves to the edit, and nothing is stored.
        if (f.edit->text().size() > f.capacity - 1) {
            Mykpsmall::MyPMsgDlg(
                settings_bindings::TooLongError(QLatin1String(f.name), f.capacity - 1),
                windowTitle(), Mykpsmall::MB_OK | Mykpsmall::MB_ICONEXCLAMATION);
            f.edit->setFocus();
            return;
        }
    }
    for (const TextField &f : fields) {
        // Extensions are stored in lower case, so "MP3" becomes "mp3". Names and markers keep
        // their case.
        const bool extension = f.edit->property("Tag").toInt() > 0;
        fixed_text::Write(f.field, f.capacity, extension ? f.edit->text().toLower() : f.edit->text());
    }
    // With no button checked, the record gets 2, the lookup-table choice.
    rec.fMediaTagFileMarkers = ElRadioButtonFilenameIsInTag->isChecked()         ? 0
                               : ElRadioButtonSameFilenameAsTheText->isChecked() ? 1
                                                                                 : 2;
    rec.default_duration = ElSpinEditDefaultDuration->value();
    // Narrowed from double to float.
    rec.grow_seconds = float(ElFloatSpinEditGrow->value());
    VEDRIX5::SetMediaMarkers(rec);
    // Updating the cache means a second OK without showing the dialog again starts from what was
    // just stored.
    markers = rec;
    // The main window tells the tools.
    if (qvane_minimal::own_main_window)
        qvplatform::PostMessage(qvane_minimal::own_main_window, qvane_minimal::WM_SETTINGS_CHANGED, 0, 0);
    accept();
}

}  // namespace SelectMediaTagsU
