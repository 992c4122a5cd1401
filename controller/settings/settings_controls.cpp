#include "settings_controls.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace settings_controls {

QCheckBox *NewCheck(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *box = Named(new QCheckBox(caption, parent), QLatin1String(name));
    box->setToolTip(hint);
    return box;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *button = Named(new QPushButton(caption, parent), QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

QSpinBox *NewSpin(QWidget *parent, const char *name, int step, const QString &hint)
{
    auto *spin = Named(new QSpinBox(parent), QLatin1String(name));
    spin->setSingleStep(step);
    spin->setToolTip(hint);
    return spin;
}

QDoubleSpinBox *NewFloatSpin(QWidget *parent, const char *name, double step, int decimals,
                             const QString &hint)
{
    auto *spin = Named(new QDoubleSpinBox(parent), QLatin1String(name));
    spin->setDecimals(decimals);
    spin->setSingleStep(step);
    spin->setToolTip(hint);
    return spin;
}

QListWidget *NewList(QWidget *parent, const char *name, const QString &hint)
{
    auto *list = Named(new QListWidget(parent), QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setToolTip(hint);
    return list;
}

}  // namespace settings_controls
