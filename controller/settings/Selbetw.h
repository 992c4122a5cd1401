#pragma once
// "Select Only text files containing...": strings a text must contain, in
// three sets that add up, and a fourth set of strings that exclude a text.

#include "selection_dialog_form.h"

namespace Selbetw {

constexpr int HelpContextSelectBetween = 4610;
constexpr int SelectBetweenTextLength = 49;

class TSelectBetweenDlg : public selection_dialog_form::TSelectionDialogForm {
    Q_OBJECT
public:
    explicit TSelectBetweenDlg(QWidget *parent = nullptr);

    // The string boxes by Tag: 1-3 set 1, 4-6 set 2, 7-12 set 3, 13-15 the
    // strings to exclude.
    QComboBox *Box(int tag) const { return fBoxes.at(size_t(tag - 1)); }

    // Hands every slot to the shared state; selection is on when any box
    // holds a string.
    void ButtonOKClick();
};

extern TSelectBetweenDlg *SelectBetweenDlg;

}  // namespace Selbetw
