/*
 * Binds settings controls to getter and setter pairs. Each Bind call records an Entry holding the
 * field name, the control, the widget to focus, and three closures: load (getter into control),
 * validate (control text into an error message) and store (control into setter). Load, Validate
 * and Store walk the entries in binding order. Validate stops at the first bad entry. Number
 * checks parse the text the user sees, first in the user's locale and then in the C locale, and
 * reject values outside min..max. The line-edit stores skip text that does not parse, so a caller
 * validates before storing.
 */
#include "settings_bindings.h"

#include "control_texts.h"
#include "qvresourcestrings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QSpinBox>

#include <cmath>
#include <limits>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace settings_bindings {

QString TooLongError(const QString &field, qint64 maxUnits)
{
    return Text(RS::_QVMustBeAtMostNCharacters).arg(field, QString::number(maxUnits));
}

namespace {

QString wholeNumberError(const QString &field, qint64 min, qint64 max)
{
    return Text(RS::_QVMustBeWholeNumberFromTo).arg(field, QString::number(min), QString::number(max));
}

QString numberError(const QString &field, double min, double max)
{
    // Fifteen significant digits in the user's locale, so a limit such as 0.5 is shown as the user
    // would type it.
    return Text(RS::_QVMustBeNumberFromTo)
        .arg(field, QLocale().toString(min, 'g', 15), QLocale().toString(max, 'g', 15));
}

// A whole number in the user's locale (group separators allowed) or plain.
bool parseWhole(const QString &text, qint64 &value)
{
    const QString t = text.trimmed();
    bool ok = false;
    value = QLocale().toLongLong(t, &ok);
    // Text the user's locale rejects gets a second try in the C locale.
    if (!ok)
        value = QLocale::c().toLongLong(t, &ok);
    return ok;
}

bool parseNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    bool ok = false;
    value = QLocale().toDouble(t, &ok);
    if (!ok)
        value = QLocale::c().toDouble(t, &ok);
    // Infinity and NaN are rejected even when the text parses.
    return ok && std::isfinite(value);
}

// The check of a number control: its text must parse and lie in the range.
template <class T>
std::function<bool(QString &)> rangeCheck(std::function<QString()> text, bool (*parse)(const QString &, T &),
                                          T min, T max, const QString &message)
{
    // Everything is captured by value, so the check outlives the Bind call.
    return [=](QString &error) {
        T v{};
        // Example with min 1 and max 100: "0" and "abc" fail with message, and "50" passes.
        if (!parse(text(), v) || v < min || v > max) {
            error = message;
            return false;
        }
        return true;
    };
}

// QSpinBox ranges are int, so limits of the full qint64 range become the int limits.
int clampToInt(qint64 v)
{
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(v);
}

}  // namespace

void SettingsBindings::add(Entry entry)
{
    entries.push_back(std::move(entry));
}

void SettingsBindings::BindCheck(QAbstractButton *box, const QString &field, BoolGetter get,
                                 BoolSetter set)
{
    // Made checkable so that load's setChecked takes effect.
    box->setCheckable(true);
    add({field, box, box, [box, get] { box->setChecked(get()); },
         [](QString &) { return true; }, [box, set] { set(box->isChecked()); }});
}

void SettingsBindings::BindInt(QSpinBox *spin, const QString &field, qint64 min, qint64 max,
                               IntGetter get, IntSetter set)
{
    spin->setRange(clampToInt(min), clampToInt(max));
    // The spin box keeps its last good value; judge what the user sees.
    const auto shown = [spin] {
        const QString text = spin->cleanText();
        const QString noLimit = spin->property(NoLimitTextProperty).toString();
        // When the spin box shows its no-limit text (compared without regard to case), its current
        // value is checked and stored in place of that text.
        return !noLimit.isEmpty() && text.trimmed().compare(noLimit, Qt::CaseInsensitive) == 0
                   ? QString::number(spin->value())
                   : text;
    };
    add({field, spin, spin,
         [spin, get] { spin->setValue(clampToInt(get())); },
         rangeCheck<qint64>(shown, parseWhole, min, max,
                            wholeNumberError(field, min, max)),
         [spin, set, shown] {
             qint64 v = 0;
             set(parseWhole(shown(), v) ? v : spin->value());
         }});
}

void SettingsBindings::BindInt(QLineEdit *edit, const QString &field, qint64 min, qint64 max,
                               IntGetter get, IntSetter set)
{
    add({field, edit, edit, [edit, get] { edit->setText(QString::number(get())); },
         rangeCheck<qint64>([edit] { return edit->text(); }, parseWhole, min, max,
                            wholeNumberError(field, min, max)),
         [edit, set] {
             qint64 v = 0;
             // Text that does not parse stores nothing.
             if (parseWhole(edit->text(), v))
                 set(v);
         }});
}

void SettingsBindings::BindIntUpToNoLimit(QLineEdit *edit, const QString &field, qint64 min, qint64 max,
                                          IntGetter get, IntSetter set)
{
    control_texts::SetPlaceholder(edit, qvresourcestrings::_QVNoLimit);
    // An empty box counts as max. Example with max 500: an empty box passes the check and stores
    // 500, and a loaded value of 500 or more shows an empty box with the no-limit placeholder.
    const auto text = [edit, max] { return edit->text().trimmed().isEmpty() ? QString::number(max) : edit->text(); };
    add({field, edit, edit,
         [edit, get, max] {
             const qint64 v = get();
             edit->setText(v >= max ? QString() : QString::number(v));
         },
         rangeCheck<qint64>(text, parseWhole, min, max, wholeNumberError(field, min, max)),
         [text, set] {
             qint64 v = 0;
             if (parseWhole(text(), v))
                 set(v);
         }});
}

void SettingsBindings::BindDouble(QDoubleSpinBox *spin, const QString &field, double min,
                                  double max, DoubleGetter get, DoubleSetter set)
{
    spin->setRange(min, max);
    add({field, spin, spin, [spin, get] { spin->setValue(get()); },
         rangeCheck<double>([spin] { return spin->cleanText(); }, parseNumber, min, max,
                            numberError(field, min, max)),
         [spin, set] { set(spin->value()); }});
}

void SettingsBindings::BindDouble(QLineEdit *edit, const QString &field, double min, double max,
                                  DoubleGetter get, DoubleSetter set)
{
    // The value is written in the user's locale, which parseNumber tries first.
    add({field, edit, edit, [edit, get] { edit->setText(QLocale().toString(get(), 'g', 15)); },
         rangeCheck<double>([edit] { return edit->text(); }, parseNumber, min, max,
                            numberError(field, min, max)),
         [edit, set] {
             double v = 0;
             if (parseNumber(edit->text(), v))
                 set(v);
         }});
}

void SettingsBindings::BindText(QLineEdit *edit, const QString &field, int maxUnits,
                                TextGetter get, TextSetter set)
{
    add({field, edit, edit, [edit, get] { edit->setText(get()); },
         [edit, field, maxUnits](QString &error) {
             // QString size counts UTF-16 units, not visible characters.
             if (edit->text().size() > maxUnits) {
                 error = TooLongError(field, maxUnits);
                 return false;
             }
             return true;
         },
         [edit, set] { set(edit->text()); }});
}

void SettingsBindings::BindIndex(QComboBox *combo, const QString &field, IndexGetter get,
                                 IndexSetter set)
{
    add({field, combo, combo,
         [combo, get] {
             const int i = get();
             // An index outside the list leaves the combo showing no choice.
             combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : -1);
         },
         [](QString &) { return true; },
         [combo, set] {
             // With no choice, the setter is not called and the stored value stays as it was.
             if (combo->currentIndex() >= 0)
                 set(combo->currentIndex());
         }});
}

void SettingsBindings::BindIndex(QButtonGroup *group, const QString &field, IndexGetter get,
                                 IndexSetter set)
{
    group->setExclusive(true);
    // Focus goes to the first button, or nowhere when the group has no buttons.
    QWidget *first = group->buttons().isEmpty() ? nullptr : group->buttons().first();
    add({field, group, first,
         [group, get] {
             // The getter's value is looked up as a button id, not as a position.
             if (QAbstractButton *b = group->button(get())) {
                 b->setChecked(true);
             } else if (QAbstractButton *c = group->checkedButton()) {
                 // Nothing matches: show no choice rather than a wrong one.
                 group->setExclusive(false);
                 c->setChecked(false);
                 group->setExclusive(true);
             }
         },
         [](QString &) { return true; },
         [group, set] {
             if (group->checkedButton())
                 set(group->checkedId());
         }});
}

void SettingsBindings::BindIndex(QListWidget *list, const QString &field, IndexGetter get,
                                 IndexSetter set)
{
    add({field, list, list,
         [list, get] {
             const int i = get();
             list->clearSelection();
             // An out-of-range index leaves the list with no current row.
             list->setCurrentRow(i >= 0 && i < list->count() ? i : -1);
             if (QListWidgetItem *item = list->currentItem())
                 list->scrollToItem(item);
         },
         [](QString &) { return true; },
         [list, set] {
             // The row is stored only while it is both current and selected; otherwise the stored
             // value is kept.
             if (list->currentRow() >= 0 && list->currentItem() && list->currentItem()->isSelected())
                 set(list->currentRow());
         }});
}

void SettingsBindings::Load()
{
    for (const Entry &e : entries)
        e.load();
}

bool SettingsBindings::Validate(QString &error) const
{
    for (const Entry &e : entries) {
        if (!e.validate(error)) {
            // The first failing control gets focus, and later entries are not checked. error is
            // left untouched when every entry passes.
            if (e.focus)
                e.focus->setFocus();
            return false;
        }
    }
    return true;
}

void SettingsBindings::Store()
{
    for (const Entry &e : entries)
        e.store();
}

QString SettingsBindings::FieldOf(const QObject *control) const
{
    // Returns the first entry bound to the control, or an empty string. A button group's entry
    // matches the group itself, not its buttons.
    for (const Entry &e : entries)
        if (e.control == control)
            return e.field;
    return {};
}

}  // namespace settings_bindings
