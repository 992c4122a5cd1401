/*
 * Builds the File Associations dialog in code: a group of check boxes, one per extension in
 * Wdef::QVFileExtensions, and two radio buttons choosing set or clear. OK closes it as accepted.
 * FormShow rebuilds the check boxes, all ticked, at construction and again on each show, so ticks
 * from an earlier showing never carry over. CheckedExtensions and SetMode read the user's choice
 * from the live controls.
 */
#include "file_associationsU.h"

#include "Wdef.h"
#include "settings_dialog_parts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace file_associationsU {

TFormFileAssociations *FormFileAssociations = nullptr;

TFormFileAssociations::TFormFileAssociations(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFileAssociations"));
    setWindowTitle(QStringLiteral("File Associations"));
    auto *outer = new QVBoxLayout(this);
    ElCheckGroup1 = new QGroupBox(this);
    ElCheckGroup1->setObjectName(QStringLiteral("ElCheckGroup1"));
    // The layout is not kept in a field; FormShow reaches it again through
    // ElCheckGroup1->layout().
    new QVBoxLayout(ElCheckGroup1);
    outer->addWidget(ElCheckGroup1);
    ElRadioGroup1 = new QGroupBox(this);
    ElRadioGroup1->setObjectName(QStringLiteral("ElRadioGroup1"));
    auto *modes = new QVBoxLayout(ElRadioGroup1);
    ModeButtons = new QButtonGroup(this);
    const QString names[] = {QStringLiteral("Set any checked"), QStringLiteral("Clear any checked")};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(names[i], ElRadioGroup1);
        // The ids 0 and 1 are what SetMode compares checkedId against.
        ModeButtons->addButton(b, i);
        modes->addWidget(b);
    }
    // Set is the starting mode, so checkedId is never -1 before the user acts.
    ModeButtons->button(0)->setChecked(true);
    outer->addWidget(ElRadioGroup1);
    // OkHelpRow hands back ButtonOK and ButtonHelp; only OK is connected here.
    outer->addLayout(settings_dialog_parts::OkHelpRow(this, 4770, ButtonOK, ButtonHelp));
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    settings_dialog_parts::WideEnoughForTitle(this);
    // Filled here as well as in showEvent, so Items already returns the boxes before the first
    // show.
    FormShow();
}

QList<QCheckBox *> TFormFileAssociations::Items() const
{
    return ElCheckGroup1->findChildren<QCheckBox *>();
}

bool TFormFileAssociations::SetMode() const
{
    return ModeButtons->checkedId() == 0;
}

QString TFormFileAssociations::CheckedExtensions() const
{
    QString out;
    // With boxes "a" and "b" both ticked the result is "a;b;". Every ticked name is followed by
    // ';', and the result is empty when nothing is ticked.
    for (QCheckBox *b : Items())
        if (b->isChecked())
            out += b->text() + u';';
    return out;
}

void TFormFileAssociations::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFormFileAssociations::FormShow()
{
    // The old boxes are deleted first, so repeated shows never pile up duplicates.
    qDeleteAll(Items());
    // Empty pieces, such as the one after a trailing ';', make no box.
    for (const QString &e : Wdef::QVFileExtensions.split(u';', Qt::SkipEmptyParts)) {
        auto *b = new QCheckBox(e, ElCheckGroup1);
        b->setChecked(true);
        ElCheckGroup1->layout()->addWidget(b);
        // Made while the dialog is being shown: a child made then stays
        // hidden unless shown itself.
        b->show();
    }
}

}  // namespace file_associationsU
