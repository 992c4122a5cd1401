/*
 * Gives the suite's version and builds the list of settings file names, relative to a folder, that
 * copying and refreshing settings walk through.
 */
#include "myVersionInfo.h"

#include "QV5_list_of_installable_files.h"

#include <QDir>

namespace myVersionInfo {

QString VersionString() { return QStringLiteral("5.0.0"); }

QStringList ListSettingsFiles(const QString &folder)
{
    QStringList names;
    for (const auto &row : QV5_list_of_installable_files::InstallableFiles())
        if (QV5_installable_files_types::IsSettingsKind(row.kind))
            names << row.FileName();
    const QDir interfaces(folder + QStringLiteral("/interfaces"));
    // Hidden files are listed too, so a dot-named "*.lng" file is still copied.
    const QStringList languages = interfaces.entryList(
        {QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : languages)
        names << QStringLiteral("interfaces/") + name;
    return names;
}

}  // namespace myVersionInfo
