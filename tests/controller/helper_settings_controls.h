#pragma once
// Settings page controls set and read the way a user leaves them, every
// value as text, and the table row the page tests are made of.

#include <QString>

#include <functional>

class QObject;

namespace settings_controls {

// Sets a control: a check box or radio "1"/"0", a number as its text, a
// plain combo, list or button group by index (id), an editable combo or an
// edit by text. A control of any other kind fails the test.
void setControl(QObject *c, const QString &value);
// What a control shows, in the form setControl takes.
QString shown(QObject *c);

// A control set to value; field() then reads its shared field, which must
// hold expected.
struct Row {
    const char *control;
    QString value;
    std::function<QString()> field;
    QString expected;
};

}  // namespace settings_controls
