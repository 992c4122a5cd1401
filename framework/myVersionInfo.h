#pragma once
// The version of the suite and the settings files an installation provides.

#include <QString>
#include <QStringList>

namespace myVersionInfo {

// "5.0.0".
QString VersionString();

// The settings files of the installable-files table (base name + the kind's
// extension), in table order, then "interfaces/" + every "*.lng" file in
// folder's "interfaces" folder (sorted by name).
QStringList ListSettingsFiles(const QString &folder);

}  // namespace myVersionInfo
