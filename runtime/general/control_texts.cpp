#include "control_texts.h"

#include <QAction>
#include <QLineEdit>
#include <QWidget>

namespace control_texts {

namespace {

using qvlocalizer::TResourceString;

// The table entry a text of a control comes from, kept as a property: the
// entries are constants that live as long as the program.
const char *const kHintEntry = "qvHintEntry";
const char *const kPlaceholderEntry = "qvPlaceholderEntry";
const char *const kWhatsThisEntry = "qvWhatsThisEntry";

void keep(QObject *control, const char *property, const TResourceString &text)
{
    control->setProperty(property, QVariant::fromValue(quintptr(&text)));
}

const TResourceString *kept(const QObject *control, const char *property)
{
    const QVariant entry = control->property(property);
    return entry.isValid() ? reinterpret_cast<const TResourceString *>(entry.value<quintptr>())
                           : nullptr;
}

void showTexts(QObject *control)
{
    if (auto *action = qobject_cast<QAction *>(control)) {
        if (const TResourceString *hint = kept(control, kHintEntry))
            action->setToolTip(qvlocalizer::Text(*hint));
        return;
    }
    auto *widget = qobject_cast<QWidget *>(control);
    if (!widget)
        return;
    if (const TResourceString *hint = kept(control, kHintEntry)) {
        const QString text = qvlocalizer::Text(*hint);
        widget->setToolTip(text);
        // The long part of a "short|long" hint, shown in the status bar, is
        // taken from the hint again when the pointer next enters.
        if (text.contains(u'|'))
            widget->setStatusTip(QString());
    }
    if (const TResourceString *text = kept(control, kWhatsThisEntry))
        widget->setWhatsThis(qvlocalizer::Text(*text));
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        if (const TResourceString *text = kept(control, kPlaceholderEntry))
            edit->setPlaceholderText(qvlocalizer::Text(*text));
}

}  // namespace

void SetHint(QObject *control, const TResourceString &hint)
{
    keep(control, kHintEntry, hint);
    showTexts(control);
}

void SetPlaceholder(QLineEdit *edit, const TResourceString &text)
{
    keep(edit, kPlaceholderEntry, text);
    showTexts(edit);
}

void SetWhatsThis(QWidget *control, const TResourceString &text)
{
    keep(control, kWhatsThisEntry, text);
    showTexts(control);
}

void Retranslate(QWidget *form)
{
    showTexts(form);
    for (QObject *control : form->findChildren<QObject *>())
        showTexts(control);
}

}  // namespace control_texts
