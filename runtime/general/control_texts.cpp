#include "control_texts.h"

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

void keep(QWidget *control, const char *property, const TResourceString &text)
{
    control->setProperty(property, QVariant::fromValue(quintptr(&text)));
}

const TResourceString *kept(const QWidget *control, const char *property)
{
    const QVariant entry = control->property(property);
    return entry.isValid() ? reinterpret_cast<const TResourceString *>(entry.value<quintptr>())
                           : nullptr;
}

void showTexts(QWidget *control)
{
    if (const TResourceString *hint = kept(control, kHintEntry)) {
        const QString text = qvlocalizer::Text(*hint);
        control->setToolTip(text);
        // The long part of a "short|long" hint, shown in the status bar, is
        // taken from the hint again when the pointer next enters.
        if (text.contains(u'|'))
            control->setStatusTip(QString());
    }
    if (const TResourceString *text = kept(control, kWhatsThisEntry))
        control->setWhatsThis(qvlocalizer::Text(*text));
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        if (const TResourceString *text = kept(control, kPlaceholderEntry))
            edit->setPlaceholderText(qvlocalizer::Text(*text));
}

}  // namespace

void SetHint(QWidget *control, const TResourceString &hint)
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
    for (QWidget *control : form->findChildren<QWidget *>())
        showTexts(control);
}

}  // namespace control_texts
