#pragma once
// Making the controls of the tool settings pages: each carries its given
// name as objectName and its hint as tool tip.

#include "settings_dialog_parts.h"

#include <QString>

class QCheckBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

namespace settings_controls {

using settings_dialog_parts::Named;

QCheckBox *NewCheck(QWidget *parent, const char *name, const QString &caption,
                    const QString &hint = QString());
QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption,
                       const QString &hint = QString());
// The range is set by the control's binding; step is the arrow step.
QSpinBox *NewSpin(QWidget *parent, const char *name, int step = 1, const QString &hint = QString());
// The same where every value from noLimitFrom up means "no limit" and shows
// so; typing "no limit" gives the spin's maximum.
QSpinBox *NewSpinUpToNoLimit(QWidget *parent, const char *name, int step, int noLimitFrom,
                             const QString &hint = QString());
// What such a spin box shows for its values that mean "no limit".
QString NoLimitText();
QDoubleSpinBox *NewFloatSpin(QWidget *parent, const char *name, double step, int decimals,
                             const QString &hint = QString());
// A single-selection list box.
QListWidget *NewList(QWidget *parent, const char *name, const QString &hint = QString());

}  // namespace settings_controls
