#include "user_folder_utils.h"

#include "File_utils.h"
#include "Shellvar.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "VEDRIX5.h"
#include "qvane_error_dlgs_2.h"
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
    QByteArray bytes;
    if (File_utils::ReadFileBytes(file, File_utils::SettingsFileMaxBytes, bytes) !=
        File_utils::TReadOutcome::Read)
        return {};
    QSettings ini(file, QSettings::IniFormat);
    return ini.value(QStringLiteral("Settings/folder")).toString();
}

QString SettingsIniFileIn(const QString &folder)
{
    return File_utils::IncludeTrailingPathDelimiter(folder) +
           My_types::GetShortToolFilename(My_types_mini::tt_controller) + QStringLiteral(".ini");
}

namespace {

// The default folder stands in for the chosen one: filled from the data
// folder only when it holds no settings, so nothing of the user's in it is
// replaced or asked about.
void fillStandIn(const QString &defaultFolder)
{
    File_utils::ForceDirectories(defaultFolder);
    if (!File_utils::DriveAndFileExist(SettingsIniFileIn(defaultFolder)))
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), defaultFolder);
}

}  // namespace

QString EstablishUserFolder()
{
    const QString folder = ReadChosenUserFolder();
    if (!folder.isEmpty() && File_utils::DriveAndFolderExist(folder)) {
        VEDRIX5::SetUserReadWriteDir(folder);
        return folder;
    }
    const QString defaultFolder = DefaultUserFolder();
    const QString pointerFile = SettingsFolderFileName();
    QByteArray bytes;
    QString why;
    if (File_utils::ReadFileBytes(pointerFile, File_utils::SettingsFileMaxBytes, bytes, &why) ==
        File_utils::TReadOutcome::Refused) {
        // A pointer file that cannot be read is the user's to mend.
        Qvane_error_dlgs::CannotUseFile(pointerFile, why,
                                        QStringLiteral("The default folder\r%1\ris used for "
                                                       "this session; the file is left as it is.")
                                            .arg(defaultFolder));
        fillStandIn(defaultFolder);
    } else if (folder.isEmpty()) {
        // The first run: the default folder is recorded and filled.
        Shellvar::WriteSettingsFolderFile(defaultFolder);
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), defaultFolder);
    } else {
        // The chosen folder is gone (an unplugged disk, say): the pointer
        // file stays as it is unless the user moves to the default for good.
        switch (qvane_error_dlgs_2::ChosenUserFolderMissing(folder, pointerFile, defaultFolder)) {
        case Mykpsmall::mrYes: break;
        case Mykpsmall::mrNo: Shellvar::WriteSettingsFolderFile(defaultFolder); break;
        default: return {};
        }
        fillStandIn(defaultFolder);
    }
    VEDRIX5::SetUserReadWriteDir(defaultFolder);
    return defaultFolder;
}

}  // namespace user_folder_utils
