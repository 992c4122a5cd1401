#include "selection_dialog_form.h"

#include "Mykpsmall.h"
#include "ReadAndSaveIni.h"
#include "VEDRIX5.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace selection_dialog_form {

TSelectionDialogForm::TSelectionDialogForm(const QString &iniName, int helpContext, QWidget *parent)
    : QDialog(parent), fHelpContext(helpContext)
{
    auto *outer = new QVBoxLayout(this);
    fBody = new QVBoxLayout;
    outer->addLayout(fBody);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonHelp = new QPushButton(QStringLiteral("Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonHelp);
    outer->addLayout(buttons);
    connect(ButtonHelp, &QPushButton::clicked, this, &TSelectionDialogForm::ButtonHelpClick);
    setProperty("HelpContext", helpContext);

    QString folder = VEDRIX5::GetUserReadWriteDir();
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    inifilename = folder + iniName;
}

TSelectionDialogForm::~TSelectionDialogForm()
{
    ReadAndSaveIni::SaveFormState(this, inifilename);
}

void TSelectionDialogForm::RestoreFormState()
{
    ReadAndSaveIni::ReadFormState(this, inifilename);
}

void TSelectionDialogForm::ButtonHelpClick()
{
    if (Mykpsmall::ShowHelpContextProc)
        Mykpsmall::ShowHelpContextProc(fHelpContext);
}

QComboBox *TSelectionDialogForm::AddConditionBox(QGridLayout *grid, int row, int column,
                                                 const QString &name, int tag, int maxLength)
{
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(maxLength);
    box->setProperty("Tag", tag);
    grid->addWidget(box, row, column);
    if (int(fBoxes.size()) < tag)
        fBoxes.resize(size_t(tag), nullptr);
    fBoxes[size_t(tag - 1)] = box;
    return box;
}

}  // namespace selection_dialog_form
