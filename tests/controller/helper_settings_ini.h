#pragma once
// Settings files judged by an independent reader: python's configparser
// over the UTF-16 text, with a section header that takes no "]" inside the
// name.

#include <QList>
#include <QString>

namespace settings_ini_judge {

struct Expected {
    QString file, section, key, value;
};

// Reads every (file, section, key) of the tab-separated list file (file,
// section, key, expected value a line) and answers the lines where the
// value differs from the expected one; empty when all agree.
QString configparserDisagreements(const QString &listFile);
// The same for a list in memory.
QString configparserDisagreements(const QList<Expected> &expected);

}  // namespace settings_ini_judge
