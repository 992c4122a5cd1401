#pragma once
// "Media tags": how the tools find the media file that goes with a text (a
// name in the mark-up, the text's own name, or a lookup table), where the
// media files are, the markers of file name, duration and position, the
// media file extensions and the grow time.

#include "Wdef.h"

#include <QDialog>

#include <array>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace settings_name_edits {
class TElFileNameEdit;
class TElFolderNameEdit;
}

namespace SelectMediaTagsU {

constexpr int HelpContextMediaTags = 5120;

class TFormSelectMediaTags : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectMediaTags(QWidget *parent = nullptr);

    QRadioButton *ElRadioButtonFilenameIsInTag = nullptr, *ElRadioButtonSameFilenameAsTheText = nullptr,
                 *ElRadioButtonLookupTable = nullptr;
    settings_name_edits::TElFileNameEdit *ElFileNameEditLookuptable = nullptr;
    settings_name_edits::TElFolderNameEdit *ElFolderNameEditMedia = nullptr;
    QLineEdit *ElEditFname = nullptr, *ElEditDurationMarker = nullptr, *ElEditPositionMarker = nullptr;
    std::array<QLineEdit *, 6> ElEditExtensions{};  // ElEdit1..ElEdit6, Tag = slot
    QSpinBox *ElSpinEditDefaultDuration = nullptr;
    QDoubleSpinBox *ElFloatSpinEditGrow = nullptr;
    QPushButton *ButtonOK = nullptr, *ButtonHelp = nullptr;

    // The record as the dialog last read it.
    Wdef::media_markers_rec markers{};

    void FormShow();
    // Refuses a text longer than its field (naming the field, the dialog
    // stays open); otherwise stores the record and tells the tools.
    void ButtonOKClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TFormSelectMediaTags *FormSelectMediaTags;

}  // namespace SelectMediaTagsU
