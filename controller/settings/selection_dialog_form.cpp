/*
 * A base dialog for the selection dialogs. Subclasses fill body(), which sits above an OK and Help
 * row. The state of the controls lives in an ini file in the user's read-write folder. It is
 * written when the dialog closes with OK and again when the dialog is destroyed, and
 * RestoreFormState reads it back. AddConditionBox makes the editable condition boxes and files
 * each one in fBoxes by its Tag.
 */
#include "selection_dialog_form.h"

#include "ReadAndSaveIni.h"
#include "VEDRIX5.h"
#include "settings_dialog_parts.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace selection_dialog_form {

TSelectionDialogForm::TSelectionDialogForm(const QString &iniName, int helpContext, QWidget *parent)
    : QDialog(parent)
{
    auto *outer = new QVBoxLayout(this);
    fBody = new QVBoxLayout;
    outer->addLayout(fBody);
    outer->addLayout(settings_dialog_parts::OkHelpRow(this, helpContext, ButtonOK, ButtonHelp));

    QString folder = VEDRIX5::GetUserReadWriteDir();
    // A slash is added only to a non-empty folder, so an empty folder leaves the bare file name.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    inifilename = folder + iniName;
}

TSelectionDialogForm::~TSelectionDialogForm()
{
    ReadAndSaveIni::SaveFormState(this, inifilename);
}

void TSelectionDialogForm::done(int result)
{
    // Other results save nothing here, but the destructor still saves.
    if (result == QDialog::Accepted)
        ReadAndSaveIni::SaveFormState(this, inifilename);
    QDialog::done(result);
}

void TSelectionDialogForm::RestoreFormState()
{
    ReadAndSaveIni::ReadFormState(this, inifilename);
    settings_dialog_parts::WideEnoughForTitle(this);
}

QComboBox *TSelectionDialogForm::AddConditionBox(QGridLayout *grid, int row, int column,
                                                 const QString &name, int tag, int maxLength)
{
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(maxLength);
    // Wide enough to read a condition of up to ShownConditionLength
    // characters without scrolling (an empty box would be a few wide).
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(std::min(maxLength, ShownConditionLength));
    box->setProperty("Tag", tag);
    grid->addWidget(box, row, column);
    // Tags start at 1. Example: tag 3 on an empty vector grows it to 3 and fills slot 2, and
    // unused slots stay nullptr.
    if (int(fBoxes.size()) < tag)
        fBoxes.resize(size_t(tag), nullptr);
    fBoxes[size_t(tag - 1)] = box;
    return box;
}

}  // namespace selection_dialog_form
