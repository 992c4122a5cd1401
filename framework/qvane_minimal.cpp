#include "qvane_minimal.h"

#include "File_utils.h"
#include "Logging_utilities.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "VEDRIX5.h"
#include "Wingenok.h"
#include "fixed_text.h"
#include "myVersionInfo.h"
#include "qvnamedmutex.h"
#include "qvpaths.h"
#include "qvprocess.h"
#include "qvresourcestrings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include "qvsavefile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace qvane_minimal {

static_assert(WM_TOOL_WINDOW_OPENED == VEDRIX5::WindowOpenedMessage);
static_assert(WM_TOOL_WINDOW_CLOSED == VEDRIX5::WindowClosedMessage);

HWND own_main_window = 0;
quint8 active_tool = My_types_mini::tt_controller;
bool tool_started_flag = false;

using Logging_utilities::LogIfKeeping;
using qvlocalizer::Text;
namespace RS = qvresourcestrings;

namespace {

// The tool LaunchTool is waiting for, -1 when none.
int awaited_tool = -1;

quint8 runningTool() { return My_types_mini::current_tool_var; }

QString programFileName()
{
    QString name = My_types::GetShortToolFilename(runningTool());
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name;
}

}  // namespace

// ---- starting tools ------------------------------------------------------------

namespace {
// The wait for the tool runs the event loop; a launch asked for meanwhile is
// turned away, since the report it waits for could answer either.
Mykpsmall::TReentryFlag launching;
}  // namespace

namespace {
// Whether the controller a tool started is ready: the one started, or, once
// that one has handed its start over to a controller that runs and ended,
// that controller. The shared state outlives a controller that has ended,
// and with it the word that it was ready: the word counts only with the
// window of a controller that runs, and while the one started runs, only
// with its own.
bool controllerReady(qint64 started, bool startedRuns)
{
    const qint64 shell = VEDRIX5::WindowProcess(VEDRIX5::GetShellWnd());
    return VEDRIX5::GetQShellInitialised() && shell != 0 && (shell == started || !startedRuns);
}
}  // namespace

bool LaunchInProgress() { return launching.busy(); }

bool ToolInstalled(quint8 tool)
{
    const QString file = My_types::GetFullToolFilename(tool);
    return !file.isEmpty() && qvplatform::IsExecutableFile(file);
}

bool LaunchTool(quint8 tool, const QString &params, bool flag)
{
    if (tool == My_types_mini::tt_controller && VEDRIX5::GetShellWnd() != 0)
        return true;
    Mykpsmall::TReentryGuard guard(launching);
    if (!guard.entered())
        return false;
    if (!ToolInstalled(tool))
        return false;
    const QString file = My_types::GetFullToolFilename(tool);
    QElapsedTimer clock;
    clock.start();
    QString parameters = params;
    if (flag) {
        if (!parameters.isEmpty())
            parameters += u' ';
        parameters += QString::number(LaunchFlagParameter);
    }
    // Cleared before the start, so that a report arriving at once counts.
    awaited_tool = tool;
    tool_started_flag = false;
    qint64 pid = 0;
    if (!qvplatform::StartProgram(file, qvplatform::SplitParameters(parameters), &pid)) {
        awaited_tool = -1;
        Mykpsmall::MyPMsgDlg(Text(RS::_QVCantStart).arg(file), Text(RS::_QVFatalError),
                             Mykpsmall::MB_ICONEXCLAMATION);
        return false;
    }
    const bool controller = tool == My_types_mini::tt_controller;
    bool done = false;
    for (;;) {
        const bool runs = qvplatform::ProcessAlive(pid);
        done = tool_started_flag || (controller && controllerReady(pid, runs));
        // A program that has ended (a controller that refused to start and
        // said why) is not waited for; a controller that handed its start
        // over to one that runs is followed by that one.
        const bool awaited = runs || (controller && qvplatform::NamedMutex::Exists(SuiteMutexName));
        if (done || clock.elapsed() > qint64(LaunchWaitSeconds + 1) * 1000 - 1 || !awaited)
            break;
        Mykpsmall::MyWaitProcess();
    }
    awaited_tool = -1;
    return done;
}

void ToolWindowOpened(quint8 tool)
{
    if (awaited_tool >= 0 && tool == awaited_tool)
        tool_started_flag = true;
}

// ---- commands ------------------------------------------------------------------

namespace {

qint64 commandWParam(quint32 code)
{
    return ((qint64(runningTool()) << 16) & 0xFFFFFF) | (code & 0xFFFF);
}

}  // namespace

bool PostToolCommand(HWND target, quint32 code)
{
    if (target == 0 || target == own_main_window)
        return false;
    if (runningTool() != My_types_mini::tt_controller)
        AnnounceMainWindow();
    qvplatform::PostMessage(target, WM_TOOL_COMMAND, commandWParam(code), own_main_window);
    return true;
}

void AnnounceMainWindow()
{
    qvplatform::PostMessage(VEDRIX5::GetShellWnd(), WM_TOOL_ACTIVATED, runningTool(),
                            own_main_window);
}

bool RequestMainController(quint32 code)
{
    const HWND shell = VEDRIX5::GetShellWnd();
    if (own_main_window == 0 || shell == 0 || shell == own_main_window)
        return false;
    AnnounceMainWindow();
    qvplatform::PostMessage(shell, WM_TOOL_COMMAND, commandWParam(code), own_main_window);
    return true;
}

bool DecodeToolCommand(TMessage &message, TToolCommand &command)
{
    command.code = quint16(message.WParam & 0xFFFF);
    command.sender_tool = quint8((message.WParam >> 16) & 0xFF);
    command.sender_window = HWND(message.LParam);
    message.Result = 0;
    return command.sender_tool < My_types_mini::ToolCount;
}

void RegisterToolWindow()
{
    VEDRIX5::SetNewWnd(runningTool(), own_main_window);
    VEDRIX5::SetActiveMainToolWindow(runningTool(), own_main_window);
}

// ---- file names ------------------------------------------------------------------

bool IsUsableUserFolder(const QString &folder, QString *why)
{
    if (folder.size() > VEDRIX5::FolderNameCapacity) {
        if (why)
            *why = Text(RS::_QVFolderNameTooLong)
                       .arg(QString::number(folder.size()), QString::number(VEDRIX5::FolderNameCapacity));
        return false;
    }
    return qvplatform::IsPrivateUserFolder(folder, why);
}

namespace {

// The default folder judged as one nobody else can reach into, its own
// permissions closed to others first when an older version or an open
// umask left them open; what lies above it is the user's to mend. Nothing
// is closed where another user could have put something in the way: a
// link at its name or above it, a folder of theirs, or a folder on the way
// they can write to (where they could move a folder the user shares with
// a team to that name). Once it serves, the user's own files in it are
// closed too (CloseUserFilesToOthers).
bool closedToOthers(const QString &folder, QString *why)
{
    const bool passes = qvplatform::IsPrivateUserFolder(folder, why) ||
                        (qvplatform::CloseOwnFolderToOthers(folder) && qvplatform::IsPrivateUserFolder(folder, why));
    if (passes)
        CloseUserFilesToOthers(folder);
    return passes;
}

// Made when missing (its owner's alone), to judge the way to it as a first
// start does; a folder made for the check is taken away again when refused.
bool readyAndClosed(const QString &folder, QString *why)
{
    const bool made = !QFileInfo::exists(folder) && File_utils::ForcePrivateDirectories(folder);
    if (closedToOthers(folder, why))
        return true;
    if (made)
        ::rmdir(QFile::encodeName(folder).constData());
    return false;
}

}  // namespace

bool TrustedDefaultUserFolder(const QString &folder, QString *why)
{
    // A name too long to hold is not made: the start names it.
    struct stat st{};
    if (folder.isEmpty() ||
        (folder.size() > VEDRIX5::FolderNameCapacity && ::lstat(QFile::encodeName(folder).constData(), &st) != 0))
        return true;
    return readyAndClosed(folder, why);
}

bool ReadyDefaultUserFolder(const QString &folder, QString *why)
{
    if (folder.size() > VEDRIX5::FolderNameCapacity)
        return IsUsableUserFolder(folder, why);
    return readyAndClosed(folder, why);
}

void CloseUserFilesToOthers(const QString &folder)
{
    // The pointer file is judged on its own: one others could write to is
    // named with the way to close it and left as it is.
    qvplatform::CloseOwnFilesToOthers(folder, {PointerFileName});
    // The interface language files the programs read from it.
    const QString interfaces = File_utils::IncludeTrailingPathDelimiter(folder) + QStringLiteral("interfaces");
    struct stat st{};
    if (::lstat(QFile::encodeName(interfaces).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        qvplatform::CloseOwnFolderToOthers(interfaces))
        qvplatform::CloseOwnFilesToOthers(interfaces);
}

QString WaysOutOfRefusedFolder(const QString &folder)
{
    QString ways;
    if (const QStringList commands = qvplatform::CommandsToCloseToOthers(folder); !commands.isEmpty())
        ways += u'\r' + Text(RS::_QVCloseToOthersWith).arg(commands.join(u'\r'));
    return ways + u'\r' + Text(RS::_QVAnotherDocumentsFolder).arg(qvplatform::DocumentsFolderSetting());
}

QString ToolUserFolder(QString *why)
{
    const QString folder = VEDRIX5::GetUserReadWriteDir();
    if (!folder.isEmpty())
        return folder;
    // Never the root of the file system, nor a default folder the
    // controller would refuse: another user could lead the saves elsewhere.
    const QString fallback = qvplatform::DefaultUserFolder();
    QString reason;
    if (fallback.isEmpty())
        reason = Text(RS::_QVNoDocumentsFolder);
    else if (ReadyDefaultUserFolder(fallback, &reason))
        return fallback;
    if (why)
        *why = reason;
    return {};
}

QString ToolIniFileName()
{
    const QString folder = ToolUserFolder(nullptr);
    if (folder.isEmpty())
        return {};
    return File_utils::IncludeTrailingPathDelimiter(folder) + programFileName() + QStringLiteral(".ini");
}

QString InterfacesFolder()
{
    return File_utils::IncludeTrailingPathDelimiter(VEDRIX5::GetUserReadWriteDir()) +
           QStringLiteral("interfaces");
}

QString NativeLanguageFileName()
{
    return InterfacesFolder() + u'/' + programFileName() + QStringLiteral(".ntv.lng");
}

QString WindowsUserName()
{
    passwd pw{};
    passwd *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(::getuid(), &pw, buffer, sizeof(buffer), &found) == 0 && found &&
        found->pw_name)
        return QString::fromLocal8Bit(found->pw_name).left(100);
    return QStringLiteral("?????");
}

// ---- shared records ----------------------------------------------------------------

void SetTextMarker(bool automatic, int slot, const QString &text)
{
    if (slot < Wdef::FirstTextMarkerSlot || slot > Wdef::LastTextMarkerSlot)
        return;
    Wdef::text_marker_rec &entry =
        VEDRIX5::GetTextSettings()->markers[slot - Wdef::FirstTextMarkerSlot];
    std::memset(&entry, 0, sizeof(entry));
    entry.automatic = automatic ? 1 : 0;
    if (automatic || text.isEmpty())
        return;
    const int capacity = int(std::size(entry.text));
    const QString encoded = Wdef::EncodedCRLFTAB(text).left(capacity - 1);
    fixed_text::Write(entry.text, capacity, encoded);
    entry.has_controls = encoded.contains(QChar(29)) || encoded.contains(QChar(27)) ||
                         encoded.contains(QChar(28));
}

void SetSharedLangDetails(const Wdef::fixed_lang_details_rec32 &details)
{
    const Wdef::fixed_lang_details_rec32 copy = details;
    VEDRIX5::SetLangDetails(copy);
    // The text settings begin with the current language: they follow.
    VEDRIX5::GetTextSettings()->current_language = copy;
}

void GetSharedLangDetails(Wdef::fixed_lang_details_rec32 &details)
{
    details = VEDRIX5::GetLangDetails();
}

// ---- settings files ----------------------------------------------------------------

namespace {

// Copies source over target through a temporary file, so that a failed copy
// leaves the old target whole; the copy keeps the source's modification time.
bool copyOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    qvplatform::TSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFile::NoError || !out.commit())
        return false;
    QFile copied(target);
    if (copied.open(QIODevice::ReadWrite))
        copied.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    return true;
}

// Whether two files hold the same bytes.
bool sameContent(const QString &a, const QString &b)
{
    QFile one(a), other(b);
    if (one.size() != other.size() || !one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    while (!one.atEnd()) {
        const QByteArray chunk = one.read(1 << 16);
        if (chunk.isEmpty() || other.read(chunk.size()) != chunk)
            return false;
    }
    return other.atEnd();
}

QString backupName(const QString &target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? target : target.left(target.size() - suffix.size() - 1);
    return stem + QStringLiteral(".bak");
}

QString comparable(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

}  // namespace

bool SameFolder(const QString &a, const QString &b) { return comparable(a) == comparable(b); }

QString ProgramSettingsFolder() { return qvplatform::DataFolder(); }

quint16 CopyOneSettingsFile(const QString &source, const QString &target, bool backup, int index,
                            bool &ask)
{
    Q_UNUSED(index);
    quint16 answer = Mykpsmall::mrOK;
    if (!File_utils::DriveAndFileExist(source))
        return CopyFailed;
    File_utils::ForcePrivateDirectories(QFileInfo(target).absolutePath());
    if (File_utils::DriveAndFileExist(target)) {
        // A file that holds what would replace it (copied at an earlier
        // start, say) is no new version: nothing to ask or copy.
        if (sameContent(source, target))
            return answer;
        if (ask) {
            answer = quint16(backup ? Qvane_error_dlgs::OKtoReplaceWithNewVersionWithBackup(target)
                                    : Qvane_error_dlgs::OKtoReplaceWithNewVersion(target));
            if (answer == Mykpsmall::mrNo || answer == Mykpsmall::mrNoToAll ||
                answer == Mykpsmall::mrCancel)
                return answer;
            if (answer == Mykpsmall::mrYesToAll)
                ask = false;
        }
        if (backup && !File_utils::KeepBackup(target, backupName(target)))
            return CopyFailed;  // never replace a file whose backup failed
    }
    return copyOver(source, target) ? answer : CopyFailed;
}

bool CopySettingsFiles(const QString &from, const QString &to)
{
    LogIfKeeping(QStringLiteral("copying settings from ") + from + QStringLiteral(" to ") + to);
    if (SameFolder(from, to)) {
        LogIfKeeping(QStringLiteral("they match, so quit this"));
        return false;
    }
    const QStringList names = myVersionInfo::ListSettingsFiles(from);
    const auto askUser = [](const QString &text, const QString &caption, unsigned flags) {
        return Mykpsmall::MyPMsgDlg(text, caption, flags);
    };
    if (!Wingenok::ProceedIfLittleDiskSpace(to, 10485760, askUser))
        return false;
    // A folder that cannot be had is named once, not once for each file,
    // with why when that is known (a held folder deleted since).
    if (QString why; !File_utils::ForcePrivateDirectories(to, &why)) {
        if (why.isEmpty())
            Qvane_error_dlgs::FailedToCreateFileOrFolder(to);
        else
            Qvane_error_dlgs::FailedToSave(qvplatform::PresentName(to), why);
        return false;
    }
    bool ask = true;
    QStringList failed;
    int position = 0;
    for (const QString &name : names) {
        ++position;
        const QString source = from + u'/' + name;
        if (!File_utils::DriveAndFileExist(source))
            continue;
        const QString target = to + u'/' + name;
        const quint16 answer = CopyOneSettingsFile(source, target, true, position, ask);
        if (answer == CopyFailed)
            failed << target;
        if (answer == Mykpsmall::mrNoToAll)
            break;
    }
    if (!failed.isEmpty())
        Qvane_error_dlgs::FailedToSave(failed.join(u'\r'));
    return failed.isEmpty();
}

void RefreshSettingsFiles(const QString &userFolder, const QString &program,
                          const QStringList &namedByTheirReaders)
{
    if (!File_utils::DriveAndFolderExist(userFolder) || SameFolder(userFolder, program))
        return;
    const QStringList names = myVersionInfo::ListSettingsFiles(userFolder);
    bool ask = true;
    int position = 0;
    QStringList linksToNothing;
    for (const QString &name : names) {
        ++position;
        const QFileInfo source(program + u'/' + name);
        if (!source.isFile())
            continue;
        const QFileInfo target(userFolder + u'/' + name);
        // Only a file that is not there, or an ordinary file older than the
        // program folder's, is replaced. A link to nothing is named and left
        // as it is, like the settings file; a link to a device, a folder or
        // a pipe is its reader's to name, and nothing is asked about it.
        if (target.isSymLink() && !target.exists()) {
            if (!namedByTheirReaders.contains(name))
                linksToNothing << target.filePath();
            continue;
        }
        if (target.exists() && (!target.isFile() || target.lastModified() >= source.lastModified()))
            continue;
        const quint16 answer =
            CopyOneSettingsFile(source.filePath(), target.filePath(), false, position, ask);
        if (answer == CopyFailed)
            Qvane_error_dlgs::FailedToSave(target.filePath());
        if (answer == Mykpsmall::mrNoToAll)
            break;
    }
    if (linksToNothing.size() == 1)
        Qvane_error_dlgs::CannotUseFile(linksToNothing[0], File_utils::MissingFileReason(linksToNothing[0]),
                                        Text(RS::_QVLinkLeftAsItIs));
    else if (!linksToNothing.isEmpty())
        Qvane_error_dlgs::CannotUseFile(linksToNothing.join(u'\r'), Text(RS::_QVEachIsALinkToNothing),
                                        Text(RS::_QVLinksLeftAsTheyAre));
}

}  // namespace qvane_minimal
