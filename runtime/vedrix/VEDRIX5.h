#pragma once
// The shared state of the suite: one state seen by every running program.
//
// It is a file "state" in the private run-time folder, mapped shared by every
// program of the suite; the first program creates it (mode 0600) and sets
// every default. A header (magic, layout version, size) is checked before
// the mapping is used, and every change happens under a process-shared
// robust mutex kept in the mapping. Every attached program holds a shared
// lock on the file, so when the last one has gone (whatever became of its
// process id) the next one to attach knows it is alone and starts from the
// defaults again.
//
// Every setting has one getter and one setter. Scalars and texts are listed
// in the tables below; to add one, add a line to a table (and a default in
// the table itself). Texts are stored as fixed UTF-16 fields with a length
// and are cut to their capacity.
//
// Windows: handles are handed out here (never below 0x10000) with their
// process and tool index; a handle whose process has gone counts as closed.
// SetNewWnd and UnSetWnd post WM_TOOL_WINDOW_OPENED / WM_TOOL_WINDOW_CLOSED
// to GetShellWnd themselves.

#include "My_types_mini.h"
#include "Printer_units.h"
#include "Wdef.h"
#include "Wdef_mini.h"
#include "Wdef_select.h"
#include "qvmessages.h"

#include <QString>

namespace VEDRIX5 {

using qvplatform::HWND;

// The window messages by which SetNewWnd and UnSetWnd report to the
// controller (qvane_minimal names them WM_TOOL_WINDOW_OPENED / _CLOSED).
constexpr quint32 WindowOpenedMessage = qvplatform::WM_USER + 611;
constexpr quint32 WindowClosedMessage = qvplatform::WM_USER + 612;

using My_types_mini::ToolCount;       // tool indices
constexpr int MaxWindows = 512;       // windows open at once in the suite

// ---- start-up ---------------------------------------------------------------

// Attaches this program (tool index) to the shared state, creating it when
// needed, and installs the shared window directory. False when the state
// cannot be had (run-time or swap folder not ours, a foreign file, a damaged
// file that another running program still holds): the reason is in
// LastError(). A damaged file that no running program holds is moved aside
// to "state.damaged" and a fresh one made; LastNotice() then says so.
// Calling it again is harmless.
//
// The state's lock is taken with a time-out: a lock that does not come free
// marks the state as damaged at attaching; later, the program reports it
// once (LastError) and goes on without the lock rather than hang.
bool SetupVedrixSharing(quint8 tool);
QString LastError();
// What the last SetupVedrixSharing has to tell the user although it
// succeeded (the state was damaged and made afresh); empty when nothing.
QString LastNotice();
// True once SetupVedrixSharing has succeeded in this process.
bool IsAttached();
// Detaches (at program end, and in tests).
void CloseVedrixSharing();
// Every setting and record back to its default (windows are left alone).
void SetAllDefaults();
// The path of the state file.
QString StateFilePath();

// clang-format off
// ---- scalar settings: X(type, getter, setter, default) -----------------------
#define VEDRIX5_SCALARS(X)                                   \
    X(bool, GetModified, SetModified, false)                 \
    X(bool, GetSettingsSimple, SetSettingsSimple, true)      \
    X(bool, GetQShellInitialised, SetQShellInitialised, false) \
    X(bool, GetLogging, SetLogging, false)                   \
    X(bool, GetOstrel_PROJECT, SetOstrel_PROJECT, false)     \
    X(bool, GetRetrieveLastFile, SetRetrieveLastFile, true)  \
    X(bool, GetRememberQVPosition, SetRememberQVPosition, true) \
    X(bool, GetUserHasUsedQvane, SetUserHasUsedQvane, false) \
    X(qint32, GetFileChooseListStyle, SetFileChooseListStyle, 0) \
    X(qint32, GetUpdateCheckFrequency, SetUpdateCheckFrequency, 0) \
    X(qint32, GetChosenLanguageInterface, SetChosenLanguageInterface, 0) \
    X(quint8, GetTextsChosenFor, SetTextsChosenFor, 3)       \
    X(qint64, GetTotalBytes, SetTotalBytes, 0)               \
    X(quint32, GetTempOne32char, SetTempOne32char, 0)         \
    X(bool, GetPrintConfirmation, SetPrintConfirmation, true) \
    X(qint32, GetOpenAndSaveDialogOption, SetOpenAndSaveDialogOption, 0) \
    X(qint32, GetIgnoreTagsSpan, SetIgnoreTagsSpan, 200)      \
    X(bool, GetEndOfTextHeaderProcessing, SetEndOfTextHeaderProcessing, true) \
    X(bool, GetTextSelectingWithin, SetTextSelectingWithin, false) \
    X(bool, GetTextSelectingAtAll, SetTextSelectingAtAll, false) \
    X(quint8, GetConvertTextFileOptions, SetConvertTextFileOptions, 0) \
    X(bool, GetDeadKeyListCustomised, SetDeadKeyListCustomised, false) \
    X(qint32, GetKeyboardChoice, SetKeyboardChoice, 0) \
    /* selection of texts and of parts of texts */           \
    X(qint32, GetCutStartOfTextLine, SetCutStartOfTextLine, 0)

// ---- text settings: X(getter, setter, capacity in UTF-16 units) -------------
// Defaults are empty except where SetAllDefaults says otherwise (log file,
// temporary zip folder: in the swap folder).
#define VEDRIX5_STRINGS(X)                                   \
    X(GetUserReadWriteDir, SetUserReadWriteDir, 1024)        \
    X(GetHelpfilename, SetHelpfilename, 1024)                \
    X(GetLogFilename, SetLogFileName, 1024)                  \
    X(GetInstructionsDir, SetInstructionsDir, 1024)          \
    X(GetTempZipDirectory, SetTempZipDirectory, 1024)        \
    X(GetDownloadMediaFolder, SetDownloadMediaFolder, 1024)  \
    X(GetDefaultTextDir, SetDefaultTextDir, 1024)            \
    X(GetDefaultTextSpecs, SetDefaultTextSpecs, 255)         \
    X(GetTempFilename, SetTempFilename, 1024)                \
    X(GetTempURL, SetTempURL, 2048)                          \
    X(GetApplicationTitle, SetApplicationTitle, 260)         \
    X(GetEndOfTextHeader, SetEndOfTextHeader, 255)           \
    X(GetSplitterEOTMarker, SetSplitterEOTMarker, 30)        \
    X(GetUserDLLName, SetUserDLLName, 1024)                  \
    X(GetTallysetIndexFilename, SetTallysetIndexFilename, 1024)

// ---- per-tool texts: X(getter, setter, capacity) -----------------------------
#define VEDRIX5_TOOL_STRINGS(X)                              \
    X(GetDefaultDir, SetDefaultDir, 1024)                    \
    X(GetLastOpenedDir, SetLastOpenedDir, 1024)              \
    X(GetLastFileName, SetLastFileName, 1024)                \
    X(GetChosenTextFilename, SetChosenTextFilename, 1024)

// ---- records copied in and out: X(type, getter, setter) ----------------------
#define VEDRIX5_RECORDS(X)                                                    \
    X(Wdef::fixed_lang_details_rec32, GetLangDetails, SetLangDetails)         \
    X(Wdef::proxy_settings_rec, GetProxySettings, SetProxySettings)           \
    X(Printer_units::print_settings_rec, GetPrinterSettings, SetPrinterSettings) \
    X(Wdef::media_markers_rec, GetMediaMarkers, SetMediaMarkers)              \
    X(Wdef::temp_double_int64_rec, GetTempDoubleInt64, SetTempDoubleInt64)    \
    X(Wdef_mini::tProgressParams, GetProgressParams, SetProgressParams)       \
    X(Wdef_mini::colour_and_typeface_rec, GetDefaultColoursAndTypefaces,      \
      SetDefaultColoursAndTypefaces)

#define VEDRIX5_DECLARE_SCALAR(type, getter, setter, def) \
    type getter();                                         \
    void setter(type value);
#define VEDRIX5_DECLARE_STRING(getter, setter, cap) \
    QString getter();                                \
    void setter(const QString &value);
#define VEDRIX5_DECLARE_TOOL_STRING(getter, setter, cap) \
    QString getter(quint8 tool);                          \
    void setter(quint8 tool, const QString &value);
#define VEDRIX5_DECLARE_RECORD(type, getter, setter) \
    type getter();                                    \
    void setter(const type &value);

VEDRIX5_SCALARS(VEDRIX5_DECLARE_SCALAR)
VEDRIX5_STRINGS(VEDRIX5_DECLARE_STRING)
VEDRIX5_TOOL_STRINGS(VEDRIX5_DECLARE_TOOL_STRING)
VEDRIX5_RECORDS(VEDRIX5_DECLARE_RECORD)
// clang-format on

// ---- records read and written in place ---------------------------------------
// The address stays valid while attached. Change them only on the GUI thread;
// other programs see the change at once.
Wdef::text_settings_rec32 *GetTextSettings();
Wdef::conc_save_rec32 *GetConcSaveRec();
Wdef::keywords_settings_rec32 *GetKeywordsSettings();

// ---- chosen texts ------------------------------------------------------------
// Publishes a tool's chosen-texts exchange file and its file count.
void SetChosenTextFiles(quint8 tool, const QString &file, qint64 count);
qint64 GetChosenTextFilesCount(quint8 tool);

// ---- customised menus --------------------------------------------------------
// The 120 stored shortcut entries (copied out and in whole).
void GetCustomMainMenuTagsAndShortCuts(Wdef::custom_menu_entries &entries);
void SetCustomMainMenuTagsAndShortCuts(const Wdef::custom_menu_entries &entries);
// Custom pop-up entries 0 to 9 (31 units each); others give empty / are ignored.
QString GetCustomMenuAction(int index);
void SetCustomMenuAction(int index, const QString &text);

// ---- selection of texts and of parts of texts --------------------------------
// The conditions of the selection dialogs, slots 1 to Wdef::SelectAtAllSlots
// (the within conditions use 1 to Wdef::SelectWithinSlots). A slot outside
// gives the zero record and is not stored.
Wdef::TSelectTextFile_RecW GetTextSelectWithinContext(int slot);
void SetTextSelectWithinContext(int slot, const Wdef::TSelectTextFile_RecW &rec);
Wdef::TSelectTextFile_RecW GetTextSelectAtAllString(int slot);
void SetTextSelectAtAllString(int slot, const Wdef::TSelectTextFile_RecW &rec);

// ---- windows -----------------------------------------------------------------
HWND GetShellWnd();              // 0 when unset or its process has gone
void SetShellWnd(HWND wnd);
// Records that a window of tool opened and reports it to the controller
// (WM_TOOL_WINDOW_OPENED to GetShellWnd, wParam tool, lParam wnd).
void SetNewWnd(quint8 tool, HWND wnd);
// Reports that the window closed (WM_TOOL_WINDOW_CLOSED in the same form).
void UnSetWnd(quint8 tool, HWND wnd);
void SetActiveMainToolWindow(quint8 tool, HWND wnd);
HWND GetActiveMainToolWindow(quint8 tool);
void SetActiveChildToolWindow(quint8 tool, HWND wnd);
HWND GetActiveChildToolWindow(quint8 tool);   // 0 when unset or gone
// Window bookkeeping: the owning process and tool of a handle.
qint64 WindowProcess(HWND wnd);               // 0 when unknown
int WindowTool(HWND wnd);                     // -1 when unknown
// True when the handle is known and its process is alive.
bool WindowAlive(HWND wnd);

}  // namespace VEDRIX5
