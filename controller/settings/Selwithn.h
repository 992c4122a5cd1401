#pragma once
// "Select Only sections of text files": the sections of every text that the
// tools cut out and keep, each from a start mark-up to an end mark-up, and a
// number of characters cut at the start of every line.

#include "selection_dialog_form.h"

class QSpinBox;

namespace Selwithn {

constexpr int HelpContextSelectWithin = 4620;

class TSelectWithinDlg : public selection_dialog_form::TSelectionDialogForm {
    Q_OBJECT
public:
    explicit TSelectWithinDlg(QWidget *parent = nullptr);

    QSpinBox *ElSpinEditCutStartOfLine = nullptr;
    // The section boxes by Tag: 1-6 cut out, 7-12 keep; odd "from", even "to".
    QComboBox *Box(int tag) const { return fBoxes.at(size_t(tag - 1)); }

    void FormShow();
    // Checks the pairs first and writes nothing unless every pair is
    // filled on both sides or on neither; then asks about the line cut and
    // hands every slot to the shared state.
    void ButtonOKClick();

protected:
    void showEvent(QShowEvent *event) override;
};

// Made by the Tag page on first use; lives until the program ends.
extern TSelectWithinDlg *SelectWithinDlg;

}  // namespace Selwithn
