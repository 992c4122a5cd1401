#pragma once
// What the two text-selection dialogs share: an OK and a Help button, and
// the state of every control kept in a form-state ini of the user folder,
// restored when the dialog is made and saved each time it closes with OK
// (the owner keeps the dialog until the program ends) and when it goes.

#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace selection_dialog_form {

// Characters a condition box shows without scrolling (at most its length).
constexpr int ShownConditionLength = 36;

class TSelectionDialogForm : public QDialog {
    Q_OBJECT
public:
    // iniName: the form-state file's name inside the user folder.
    TSelectionDialogForm(const QString &iniName, int helpContext, QWidget *parent);
    ~TSelectionDialogForm() override;  // saves the controls' state

    // Closing with OK saves the controls' state at once.
    void done(int result) override;

    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonHelp = nullptr;
    QString inifilename;

protected:
    // The layout the subclass puts its groups in, above the buttons.
    QVBoxLayout *body() const { return fBody; }
    // A named editable combo box of at most maxLength characters; its "Tag"
    // property is tag.
    QComboBox *AddConditionBox(QGridLayout *grid, int row, int column, const QString &name, int tag,
                               int maxLength);
    // Restores the controls from the form-state file (call once they exist,
    // and the title is set: the dialog is made wide enough for it).
    void RestoreFormState();
    // The condition boxes in Tag order (index Tag - 1).
    std::vector<QComboBox *> fBoxes;

private:
    QVBoxLayout *fBody = nullptr;
};

}  // namespace selection_dialog_form
