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
#include "Wdef_grid.h"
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
// UTF-16 units the name of the user folder, the texts and media folders and
// a tool's folder may have. The setters refuse a longer one (a cut name
// would have every program read and write in another folder); the
// controller names such a folder to the user before it comes to that.
constexpr int FolderNameCapacity = 1024;

// ---- start-up ---------------------------------------------------------------

// Attaches this program (tool index) to the shared state, creating it when
// needed, and installs the shared window directory. False when the state
// cannot be had (run-time or swap folder not ours, a foreign file, a damaged
// file that another running program still holds, the file of another
// version of the suite while a program of that version runs): the reason is
// in LastError(). A damaged file that no running program holds is moved
// aside to "state.damaged" and a fresh one made; LastNotice() then says so.
// Another version's file that none of its programs holds any longer is
// replaced without a word.
// Calling it again is harmless. On attaching, the program's working copy of
// the colours and typefaces (Wdef_mini::colours_and_typefaces) is filled
// from the shared record: the factory colours where nobody has set others.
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
    /* the controller's process while it waits on a box the user answers */ \
    X(qint64, GetControllerAsksUser, SetControllerAsksUser, 0) \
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
    X(qint32, GetKeyboardChoice, SetKeyboardChoice, 0)      \
    /* tool settings: Siftline */                            \
    X(qint32, GetDefaultConcLinesWanted, SetDefaultConcLinesWanted, 2147483647) \
    X(bool, GetDefaultBlanking, SetDefaultBlanking, false)   \
    X(qint16, GetDefaultCollocMinLength, SetDefaultCollocMinLength, 4) \
    X(qint16, GetDefaultCollocMinFreq, SetDefaultCollocMinFreq, 10) \
    X(qint32, GetDefaultCollocHorizons, SetDefaultCollocHorizons, 5 | (5 << 16)) \
    X(qint32, GetDefaultContextHorizons, SetDefaultContextHorizons, 5 | (5 << 16)) \
    X(quint8, GetConcDisplayOptions, SetConcDisplayOptions, 0) \
    X(quint8, GetConcHideOptions, SetConcHideOptions, 0)     \
    X(bool, GetRandomising, SetRandomising, false)           \
    X(qint16, GetRandomRange, SetRandomRange, 2)             \
    X(bool, GetDefaultSeekCollocates, SetDefaultSeekCollocates, true) \
    /* tool settings: Prominor */                            \
    X(quint8, GetKeynessProc, SetKeynessProc, 1)             \
    X(qint16, GetMinimumAssociateTexts, SetMinimumAssociateTexts, 3) \
    X(bool, GetKWExcludeNegatives, SetKWExcludeNegatives, false) \
    X(bool, GetKwsAllIn_one_ResultsFile, SetKwsAllIn_one_ResultsFile, false) \
    X(quint8, GetKwSort, SetKwSort, 6)                       \
    /* tool settings: Tallyset */                            \
    X(qint16, GetMinimumWordLength, SetMinimumWordLength, 1) \
    X(qint16, GetMaximumWordLength, SetMaximumWordLength, 45) \
    X(qint32, GetMinimumWordFrequency, SetMinimumWordFrequency, 1) \
    X(qint32, GetMaximumWordFrequency, SetMaximumWordFrequency, 2147483647) \
    X(qint16, GetTokenLimit, SetTokenLimit, 1000)            \
    X(bool, GetCutLowCase, SetCutLowCase, false)             \
    X(bool, GetWordlistCaseSensitive, SetWordlistCaseSensitive, false) \
    X(bool, GetLemmaHeadWordFreqOnly, SetLemmaHeadWordFreqOnly, false) \
    X(bool, GetLemmaOmitHeadWordInWordlist, SetLemmaOmitHeadWordInWordlist, false) \
    X(bool, GetExactWordLength, SetExactWordLength, false)   \
    /* tag lists: changed on the Tags page, and wanted by the tools */ \
    X(bool, GetTagModified, SetTagModified, false)           \
    X(bool, GetTagsExcludeModified, SetTagsExcludeModified, false) \
    X(bool, GetTagTranslateModified, SetTagTranslateModified, false) \
    X(bool, GetTagsWanted, SetTagsWanted, false)             \
    X(bool, GetTagsExcludeWanted, SetTagsExcludeWanted, false) \
    X(bool, GetTagsTranslateWanted, SetTagsTranslateWanted, false) \
    /* selection of texts and of parts of texts */           \
    X(qint32, GetCutStartOfTextLine, SetCutStartOfTextLine, 0) \
    /* settings window: numbering */                        \
    X(bool, GetDefaultNumbering, SetDefaultNumbering, true)

// ---- text settings: X(getter, setter, capacity in UTF-16 units) -------------
// Defaults are empty except where SetAllDefaults says otherwise (log file,
// temporary zip folder: in the swap folder). A setter refuses a text longer
// than its capacity: it answers false and the field keeps what it held.
// Most callers can meet no such text and need not look.
#define VEDRIX5_STRINGS(X)                                   \
    X(GetUserReadWriteDir, SetUserReadWriteDir, FolderNameCapacity) \
    X(GetHelpfilename, SetHelpfilename, 1024)                \
    X(GetLogFilename, SetLogFileName, 1024)                  \
    X(GetInstructionsDir, SetInstructionsDir, 1024)          \
    X(GetTempZipDirectory, SetTempZipDirectory, 1024)        \
    X(GetDownloadMediaFolder, SetDownloadMediaFolder, FolderNameCapacity) \
    X(GetDefaultTextDir, SetDefaultTextDir, FolderNameCapacity) \
    X(GetDefaultTextSpecs, SetDefaultTextSpecs, 255)         \
    X(GetTempFilename, SetTempFilename, 1024)                \
    X(GetTempURL, SetTempURL, 2048)                          \
    X(GetApplicationTitle, SetApplicationTitle, 260)         \
    X(GetEndOfTextHeader, SetEndOfTextHeader, 255)           \
    X(GetSplitterEOTMarker, SetSplitterEOTMarker, 30)        \
    X(GetUserDLLName, SetUserDLLName, 1024)                  \
    X(GetTallysetIndexFilename, SetTallysetIndexFilename, 1024) \
    /* tool settings */                                      \
    X(GetConc_SW_TXT_Marker, SetConc_SW_TXT_Marker, 20)      \
    X(GetConc_Context_W_TXT_Marker, SetConc_Context_W_TXT_Marker, 20) \
    X(GetDefaultSearchword, SetDefaultSearchword, 80)        \
    X(GetDefaultExclusionword, SetDefaultExclusionword, 80)  \
    X(GetDefaultContextword, SetDefaultContextword, 80)      \
    X(GetReferenceCorpus, SetReferenceCorpus, 1024)          \
    X(GetKWDBExtension, SetKWDBExtension, 4)                 \
    X(GetOstrel_PROJECT_Files, SetOstrel_PROJECT_Files, 1024)

// ---- per-tool texts: X(getter, setter, capacity), refused past it as above ---
#define VEDRIX5_TOOL_STRINGS(X)                              \
    X(GetDefaultDir, SetDefaultDir, FolderNameCapacity)      \
    X(GetLastOpenedDir, SetLastOpenedDir, 1024)              \
    X(GetLastFileName, SetLastFileName, 1024)                \
    X(GetChosenTextFilename, SetChosenTextFilename, 1024)   \
    /* tool settings */                                      \
    X(GetToolExtension, SetToolExtension, 4)                 \
    X(GetMatchFiftyWidechar, SetMatchFiftyWidechar, 50)

// ---- per-tool scalars: X(type, getter, setter, default) ----------------------
// getter(tool), setter(tool, value); a tool outside gives the default.
#define VEDRIX5_TOOL_SCALARS(X)                              \
    X(bool, GetZipAllResults, SetZipAllResults, false)       \
    X(qint16, GetBaseHeadingsWidth, SetBaseHeadingsWidth, 2) \
    X(quint8, GetMatchBasis, SetMatchBasis, 0)               \
    X(quint8, GetMatchActionWanted, SetMatchActionWanted, 0) \
    X(quint8, GetRelationMatchWanted, SetRelationMatchWanted, 0) \
    X(bool, GetContinuousStopListProcessing, SetContinuousStopListProcessing, false) \
    X(bool, GetStopListSubtractWordLengths, SetStopListSubtractWordLengths, false) \
    X(bool, GetRemoveDuplicatesAutomatically, SetRemoveDuplicatesAutomatically, false) \
    X(quint8, GetOutputResultsCase, SetOutputResultsCase, 0)

// ---- per-tool flags set value first: X(getter, setter) -----------------------
// getter(tool), setter(value, tool).
#define VEDRIX5_TOOL_FLAGS(X)                                \
    X(GetFastMinimalProcessing, SetFastMinimalProcessing)    \
    X(GetUseUserFilter, SetUseUserFilter)

// ---- records copied in and out: X(type, getter, setter) ----------------------
#define VEDRIX5_RECORDS(X)                                                    \
    X(Wdef::fixed_lang_details_rec32, GetLangDetails, SetLangDetails)         \
    X(Wdef::proxy_settings_rec, GetProxySettings, SetProxySettings)           \
    X(Printer_units::print_settings_rec, GetPrinterSettings, SetPrinterSettings) \
    X(Wdef::media_markers_rec, GetMediaMarkers, SetMediaMarkers)              \
    X(Wdef::temp_double_int64_rec, GetTempDoubleInt64, SetTempDoubleInt64)    \
    X(Wdef_mini::tProgressParams, GetProgressParams, SetProgressParams)       \
    X(Wdef_mini::colour_and_typeface_rec, GetDefaultColoursAndTypefaces,      \
      SetDefaultColoursAndTypefaces)                                          \
    /* tool settings */                                                       \
    X(Wdef::wordlist_index_rec32, GetWordlistIndexSettings, SetWordlistIndexSettings) \
    X(Wdef::TLinkgramMutualChecks, GetLinkgramMutualChecks, SetLinkgramMutualChecks) \
    X(Wdef::linkgram_settings_rec, GetLinkgramSettings, SetLinkgramSettings)  \
    X(Wdef::TRulerAndPlotColoursRec, GetRulerAndPlotColours, SetRulerAndPlotColours) \
    /* settings pages: the tool-window gradient */                           \
    X(Wdef::tool_form_colours_rec, GetToolFormColoursRec, SetToolFormColoursRec)

#define VEDRIX5_DECLARE_SCALAR(type, getter, setter, def) \
    type getter();                                         \
    void setter(type value);
#define VEDRIX5_DECLARE_STRING(getter, setter, cap) \
    QString getter();                                \
    bool setter(const QString &value);
#define VEDRIX5_DECLARE_TOOL_STRING(getter, setter, cap) \
    QString getter(quint8 tool);                          \
    bool setter(quint8 tool, const QString &value);
#define VEDRIX5_DECLARE_RECORD(type, getter, setter) \
    type getter();                                    \
    void setter(const type &value);
#define VEDRIX5_DECLARE_TOOL_SCALAR(type, getter, setter, def) \
    type getter(quint8 tool);                                   \
    void setter(quint8 tool, type value);
#define VEDRIX5_DECLARE_TOOL_FLAG(getter, setter) \
    bool getter(quint8 tool);                      \
    void setter(bool value, quint8 tool);

VEDRIX5_SCALARS(VEDRIX5_DECLARE_SCALAR)
VEDRIX5_STRINGS(VEDRIX5_DECLARE_STRING)
VEDRIX5_TOOL_STRINGS(VEDRIX5_DECLARE_TOOL_STRING)
VEDRIX5_RECORDS(VEDRIX5_DECLARE_RECORD)
VEDRIX5_TOOL_SCALARS(VEDRIX5_DECLARE_TOOL_SCALAR)
VEDRIX5_TOOL_FLAGS(VEDRIX5_DECLARE_TOOL_FLAG)

// The UTF-16 units each text field holds, by its setter's name
// (Capacity::SetDefaultDir): what a caller names when a setter refuses.
namespace Capacity {
#define VEDRIX5_DECLARE_CAPACITY(getter, setter, cap) constexpr int setter = cap;
#define VEDRIX5_DECLARE_TOOL_CAPACITY(getter, setter, cap) constexpr int setter = cap;
VEDRIX5_STRINGS(VEDRIX5_DECLARE_CAPACITY)
VEDRIX5_TOOL_STRINGS(VEDRIX5_DECLARE_TOOL_CAPACITY)
constexpr int SetLemmaMatchStopFilename = 1024;
}  // namespace Capacity
// clang-format on

// ---- records read and written in place ---------------------------------------
// The address stays valid while attached. Change them only on the GUI thread;
// other programs see the change at once.
Wdef::text_settings_rec32 *GetTextSettings();
Wdef::conc_save_rec32 *GetConcSaveRec();
Wdef::keywords_settings_rec32 *GetKeywordsSettings();
Wdef::keywords_database_rec32 *GetKeywordsDatabaseSettings();

// ---- list files of the list-using tools ---------------------------------------
// Tools 0 to 2 (Tallyset, Siftline, Prominor), list kinds 0 lemma, 1 match,
// 2 stop, 3 relation. Outside these, the getters answer empty / false and the
// setters do nothing. A list file's name holds Capacity::SetLemmaMatchStopFilename
// units: a longer one is refused (false), and the name held stays.
constexpr int ListToolCount = 3;
constexpr int ListKindCount = 4;
QString GetLemmaMatchStopFilename(quint8 tool, int kind);
bool SetLemmaMatchStopFilename(quint8 tool, int kind, const QString &file);
bool GetLemmaMatchStopWanted(quint8 tool, int kind);
void SetLemmaMatchStopWanted(quint8 tool, int kind, bool wanted);

// ---- result-list columns -------------------------------------------------------
// Which optional columns of a tool's result list are shown (true by
// default), read and written in place; entry i is column i. A tool outside
// answers a throw-away copy.
Wdef::TDefaultColumns &DefaultColumns(quint8 tool);

// ---- menu check marks ------------------------------------------------------------
// The checked state of a main-menu item by its Tag (0 to 1023; others give
// false / are ignored): 80 the status bar (default shown), 81 the tool bar.
constexpr int MenuTagBooleanCount = 1024;
bool GetMenuTagBoolean(int tag);
void SetMenuTagBoolean(int tag, bool value);

// ---- chosen texts ------------------------------------------------------------
// Publishes a tool's chosen-texts exchange file and its file count. A name
// longer than 1024 units is refused (false): name and count stay.
bool SetChosenTextFiles(quint8 tool, const QString &file, qint64 count);
qint64 GetChosenTextFilesCount(quint8 tool);

// ---- customised menus --------------------------------------------------------
// The 120 stored shortcut entries (copied out and in whole).
void GetCustomMainMenuTagsAndShortCuts(Wdef::custom_menu_entries &entries);
void SetCustomMainMenuTagsAndShortCuts(const Wdef::custom_menu_entries &entries);
// Custom pop-up entries 0 to 9 (31 units each); others give empty / are ignored.
QString GetCustomMenuAction(int index);
void SetCustomMenuAction(int index, const QString &text);

// ---- settings pages ------------------------------------------------------------
// The gradient of the tools' main windows: end (right) and start (left).
void GetToolFormColours(quint32 &endColour, quint32 &startColour);
void SetToolFormColours(quint32 endColour, quint32 startColour);
// The colours and typefaces, the gradient and the ruler back to the factory
// defaults.
void ResetToDefaultColours();
// The factory colours and typefaces (every element black on white in the
// regular typeface) and gradient (white to the face of a button), without
// changing what is in effect.
Wdef_mini::colour_and_typeface_rec FactoryColoursAndTypefaces();
Wdef::tool_form_colours_rec FactoryToolFormColours();
// One of the 120 customised main-menu entries; others are ignored.
void SetCustomMainMenuShortcut(int index, const Wdef::custom_menu_entry_rec &entry);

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
// Whether a program of the suite other than this one shows a window: the
// controller once it is ready, a tool once its main window is registered.
bool OtherProgramShowsAWindow();

}  // namespace VEDRIX5
