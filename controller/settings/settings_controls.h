#pragma once
// Making the controls of the tool settings pages: each carries its given
// name as objectName and its hint (an entry of the suite's table of texts)
// as tool tip.

#include "qvlocalizer.h"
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
                    const qvlocalizer::TResourceString *hint = nullptr);
QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption,
                       const qvlocalizer::TResourceString *hint = nullptr);
// The range is set by the control's binding; step is the arrow step.
QSpinBox *NewSpin(QWidget *parent, const char *name, int step = 1,
                  const qvlocalizer::TResourceString *hint = nullptr);
// The same where every value from noLimitFrom up means "no limit" and shows
// so; typing "no limit" gives the spin's maximum.
QSpinBox *NewSpinUpToNoLimit(QWidget *parent, const char *name, int step, int noLimitFrom,
                             const qvlocalizer::TResourceString *hint = nullptr);
// What such a spin box shows for its values that mean "no limit".
QString NoLimitText();
QDoubleSpinBox *NewFloatSpin(QWidget *parent, const char *name, double step, int decimals,
                             const qvlocalizer::TResourceString *hint = nullptr);
// A single-selection list box.
QListWidget *NewList(QWidget *parent, const char *name,
                     const qvlocalizer::TResourceString *hint = nullptr);

}  // namespace settings_controls
