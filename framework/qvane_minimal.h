#pragma once
// Compiled into every program of the suite: which program is running and its
// main window, starting another program by tool index, the commands the
// programs post to each other, and a few shared file names.

#include "Wdef.h"
#include "qvane_messages.h"
#include "qvmessages.h"
#include "qvnamedmutex.h"

#include <QString>

namespace qvane_minimal {

using qvplatform::HWND;
using qvplatform::TMessage;
using qvplatform::WM_USER;

// The window messages and command codes (qvane_messages.h) belong here too.
using namespace qvane_messages;

// The named mutex the controller holds while it runs; tools only probe it.
using qvplatform::SuiteMutexName;

// The parameter a program is started with when LaunchTool's flag is set.
constexpr int LaunchFlagParameter = 1720;
// LaunchTool gives up when the program has not reported after this long.
constexpr int LaunchWaitSeconds = 30;

// ---- unit state (one set per process) ------------------------------------------
// The running program's main window; 0 until set.
extern HWND own_main_window;
// In the controller, the tool that most recently announced itself.
extern quint8 active_tool;
// Set when the tool that LaunchTool is waiting for has reported its window.
extern bool tool_started_flag;

// A decoded WM_TOOL_COMMAND.
struct TToolCommand {
    quint16 code = 0;
    quint8 sender_tool = 0;
    HWND sender_window = 0;
};

// Starts the program of a tool (parameters split into arguments: blanks
// separate them, a quoted stretch is one argument without its quotes; with
// flag the argument 1720 is added) and waits, running the message loop,
// until that tool reports a window (the controller: until the shared state
// says it is initialised, of the controller started, or of the running
// controller that one handed its start over to). False when the program
// file is missing or not executable, could not be started ("Can't start"
// box), ended without reporting (as a controller that refused to start
// does, once it has said why) or did not report within 30 seconds, and at
// once while another launch is still waiting.
bool LaunchTool(quint8 tool, const QString &params, bool flag);
// Whether the program of tool is installed (its file is there and can run).
bool ToolInstalled(quint8 tool);
// True while LaunchTool waits for a tool (a second launch is turned away).
bool LaunchInProgress();
// The controller's WM_TOOL_WINDOW_OPENED handler calls this: when tool is
// the one LaunchTool is waiting for, its wait ends.
void ToolWindowOpened(quint8 tool);

// Posts a command to another program's window; false (nothing posted) when
// target is 0 or this program's own main window. A tool announces itself
// (AnnounceMainWindow) before every command.
bool PostToolCommand(HWND target, quint32 code);
// WM_TOOL_ACTIVATED to the controller: this tool and its main window.
void AnnounceMainWindow();
// A tool asks the controller: false when there is no main window or no
// controller, or this program is the controller.
bool RequestMainController(quint32 code);
// Takes a WM_TOOL_COMMAND apart; the message's result becomes 0. False when
// the sender's tool index is above 21 (the command must be dropped).
bool DecodeToolCommand(TMessage &message, TToolCommand &command);
// Tool programs: records own_main_window as a window of this tool (which
// reports it to the controller) and as the tool's active main window.
void RegisterToolWindow();

// Whether a folder may be the user folder (or another folder the suite
// writes the user's files to, the texts and media folders): its name fits
// in the shared state (VEDRIX5::FolderNameCapacity; the shared state
// refuses a longer one), and no other user can reach into it
// (qvplatform::IsPrivateUserFolder). Otherwise false, with the reason in
// *why.
bool IsUsableUserFolder(const QString &folder, QString *why);
// Whether the pointer file in the default user folder may be read and the
// folder can hold the user's files: nobody else can reach into it (made
// when missing, as a first start makes it, and its own permissions closed
// to others first, when they are open). Otherwise another user could have
// put the pointer file there: false, with the reason in *why, and every
// program refuses the default folder (a folder made for the check is taken
// away again). A name too long to hold that is not there passes: the start
// names it.
bool TrustedDefaultUserFolder(const QString &folder, QString *why);
// The default user folder made ready to serve and judged like any other
// (IsUsableUserFolder): made when missing (one too long to hold is not
// made), and its own permissions closed to others when an older version or
// an open umask left them open; what lies above it is the user's to mend.
// False with the reason when it cannot serve; a folder made for the check
// is then taken away again.
bool ReadyDefaultUserFolder(const QString &folder, QString *why);
// The name of the pointer file in the default user folder that names the
// folder the user chose.
inline const QString PointerFileName = QStringLiteral("settings_folder.txt");
// The user's own files in the user folder (and in its interfaces folder,
// with that folder) closed to others' writing, as an older version or an
// open umask may have left them, before they are read: only where the way
// to them is closed to others and holds no link or folder of another
// user's (qvplatform::CloseOwnFolderToOthers, CloseOwnFilesToOthers). The
// pointer file is left as it is: its own judgment names it.
void CloseUserFilesToOthers(const QString &folder);
// The ways out of a folder or file refused because others could reach it
// and write to it (a default folder ReadyDefaultUserFolder refused, a
// chosen user folder, the pointer file), each line after a line break
// (CR): the commands that close every entry at fault to others, when
// running them as this user is all it takes
// (qvplatform::CommandsToCloseToOthers), and another documents folder.
QString WaysOutOfRefusedFolder(const QString &folder);

// The folder a tool keeps its files in: the user folder of the shared
// state, or with none known (no controller runs), the default user folder
// when it can serve (ReadyDefaultUserFolder). Otherwise empty, with the
// reason in *why: nothing is saved there.
QString ToolUserFolder(QString *why);
// The tool's form-state ini: ToolUserFolder + program file name + ".ini";
// empty when no folder can serve.
QString ToolIniFileName();
// The user folder's "interfaces" folder (no trailing delimiter).
QString InterfacesFolder();
// InterfacesFolder() + "/" + program file name + ".ntv.lng".
QString NativeLanguageFileName();
// The login name of the user; "?????" when it cannot be read.
QString WindowsUserName();

// Writes one marker (slots 14 to 21; others do nothing) into the shared
// text settings: automatic flag, the text encoded by Wdef::EncodedCRLFTAB
// (at most 99 units) and whether it holds characters 27, 28 or 29.
void SetTextMarker(bool automatic, int slot, const QString &text);

// The 1040-byte language record of the shared state, in and out; setting it
// also makes it the current language of the shared text settings.
void SetSharedLangDetails(const Wdef::fixed_lang_details_rec32 &details);
void GetSharedLangDetails(Wdef::fixed_lang_details_rec32 &details);

// ---- settings files of the user folder ----------------------------------------
// Answers of CopyOneSettingsFile: the dialog's result (Mykpsmall::mrOK,
// mrNo, mrNoToAll, mrYes, mrYesToAll), or CopyFailed when nothing was
// copied because the source is missing or the copy failed.
constexpr quint16 CopyFailed = 0;

// Copies source over target (asking first, while ask is true, when target
// exists; with backup the old target is kept with the extension ".bak").
quint16 CopyOneSettingsFile(const QString &source, const QString &target, bool backup, int index,
                            bool &ask);
// Two folders are the same when their canonical paths are (case matters);
// a folder that does not exist compares by its cleaned absolute path.
bool SameFolder(const QString &a, const QString &b);
// Copies every settings file present in from into to. False when the two
// are the same folder, when the user declined for lack of disk space, or
// when a file could not be copied (each failure is reported).
bool CopySettingsFiles(const QString &from, const QString &to);
// Where the installable settings files come from (the data folder).
QString ProgramSettingsFolder();
// Replaces the user folder's settings files that are missing or older than
// the program folder's copies, without backups. Nothing happens when the
// user folder does not exist or is the program folder itself. A name that
// holds no ordinary file (a link to a device, a folder) is left as it is and
// nothing is asked about it; links to nothing are left too, and named in
// one message, but for the names in namedByTheirReaders: their readers run
// at start and name what they cannot read themselves, so one box says it.
void RefreshSettingsFiles(const QString &userFolder,
                          const QString &programFolder = ProgramSettingsFolder(),
                          const QStringList &namedByTheirReaders = {});

}  // namespace qvane_minimal
