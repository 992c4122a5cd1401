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

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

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

QString forThisSession(const QString &defaultFolder, const QString &what)
{
    return QStringLiteral("The default folder\r%1\ris used for this session; the %2 is left as it is.")
        .arg(defaultFolder, what);
}

// What is wrong with a pointer file that was read but names no folder.
QString pointerFault(const QString &pointerFile, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("it is empty");
    QString text, why;
    if (File_utils::ReadTextFile(pointerFile, File_utils::SettingsFileMaxBytes, text, &why) ==
        File_utils::TReadOutcome::Refused)
        return why;
    return QStringLiteral("it names no folder (no key \"folder\" that can be read in its section "
                          "[Settings])");
}

// The default folder must serve when the chosen one cannot: one of the
// user's own that others can write to is closed to them; one of another
// user's stops the start.
void makeDefaultPrivate(const QString &defaultFolder)
{
    QString why;
    if (!File_utils::ForcePrivateDirectories(defaultFolder) ||
        qvplatform::IsPrivateUserFolder(defaultFolder, &why))
        return;
    const QByteArray name = QFile::encodeName(defaultFolder);
    struct stat st{};
    if (::stat(name.constData(), &st) == 0 && st.st_uid == ::getuid() &&
        ::chmod(name.constData(), st.st_mode & 07755) == 0)
        return;
    throw std::runtime_error(
        QStringLiteral("The default user folder %1 cannot be used: %2.").arg(defaultFolder, why).toStdString());
}

// The default folder stands in for the chosen one: made private, and filled
// from the data folder only when it holds no settings, so nothing of the
// user's in it is replaced or asked about.
void fillStandIn(const QString &defaultFolder)
{
    makeDefaultPrivate(defaultFolder);
    if (!File_utils::DriveAndFileExist(SettingsIniFileIn(defaultFolder)))
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), defaultFolder);
}

}  // namespace

TSettingsFileState CheckSettingsFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.exists())
        return TSettingsFileState::Present;
    if (!info.isSymLink())
        return TSettingsFileState::Missing;
    Qvane_error_dlgs::CannotUseFile(
        fileName, File_utils::MissingFileReason(fileName),
        QStringLiteral("The standard settings are used for this session; no file of the folder is "
                       "copied or replaced."));
    return TSettingsFileState::Broken;
}

QString EstablishUserFolder()
{
    const QString defaultFolder = DefaultUserFolder();
    const QString pointerFile = SettingsFolderFileName();
    QByteArray bytes;
    QString why;
    const File_utils::TReadOutcome outcome =
        File_utils::ReadFileBytes(pointerFile, File_utils::SettingsFileMaxBytes, bytes, &why);
    const QString folder = outcome == File_utils::TReadOutcome::Read ? ReadChosenUserFolder() : QString();
    if (!folder.isEmpty() && File_utils::DriveAndFolderExist(folder)) {
        // The default folder recorded as the chosen one is made private as
        // it always is. Another folder another user owns or can write to
        // would let them plant links among the user's files: refused, the
        // default serves.
        if (qvane_minimal::SameFolder(folder, defaultFolder))
            makeDefaultPrivate(defaultFolder);
        if (qvplatform::IsPrivateUserFolder(folder, &why)) {
            VEDRIX5::SetUserReadWriteDir(folder);
            return folder;
        }
        Qvane_error_dlgs::CannotUseFile(folder, why,
                                        forThisSession(defaultFolder, QStringLiteral("folder")));
        fillStandIn(defaultFolder);
    } else if (outcome == File_utils::TReadOutcome::Refused) {
        // A pointer file that cannot be read (a link to nothing included:
        // no first start) is the user's to mend.
        Qvane_error_dlgs::CannotUseFile(pointerFile, why, forThisSession(defaultFolder, QStringLiteral("file")));
        fillStandIn(defaultFolder);
    } else if (outcome == File_utils::TReadOutcome::Read && folder.isEmpty()) {
        // Empty, random bytes, another encoding: not a first start, and
        // nothing of the user's is asked about.
        Qvane_error_dlgs::CannotUseFile(pointerFile, pointerFault(pointerFile, bytes),
                                        forThisSession(defaultFolder, QStringLiteral("file")));
        fillStandIn(defaultFolder);
    } else if (folder.isEmpty()) {
        // The first run: the default folder is recorded and filled.
        Shellvar::WriteSettingsFolderFile(defaultFolder);
        makeDefaultPrivate(defaultFolder);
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
