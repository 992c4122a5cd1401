#include "user_folder_utils.h"

#include "File_utils.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvpaths.h"

#include <QSettings>

#include <stdexcept>

namespace user_folder_utils {

QString DefaultUserFolder()
{
    const QString folder = qvplatform::DefaultUserFolder();
    if (folder.isEmpty())
        throw std::runtime_error("Couldn't find My Documents folder location.");
    return folder;
}

QString SettingsFolderFileName()
{
    return DefaultUserFolder() + QStringLiteral("/settings_folder.txt");
}

QString ReadChosenUserFolder()
{
    const QString file = SettingsFolderFileName();
    if (!File_utils::DriveAndFileExist(file))
        return {};
    QSettings ini(file, QSettings::IniFormat);
    return ini.value(QStringLiteral("Settings/folder")).toString();
}

QString EstablishUserFolder()
{
    QString folder = ReadChosenUserFolder();
    if (folder.isEmpty() || !File_utils::DriveAndFolderExist(folder)) {
        folder = DefaultUserFolder();
        Shellvar::WriteSettingsFolderFile(folder);
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), folder);
    }
    VEDRIX5::SetUserReadWriteDir(folder);
    return folder;
}

}  // namespace user_folder_utils
