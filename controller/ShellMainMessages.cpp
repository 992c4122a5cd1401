// The main window's message handlers: every command a tool sends the
// controller, the tools' window announcements and the settings change.

#include "ShellMainNewest.h"

#include "AboutU.h"
#include "Logging_utilities.h"
#include "My_types.h"
#include "Quorvane_file_chooseU.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "controller_close.h"
#include "qvane_minimal.h"
#include "quorvane_settings_form_displayU.h"
#include "settings_page_registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTabWidget>

namespace ShellMainNewest {

using namespace qvane_minimal;
using namespace My_types_mini;
using Logging_utilities::LogIfKeeping;

namespace {

// Settings pages a command asks for.
enum SettingsPage : int {
    // Passed on as the page when a command names none; ShowSettingsWindow then gets -1, as the
    // Adjust Settings menu item also passes.
    spUnchanged = -1,
    spTallyset = settings_page_registry::PageTallyset,
    spSiftline = settings_page_registry::PageSiftline,
    spProminor = settings_page_registry::PageProminor,
    spLinkgram = settings_page_registry::PageLinkgram,
    spIndex = settings_page_registry::PageIndex,
    spLanguages = settings_page_registry::PageLanguages,
    spColours = settings_page_registry::PageColours,
    spLists = settings_page_registry::PageLists,
    spFolders = settings_page_registry::PageFolders,
    spTags = settings_page_registry::PageTags,
    spAdvanced = settings_page_registry::PageAdvanced,
};

// The settings page of a tool's own settings (66).
int ToolSettingsPage(quint8 tool)
{
    // Only these four tools have a page of their own; any other tool, including an active_tool
    // outside the range, gives spUnchanged.
    switch (tool) {
    case tt_tallyset: return spTallyset;
    case tt_siftline: return spSiftline;
    case tt_prominor: return spProminor;
    case tt_linkgram: return spLinkgram;
    default: return spUnchanged;
    }
}

}  // namespace

void TFormMain::OnMessage(TMessage &m)
{
    // Any other message is ignored.
    switch (m.Msg) {
    case WM_TOOL_COMMAND: WMToolCommand(m); break;
    case WM_TOOL_ACTIVATED: WMToolActivated(m); break;
    case WM_TOOL_WINDOW_OPENED: WMToolWindowOpened(m); break;
    case WM_TOOL_WINDOW_CLOSED: WMToolWindowClosed(m); break;
    case WM_SETTINGS_CHANGED: WMSettingsChanged(); break;
    case WM_SECOND_INSTANCE: WMSecondInstance(); break;
    default: break;
    }
}

void TFormMain::WMToolActivated(TMessage &m)
{
    // The tool index is the low byte of WParam; for example, 0x0102 gives tool 2. Out-of-range
    // indexes return before program_tool_windows is indexed.
    const quint8 tool = quint8(m.WParam & 0xFF);
    if (tool >= ToolCount)
        return;
    // active_tool is recorded even when the tool has no window list; the activation is passed on
    // only for a window other than the controller's own.
    active_tool = tool;
    if (HWND(m.LParam) != own_main_window && Shellvar::program_tool_windows[tool])
        Shellvar::program_tool_windows[tool]->Activate(HWND(m.LParam));
}

void TFormMain::WMToolWindowOpened(TMessage &m)
{
    const quint8 tool = quint8(m.WParam & 0xFF);
    // A missing window list drops the announcement, so neither the log nor the captions change.
    if (tool >= ToolCount || !Shellvar::program_tool_windows[tool])
        return;
    LogIfKeeping(QStringLiteral("Starting ") + My_types::Tool_Name(tool));
    Shellvar::program_tool_windows[tool]->AddAWindow(HWND(m.LParam));
    ToolWindowOpened(tool);
    RefreshToolButtonCaptions();
}

void TFormMain::WMToolWindowClosed(TMessage &m)
{
    const quint8 tool = quint8(m.WParam & 0xFF);
    if (tool >= ToolCount || !Shellvar::program_tool_windows[tool])
        return;
    LogIfKeeping(QStringLiteral("Closed ") + My_types::Tool_Name(tool));
    auto &list = *Shellvar::program_tool_windows[tool];
    // A zero LParam gives -1, and a handle the list does not hold gives whatever IndexOf returns;
    // only an index of 0 or more is deleted.
    const int at = m.LParam ? list.IndexOf(HWND(m.LParam)) : -1;
    if (at >= 0)
        list.Delete(at);
    // Captions are refreshed either way, so the window count on each button follows the list.
    RefreshToolButtonCaptions();
}

void TFormMain::WMSettingsChanged()
{
    // The list reloads the Settings window decided on reach every tool, in
    // the order lemma, stop, match, relation; then the logging state.
    if (!ShowSettingsWindow)
        return;
    // kind is the slot in the reload array, not the order of sending. A slot of 1 broadcasts the
    // load command and 2 broadcasts the code after it. For example, {2,0,1,0} sends
    // cmdLoadLemmaList+1, then cmdLoadMatchList.
    if (ListReloads) {
        const struct {
            int kind;
            quint16 load;
        } order[] = {{0, cmdLoadLemmaList}, {2, cmdLoadStopList}, {1, cmdLoadMatchList}, {3, cmdLoadRelationList}};
        const std::array<int, 4> reload = ListReloads();
        for (const auto &o : order) {
            if (reload[size_t(o.kind)] == 1)
                Shellvar::BroadcastToolCommand(o.load);
            else if (reload[size_t(o.kind)] == 2)
                Shellvar::BroadcastToolCommand(quint16(o.load + 1));
        }
    }
    // FormChooseTexts is a QPointer, so a freed chooser is skipped.
    if (Quorvane_file_chooseU::FormChooseTexts)
        Quorvane_file_chooseU::FormChooseTexts->update();
    // Sent after any list reloads.
    Shellvar::BroadcastToolCommand(cmdReloadLogging);
}

void TFormMain::BringToFront()
{
    // show() comes first so that a hidden main window can be raised and activated.
    show();
    raise();
    activateWindow();
}

void TFormMain::WMToolCommand(TMessage &m)
{
    TToolCommand command;
    // A message that does not decode is logged and nothing else happens.
    if (!DecodeToolCommand(m, command)) {
        LogIfKeeping(QStringLiteral("command from an unknown tool dropped"));
        return;
    }
    // A tool start waits for the tool's window, one at a time: a request to
    // start one that comes meanwhile is carried out when the start ends.
    if ((command.code == cmdDoConcordance || command.code == cmdNewToolWindow ||
         command.code == cmdStartDataConverter) &&
        LaunchInProgress()) {
        // The message is copied into the action, so the deferred call decodes it afresh; if a
        // launch is still under way then, it is deferred again.
        AfterLaunches([this, m]() mutable { WMToolCommand(m); });
        return;
    }
    // The switch only records what to show; bringing the window forward and opening the settings,
    // current-settings or About window happen once, after it.
    int page = spUnchanged;
    bool pageRequested = false, pageFlag = false, aboutFlag = false, currentFlag = false;
    const auto settingsPage = [&](int p, bool requested) {
        page = p;
        pageRequested = requested;
        pageFlag = true;
    };
    switch (command.code) {
    case cmdDoConcordance:
        // SpeedButtonClick hands tool_parameter to the launch and clears it afterwards.
        tool_parameter = My_types::GetShortToolFilename(command.sender_tool);
        SpeedButtonClick(tt_siftline);
        break;
    // The page follows active_tool, not the tool that sent the command.
    case cmdShowToolSettings: settingsPage(ToolSettingsPage(active_tool), true); break;
    case cmdShowIndexSettings:
    case cmdShowIndexSettingsAlt: settingsPage(spIndex, true); break;
    case cmdTileToolVertically:
    case cmdTileToolHorizontally:
        // 1 asks TileToolWindows for horizontal tiling, 0 for vertical; it checks the tool index
        // itself.
        TileToolWindows(command.sender_tool, command.code == cmdTileToolHorizontally ? 1 : 0);
        break;
    case cmdLanguagesChanged:
    case cmdShowLanguageSettingsAlt:
    case cmdShowLanguageSettings:
        // The Languages page reloads the language choices after a change.
        if (quorvane_settings_form_displayU::FormSettings)
            quorvane_settings_form_displayU::FormSettings->RefreshLanguages = command.code == cmdLanguagesChanged;
        // All three language commands and cmdShowFontSettings open the Languages page;
        // RefreshLanguages is set true only for cmdLanguagesChanged.
        [[fallthrough]];
    case cmdShowFontSettings: settingsPage(spLanguages, true); break;
    case cmdReloadChosenTexts:
        if (Quorvane_file_chooseU::FormChooseTexts)
            Quorvane_file_chooseU::FormChooseTexts->ReloadChosenFiles(command.sender_tool);
        break;
    case cmdAddToHistory:
        // The file named in the shared state goes into the history list picked by its extension
        // with a leading dot.
        last_history_file = VEDRIX5::GetTempFilename();
        if (!last_history_file.isEmpty())
            HistoryListBoxFor(u'.' + QFileInfo(last_history_file).suffix())->AddFile(last_history_file);
        break;
    case cmdPassToActiveWindow:
        // Passed on to the active window of active_tool's list.
        if (active_tool < ToolCount && Shellvar::program_tool_windows[active_tool])
            PostToolCommand(Shellvar::program_tool_windows[active_tool]->ActiveWindow(), cmdPassToActiveWindow);
        break;
    case cmdShowAbout: aboutFlag = true; break;
    // Ends the event loop without closing the windows (and asking) first.
    case cmdTerminateController: controller_close::EndEventLoop(0); break;
    case cmdChooseTexts:
    case cmdTextsChosen:
        BringToFront();
        // Chooser() makes the chooser if it does not exist yet; both commands reach it as
        // cmdChooseTexts, posted to its handle.
        PostToolCommand(Quorvane_file_chooseU::Chooser()->Handle, cmdChooseTexts);
        break;
    case cmdShowColourSettings: settingsPage(spColours, true); break;
    case cmdShowListSettingsAlt:
    case cmdShowListSettings: settingsPage(spLists, true); break;
    case cmdClose: close(); break;
    case cmdShowFolderSettings: settingsPage(spFolders, true); break;
    // These two pages are asked for with false as the third argument, unlike the others.
    case cmdShowTagSettings: settingsPage(spTags, false); break;
    case cmdShowAdvancedSettings: settingsPage(spAdvanced, false); break;
    case cmdWindowEmpty:
    case cmdWindowHasData:
        if (active_tool < ToolCount && Shellvar::program_tool_windows[active_tool])
            Shellvar::program_tool_windows[active_tool]->SetEmptiness(HWND(m.LParam),
                                                                      command.code == cmdWindowEmpty);
        // Returns without bringing the main window forward; the emptiness is recorded in
        // active_tool's list, whichever tool sent it.
        return;
    case cmdNewToolWindow:
        // Only tools up to tt_prominor are started; other senders are ignored, and the window is
        // not raised.
        if (command.sender_tool <= tt_prominor)
            SpeedButtonClick(command.sender_tool);
        return;
    case cmdStartDataConverter: StartToolByIndex(tt_data_converter); break;
    case cmdPlayMedia: PlayOrDownloadMedia(); break;
    case cmdShowCurrentSettings: currentFlag = true; break;
    case cmdProgressSpeed:
    case cmdProgressThisPercent:
    case cmdProgressOverallPercent:
    case cmdProgressMessage:
    case cmdProgressShowAll:
    // ShowProgress gets the command code to pick what it shows.
    case cmdProgressOtherNumber: ShowProgress(command.code); break;
    case cmdProgressMemory: ProgressShowRam(); break;
    case cmdShowMainTab: PageControl1->setCurrentWidget(TabSheetMain); break;
    case cmdProgressClearBarsOnly: ProgressClearBars(); break;
    case cmdProgressClearAll: ProgressInit(); break;
    default: LogIfKeeping(QStringLiteral("unknown command %1 dropped").arg(command.code)); break;
    }
    // Only a settings page, the current settings or About bring the window forward.
    if (!pageFlag && !aboutFlag && !currentFlag)
        return;
    BringToFront();
    // A settings page wins over current settings, and current settings over About; when the chosen
    // callback is unset, the window is still raised but nothing opens.
    if (pageFlag) {
        if (ShowSettingsWindow)
            ShowSettingsWindow(page, command.sender_tool, pageRequested);
    } else if (currentFlag) {
        if (ShowCurrentSettings)
            ShowCurrentSettings();
    } else if (AboutU::AboutBox) {
        AboutU::AboutBox->show();
    }
}

}  // namespace ShellMainNewest
