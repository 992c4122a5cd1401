/*
 * Turns the text a table row holds into a control's state, and a control's state back into text,
 * so that one row format drives spin boxes, checks, combos, lists, button groups and edits alike.
 * setControl and shown test the same kinds in the same order. A kind that neither knows fails the
 * test in setControl, while shown quietly answers with an empty string.
 */
#include "helper_settings_controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace settings_controls {

void setControl(QObject *c, const QString &value)
{
    // The number goes in as text typed into the spin box's own line edit, not through setValue, so
    // the spin box's own parsing decides the value.
    if (auto *spin = qobject_cast<QSpinBox *>(c))
        spin->findChild<QLineEdit *>()->setText(value);
    else if (auto *fspin = qobject_cast<QDoubleSpinBox *>(c))
        fspin->setValue(QLocale::c().toDouble(value));
    else if (auto *button = qobject_cast<QAbstractButton *>(c))
        button->setChecked(value == u"1");
    else if (auto *combo = qobject_cast<QComboBox *>(c))
        combo->isEditable() ? combo->setEditText(value) : combo->setCurrentIndex(value.toInt());
    else if (auto *list = qobject_cast<QListWidget *>(c))
        list->setCurrentRow(value.toInt());
    else if (auto *group = qobject_cast<QButtonGroup *>(c))
        group->button(value.toInt())->setChecked(true);
    else if (auto *edit = qobject_cast<QLineEdit *>(c))
        edit->setText(value);
    else
        ADD_FAILURE() << "no way to set " << (c ? c->objectName().toStdString() : std::string("a missing control"));
}

QString shown(QObject *c)
{
    if (auto *spin = qobject_cast<QSpinBox *>(c))
        return QString::number(spin->value());
    // QString::number uses the 'g' format with 6 significant digits, so 2.50 shows as "2.5".
    if (auto *fspin = qobject_cast<QDoubleSpinBox *>(c))
        return QString::number(fspin->value());
    if (auto *button = qobject_cast<QAbstractButton *>(c))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *combo = qobject_cast<QComboBox *>(c))
        return combo->isEditable() ? combo->currentText() : QString::number(combo->currentIndex());
    if (auto *list = qobject_cast<QListWidget *>(c))
        return QString::number(list->currentRow());
    if (auto *group = qobject_cast<QButtonGroup *>(c))
        return QString::number(group->checkedId());
    if (auto *edit = qobject_cast<QLineEdit *>(c))
        return edit->text();
    return QString();
}

}  // namespace settings_controls
