#include "settings_controls.h"

#include "control_texts.h"
#include "qvresourcestrings.h"
#include "settings_bindings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace settings_controls {

namespace {

class TNoLimitSpinBox : public QSpinBox {
public:
    TNoLimitSpinBox(QWidget *parent, int noLimitFrom) : QSpinBox(parent), noLimitFrom(noLimitFrom)
    {
        setProperty(settings_bindings::NoLimitTextProperty, NoLimitText());
    }

protected:
    QString textFromValue(int value) const override
    {
        return value >= noLimitFrom ? NoLimitText() : QSpinBox::textFromValue(value);
    }
    int valueFromText(const QString &text) const override
    {
        return isNoLimit(text) ? maximum() : QSpinBox::valueFromText(text);
    }
    QValidator::State validate(QString &text, int &pos) const override
    {
        const QString typed = text.trimmed();
        if (isNoLimit(typed))
            return QValidator::Acceptable;
        if (!typed.isEmpty() && NoLimitText().startsWith(typed, Qt::CaseInsensitive))
            return QValidator::Intermediate;
        return QSpinBox::validate(text, pos);
    }

private:
    static bool isNoLimit(const QString &text)
    {
        return text.trimmed().compare(NoLimitText(), Qt::CaseInsensitive) == 0;
    }
    const int noLimitFrom;
};

}  // namespace

QString NoLimitText()
{
    return qvlocalizer::Text(qvresourcestrings::_QVNoLimit);
}

QSpinBox *NewSpinUpToNoLimit(QWidget *parent, const char *name, int step, int noLimitFrom,
                             const qvlocalizer::TResourceString *hint)
{
    auto *spin = Named(new TNoLimitSpinBox(parent, noLimitFrom), QLatin1String(name));
    spin->setSingleStep(step);
    if (hint)
        control_texts::SetHint(spin, *hint);
    return spin;
}

QCheckBox *NewCheck(QWidget *parent, const char *name, const QString &caption,
                    const qvlocalizer::TResourceString *hint)
{
    auto *box = Named(new QCheckBox(caption, parent), QLatin1String(name));
    if (hint)
        control_texts::SetHint(box, *hint);
    return box;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption,
                       const qvlocalizer::TResourceString *hint)
{
    auto *button = Named(new QPushButton(caption, parent), QLatin1String(name));
    if (hint)
        control_texts::SetHint(button, *hint);
    return button;
}

QSpinBox *NewSpin(QWidget *parent, const char *name, int step,
                  const qvlocalizer::TResourceString *hint)
{
    auto *spin = Named(new QSpinBox(parent), QLatin1String(name));
    spin->setSingleStep(step);
    if (hint)
        control_texts::SetHint(spin, *hint);
    return spin;
}

QDoubleSpinBox *NewFloatSpin(QWidget *parent, const char *name, double step, int decimals,
                             const qvlocalizer::TResourceString *hint)
{
    auto *spin = Named(new QDoubleSpinBox(parent), QLatin1String(name));
    spin->setDecimals(decimals);
    spin->setSingleStep(step);
    if (hint)
        control_texts::SetHint(spin, *hint);
    return spin;
}

QListWidget *NewList(QWidget *parent, const char *name, const qvlocalizer::TResourceString *hint)
{
    auto *list = Named(new QListWidget(parent), QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    if (hint)
        control_texts::SetHint(list, *hint);
    return list;
}

}  // namespace settings_controls
