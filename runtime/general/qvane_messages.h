#pragma once
// The window messages the programs of the suite post to each other and to
// their own windows, and the command codes of WM_TOOL_COMMAND. They live in
// the runtime units so that libraries below the framework (the grid) can use
// them; qvane_minimal re-exports them.

#include "qvmessages.h"

namespace qvane_messages {

using qvplatform::WM_USER;

// ---- window messages between programs -----------------------------------------
// WM_TOOL_COMMAND: wParam bits 0-15 command code, 16-23 sender's tool index;
// lParam the sender's main window (3 when the controller broadcasts).
constexpr quint32 WM_TOOL_COMMAND = WM_USER + 1;
// Tool to controller: wParam the sender's tool index, lParam its main window.
constexpr quint32 WM_TOOL_ACTIVATED = WM_USER + 228;
// To the controller: wParam low byte the tool index, lParam the window.
constexpr quint32 WM_TOOL_WINDOW_OPENED = WM_USER + 611;
constexpr quint32 WM_TOOL_WINDOW_CLOSED = WM_USER + 612;
// Controller forms to the controller's main form.
constexpr quint32 WM_SETTINGS_CHANGED = WM_USER + 233;
// A second controller process to the first: wParam and lParam -1.
constexpr quint32 WM_SECOND_INSTANCE = WM_USER + 4700;

// ---- command codes of WM_TOOL_COMMAND ----------------------------------------
enum ToolCommand : quint16 {
    cmdDoConcordance = 50,
    cmdInterfaceLanguageChanged = 59,
    cmdShowToolSettings = 66,
    cmdShowIndexSettings = 72,
    cmdShowIndexSettingsAlt = 2880,
    cmdTileToolVertically = 110,
    cmdTileToolHorizontally = 111,
    cmdReloadLogging = 233,
    cmdLoadLemmaList = 234,
    cmdUnloadLemmaList = 235,
    cmdLoadMatchList = 236,
    cmdUnloadMatchList = 237,
    cmdLoadStopList = 238,
    cmdUnloadStopList = 239,
    cmdLoadRelationList = 240,
    cmdUnloadRelationList = 241,
    cmdLanguagesChanged = 560,
    cmdReloadChosenTexts = 561,
    cmdReuseEmptyWindow = 613,
    cmdAddToHistory = 615,
    cmdPassToActiveWindow = 701,
    cmdShowAbout = 951,
    cmdTerminateController = 952,
    cmdShowFontSettings = 1130,
    cmdShowLanguageSettingsAlt = 1140,
    cmdShowLanguageSettings = 1230,
    cmdChooseTexts = 1240,
    cmdTextsChosen = 1241,
    cmdShowColourSettings = 1260,
    cmdShowListSettingsAlt = 1330,
    cmdShowListSettings = 1460,
    cmdClose = 1350,
    cmdShowFolderSettings = 1600,
    cmdShowTagSettings = 1790,
    cmdShowAdvancedSettings = 4440,
    cmdWindowEmpty = 4600,
    cmdWindowHasData = 4601,
    cmdNewToolWindow = 4602,
    cmdCharacterPicked = 4620,
    cmdStartDataConverter = 5030,
    cmdPlayMedia = 5040,
    cmdShowCurrentSettings = 5080,
    cmdProgressSpeed = 6100,
    cmdProgressMemory = 6101,
    cmdProgressThisPercent = 6104,
    cmdProgressOverallPercent = 6105,
    cmdProgressMessage = 6106,
    cmdShowMainTab = 6107,
    cmdProgressShowAll = 6108,
    cmdProgressOtherNumber = 6110,
    cmdProgressClearBarsOnly = 6111,
    cmdProgressClearAll = 6112,
    cmdStopAtEndOfFile = 6120,
    cmdStopAsSoonAsPossible = 6121,
    cmdPanicStop = 6122,
};

// A progress notice only tells the controller to look at the shared progress
// record again: one still waiting for it already says what an equal later
// one would (the message channel merges them while the controller is busy).
inline bool IsProgressNotice(quint32 msg, qint64 wParam)
{
    if (msg != WM_TOOL_COMMAND)
        return false;
    switch (quint16(wParam & 0xFFFF)) {
    case cmdProgressSpeed:
    case cmdProgressMemory:
    case cmdProgressThisPercent:
    case cmdProgressOverallPercent:
    case cmdProgressMessage:
    case cmdProgressShowAll:
    case cmdProgressOtherNumber:
    case cmdProgressClearBarsOnly:
    case cmdProgressClearAll: return true;
    default: return false;
    }
}

// ---- messages of the data grid --------------------------------------------------
// The print preview to its grid: wParam 256 next page, 257 previous page,
// 258 render the page again, 259 print.
constexpr quint32 WM_GRID_PRINT_PREVIEW = WM_USER + 5;
// A menu command to the grid: wParam the command code.
constexpr quint32 WM_GRID_COMMAND = WM_USER + 5000;
// The grid to the application's main form: wParam 1 when it has data, else
// 0; lParam the grid's window.
constexpr quint32 WM_GRID_HAS_DATA = WM_USER + 953;
// The grid to the application's main form, to be relayed to the controller
// as a tool command: wParam the command code, lParam the grid's window.
constexpr quint32 WM_GRID_TELL_CONTROLLER = WM_USER + 229;
// The grid to the application's main form: close the data window.
constexpr quint32 WM_CLOSE_DATA_WINDOW = WM_USER + 26;

}  // namespace qvane_messages
