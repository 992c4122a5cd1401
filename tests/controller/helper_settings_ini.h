#pragma once
// Settings files judged by an independent reader: python's configparser
// over the UTF-16 text, with a section header that takes no "]" inside the
// name, "=" alone between key and value, and keys as written.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace settings_ini_judge {

// Every section and key of a settings file as the reader sees them:
// {section: {key: value}}. A file python cannot read fails the test and
// gives an empty object.
QJsonObject configparserRead(const QString &file);
// One value of that reading; "<missing>" when the key is not there.
QString iniValue(const QJsonObject &ini, const QString &section, const QString &key);

struct Expected {
    QString file, section, key, value;
};

// The expectations whose value the reader sees otherwise, a line each;
// empty when all agree.
QString configparserDisagreements(const QList<Expected> &expected);

}  // namespace settings_ini_judge
