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
#include "qvresourcestrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace user_folder_utils {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

QString DefaultUserFolder()
{
    const QString folder = qvplatform::DefaultUserFolder();
    if (folder.isEmpty())
        throw std::runtime_error(Text(RS::_QVNoDocumentsFolder).toStdString());
    // The home folder is named by $HOME as the system gives it: bytes that
    // are not valid UTF-8 would name another folder, beside the real one.
    QString home;
    if (!qvplatform::DecodeName(qgetenv("HOME"), home) && folder.startsWith(QDir::cleanPath(home)))
        throw std::runtime_error(Text(RS::_QVHomeNameNotUTF8).arg(folder, home).toStdString());
    return folder;
}

QString SettingsFolderFileName()
{
    return DefaultUserFolder() + u'/' + qvane_minimal::PointerFileName;
}

namespace {

// The "folder" value of a pointer file already judged and read whole.
QString folderNamedIn(const QString &pointerFile)
{
    return QSettings(pointerFile, QSettings::IniFormat).value(QStringLiteral("Settings/folder")).toString();
}

}  // namespace

QString ReadChosenUserFolder()
{
    const QString file = SettingsFolderFileName();
    struct stat st{};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0 ||
        !qvane_minimal::TrustedDefaultUserFolder(DefaultUserFolder(), nullptr) ||
        !qvplatform::IsPrivateUserFile(file, nullptr))
        return {};
    QByteArray bytes;
    if (File_utils::ReadFileBytes(file, File_utils::SettingsFileMaxBytes, bytes) !=
        File_utils::TReadOutcome::Read)
        return {};
    return folderNamedIn(file);
}

QString SettingsIniFileIn(const QString &folder)
{
    return File_utils::IncludeTrailingPathDelimiter(folder) +
           My_types::GetShortToolFilename(My_types_mini::tt_controller) + QStringLiteral(".ini");
}

namespace {

// What is wrong with a pointer file that was read but names no folder.
QString pointerFault(const QString &pointerFile, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return Text(RS::_QVIsEmpty);
    QString text, why;
    if (File_utils::ReadTextFile(pointerFile, File_utils::SettingsFileMaxBytes, text, &why) ==
        File_utils::TReadOutcome::Refused)
        return why;
    return Text(RS::_QVNamesNoFolder);
}

bool readyDefaultFolder(const QString &defaultFolder, QString *why)
{
    return qvane_minimal::ReadyDefaultUserFolder(defaultFolder, why);
}

// The start ends with a message that names the default folder and why it
// cannot be used (after what made it needed, when there was something).
// Only a folder whose name is too long to hold has a way out through the
// pointer file: a pointer file in a folder others can reach into is not read.
[[noreturn]] void stopFor(const QString &defaultFolder, const QString &why, const QString &before = {})
{
    const QString stop = defaultFolder.size() > VEDRIX5::FolderNameCapacity
                             ? Text(RS::_QVDefaultUserFolderUnusable).arg(defaultFolder, why, SettingsFolderFileName())
                             : Text(RS::_QVDefaultUserFolderRefused).arg(defaultFolder, why) +
                                   qvane_minimal::WaysOutOfRefusedFolder(defaultFolder);
    throw std::runtime_error(QString(before + stop).toStdString());
}

// The default folder ready to serve, or the start ends with a message that
// names it and why (after what made it needed, when there was something).
void readyDefaultOrStop(const QString &defaultFolder, const QString &before = {})
{
    QString why;
    if (!readyDefaultFolder(defaultFolder, &why))
        stopFor(defaultFolder, why, before);
}

// Filled from the data folder only when it holds no settings, so nothing of
// the user's in it is replaced or asked about.
void fillIfWithoutSettings(const QString &folder)
{
    if (!File_utils::DriveAndFileExist(SettingsIniFileIn(folder)))
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), folder);
}

// The default folder stands in for a folder or pointer file that cannot be
// used: it is made ready first, so that the message names it as used only
// when it is; when it cannot be used either, the start ends naming both.
// kept says what is left as it was (the folder or the file); one refused
// because others could have written it or what it holds names the ways
// out (refused).
void standIn(const QString &defaultFolder, const QString &name, const QString &why,
             const qvlocalizer::TResourceString &kept, bool refused = false)
{
    readyDefaultOrStop(defaultFolder, Text(RS::_QVCannotBeUsed).arg(name, why) + u'\r');
    Qvane_error_dlgs::CannotUseFile(
        name, why, Text(kept).arg(defaultFolder) + (refused ? qvane_minimal::WaysOutOfRefusedFolder(name) : QString()));
    fillIfWithoutSettings(defaultFolder);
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
        Text(RS::_QVStandardSettingsForSession));
    return TSettingsFileState::Broken;
}

QString FillForMissingSettings(const QString &userFolder)
{
    const QString defaultFolder = DefaultUserFolder();
    if (!readyDefaultFolder(defaultFolder, nullptr)) {
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), userFolder);
        return userFolder;
    }
    // Standing in for a chosen folder without settings, the default folder
    // is filled only when it holds none: the user's own settings there are
    // neither asked about nor replaced at every start.
    if (qvane_minimal::SameFolder(defaultFolder, userFolder))
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), defaultFolder);
    else
        fillIfWithoutSettings(defaultFolder);
    return defaultFolder;
}

QString EstablishUserFolder()
{
    const QString defaultFolder = DefaultUserFolder();
    const QString pointerFile = SettingsFolderFileName();
    QString why;
    // The pointer file leads the user's files wherever it names: it is read
    // only from a default folder nobody else can reach into, and only when
    // nobody else can have written it or put it there.
    if (!qvane_minimal::TrustedDefaultUserFolder(defaultFolder, &why))
        stopFor(defaultFolder, why);
    if (!qvplatform::IsPrivateUserFile(pointerFile, &why)) {
        standIn(defaultFolder, pointerFile, why, RS::_QVDefaultFolderForSessionFileKept, true);
        VEDRIX5::SetUserReadWriteDir(defaultFolder);
        return defaultFolder;
    }
    QByteArray bytes;
    const File_utils::TReadOutcome outcome =
        File_utils::ReadFileBytes(pointerFile, File_utils::SettingsFileMaxBytes, bytes, &why);
    // Judged and read whole above: only its value is taken now.
    const QString folder = outcome == File_utils::TReadOutcome::Read ? folderNamedIn(pointerFile) : QString();
    if (!folder.isEmpty() && File_utils::DriveAndFolderExist(folder)) {
        // The default folder recorded as the chosen one is judged as the
        // default. Another folder that another user owns or can write to
        // would let them plant links among the user's files: refused, the
        // default serves.
        if (qvane_minimal::SameFolder(folder, defaultFolder)) {
            readyDefaultOrStop(defaultFolder);
        } else if (IsUsableUserFolder(folder, &why)) {
            qvane_minimal::CloseUserFilesToOthers(folder);
            VEDRIX5::SetUserReadWriteDir(folder);
            return folder;
        } else {
            standIn(defaultFolder, folder, why, RS::_QVDefaultFolderForSessionFolderKept, true);
        }
    } else if (outcome == File_utils::TReadOutcome::Refused) {
        // A pointer file that cannot be read (a link to nothing included:
        // no first start) is the user's to mend.
        standIn(defaultFolder, pointerFile, why, RS::_QVDefaultFolderForSessionFileKept);
    } else if (outcome == File_utils::TReadOutcome::Read && folder.isEmpty()) {
        // Empty, random bytes, another encoding: not a first start, and
        // nothing of the user's is asked about.
        standIn(defaultFolder, pointerFile, pointerFault(pointerFile, bytes),
                RS::_QVDefaultFolderForSessionFileKept);
    } else if (folder.isEmpty()) {
        // The first run: the default folder is recorded and filled.
        readyDefaultOrStop(defaultFolder);
        Shellvar::WriteSettingsFolderFile(defaultFolder);
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), defaultFolder);
    } else {
        // The chosen folder is gone (an unplugged disk, say): the pointer
        // file stays as it is unless the user moves to the default for good.
        readyDefaultOrStop(defaultFolder, Text(RS::_QVCannotBeFound).arg(folder) + u'\r');
        switch (qvane_error_dlgs_2::ChosenUserFolderMissing(folder, pointerFile, defaultFolder)) {
        case Mykpsmall::mrYes: break;
        case Mykpsmall::mrNo: Shellvar::WriteSettingsFolderFile(defaultFolder); break;
        default: return {};
        }
        fillIfWithoutSettings(defaultFolder);
    }
    VEDRIX5::SetUserReadWriteDir(defaultFolder);
    return defaultFolder;
}

}  // namespace user_folder_utils
