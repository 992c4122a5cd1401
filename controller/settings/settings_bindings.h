#pragma once
// A table binding each control of a settings page to the shared field it
// edits: Load fills every control from its field, Validate checks every
// control against its field's range, Store hands every value back.
//
// Getters and setters are plain callables, so a binding can wrap a shared
// state getter/setter pair, a field of a shared record or a variable of the
// settings file unit. A setter is called only by Store, and only after
// Validate has accepted the page.

#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QObject;
class QSpinBox;
class QWidget;

namespace settings_bindings {

// The property holding the text a spin box shows for values that mean "no
// limit" (settings_controls::NewSpinUpToNoLimit).
inline constexpr char NoLimitTextProperty[] = "qvNoLimitText";

// "<field>: must be at most <n> characters long", in the interface language:
// the refusal of a text longer than its field holds.
QString TooLongError(const QString &field, qint64 maxUnits);

class SettingsBindings {
public:
    using BoolGetter = std::function<bool()>;
    using BoolSetter = std::function<void(bool)>;
    using IntGetter = std::function<qint64()>;
    using IntSetter = std::function<void(qint64)>;
    using DoubleGetter = std::function<double()>;
    using DoubleSetter = std::function<void(double)>;
    using TextGetter = std::function<QString()>;
    using TextSetter = std::function<void(const QString &)>;
    using IndexGetter = std::function<int()>;
    using IndexSetter = std::function<void(int)>;

    // A check box or any checkable button.
    void BindCheck(QAbstractButton *box, const QString &field, BoolGetter get, BoolSetter set);
    // A whole number from min to max (both included). A text that is not a
    // whole number, or lies outside the range, fails Validate naming the
    // field: "<field>: must be a whole number from <min> to <max>".
    // A spin box that shows a text of its own for some values (its
    // NoLimitTextProperty) is judged by its value while it shows that text.
    void BindInt(QSpinBox *spin, const QString &field, qint64 min, qint64 max, IntGetter get,
                 IntSetter set);
    void BindInt(QLineEdit *edit, const QString &field, qint64 min, qint64 max, IntGetter get,
                 IntSetter set);
    // The same where max means "no limit": max shows as an empty box that
    // says "no limit", and an empty box stores max.
    void BindIntUpToNoLimit(QLineEdit *edit, const QString &field, qint64 min, qint64 max, IntGetter get,
                            IntSetter set);
    // A number from min to max, in the user's locale or with a '.':
    // "<field>: must be a number from <min> to <max>".
    void BindDouble(QDoubleSpinBox *spin, const QString &field, double min, double max,
                    DoubleGetter get, DoubleSetter set);
    void BindDouble(QLineEdit *edit, const QString &field, double min, double max,
                    DoubleGetter get, DoubleSetter set);
    // A text of at most maxUnits UTF-16 units (what the field can hold); a
    // longer one fails Validate rather than being cut:
    // "<field>: must be at most <maxUnits> characters long".
    void BindText(QLineEdit *edit, const QString &field, int maxUnits, TextGetter get,
                  TextSetter set);
    // The selected item of a combo box, or the checked button of a group
    // (its id; give the buttons ids 0, 1, ...). A stored index outside the
    // items selects nothing rather than a wrong item; nothing selected
    // stores nothing.
    void BindIndex(QComboBox *combo, const QString &field, IndexGetter get, IndexSetter set);
    void BindIndex(QButtonGroup *group, const QString &field, IndexGetter get, IndexSetter set);
    // The selected row of a list box, in the same way.
    void BindIndex(QListWidget *list, const QString &field, IndexGetter get, IndexSetter set);

    // Every control from its field.
    void Load();
    // True when every control holds a value its field accepts; otherwise
    // false with error naming the first field at fault (the control also
    // gets the focus, so the user sees where).
    bool Validate(QString &error) const;
    // Every control's value into its field, in the order of binding.
    void Store();

    // The field name bound to a control; empty when the control is not bound.
    QString FieldOf(const QObject *control) const;

private:
    struct Entry {
        QString field;
        const QObject *control = nullptr;
        QWidget *focus = nullptr;
        std::function<void()> load;
        std::function<bool(QString &)> validate;
        std::function<void()> store;
    };
    void add(Entry entry);
    std::vector<Entry> entries;
};

}  // namespace settings_bindings
