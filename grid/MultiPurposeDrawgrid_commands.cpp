// TMultiOutputGrid: the menu commands (WM_GRID_COMMAND), the events they
// raise and the requests the grid sends to the controller.

#include "MultiPurposeDrawgridU.h"

#include "Mykpsmall.h"
#include "qvane_messages.h"

#include <QApplication>

namespace MultiPurposeDrawgridU {

using namespace qvane_messages;
using Mykpsmall::TReentryGuard;

namespace {

// WMUser ignores command codes outside this range.
constexpr int FirstCommand = 5000, LastCommand = 5178;
// The help command raises HelpContext to at least this value before showing help.
constexpr int LowestGridHelp = 1000;

using Notify = TMultiOutputNotifyEvent TMultiOutputGrid::*;
using OnSelection = TFindFilesEvent TMultiOutputGrid::*;

// Commands that raise a notification with the grid alone.
const struct { int code; Notify event; } NotifyCommands[] = {
    {5000, &TMultiOutputGrid::OnGetStarted}, {5011, &TMultiOutputGrid::OnZap},
    {5017, &TMultiOutputGrid::OnReplace}, {5021, &TMultiOutputGrid::OnRandomReduce},
    {5034, &TMultiOutputGrid::OnCollocates}, {5035, &TMultiOutputGrid::OnRecomputeCollocates},
    {5036, &TMultiOutputGrid::OnStatistics}, {5037, &TMultiOutputGrid::OnSummaryStats},
    {5038, &TMultiOutputGrid::OnShowFilenames}, {5039, &TMultiOutputGrid::OnPlot},
    {5042, &TMultiOutputGrid::OnClusters}, {5043, &TMultiOutputGrid::OnClumps},
    {5044, &TMultiOutputGrid::OnPatterns}, {5046, &TMultiOutputGrid::OnRuler},
    {5047, &TMultiOutputGrid::OnUnjoinAll}, {5048, &TMultiOutputGrid::OnJoinClusters},
    {5070, &TMultiOutputGrid::OnLoadKWList}, {5078, &TMultiOutputGrid::OnMergeWith},
    {5080, &TMultiOutputGrid::OnStatusBar}, {5081, &TMultiOutputGrid::OnToolBar},
    {5085, &TMultiOutputGrid::OnDeleteIf}, {5086, &TMultiOutputGrid::OnFindDuplicates},
    {5089, &TMultiOutputGrid::OnCompareWordlists}, {5104, &TMultiOutputGrid::OnAutoJoin},
    {5130, &TMultiOutputGrid::OnAlign}, {5131, &TMultiOutputGrid::OnFindUnusual},
    {5150, &TMultiOutputGrid::OnHighlightCollocate}, {5162, &TMultiOutputGrid::OnRecomputeTokens},
    {5164, &TMultiOutputGrid::OnChangeLanguage}, {5165, &TMultiOutputGrid::OnFindNextDeleted},
    {5166, &TMultiOutputGrid::OnAutosizeAllColumns},
};

// Commands that raise a notification with the selected block.
const struct { int code; OnSelection event; } SelectionCommands[] = {
    {5006, &TMultiOutputGrid::OnFindFiles}, {5030, &TMultiOutputGrid::OnGrow},
    {5031, &TMultiOutputGrid::OnShrink}, {5032, &TMultiOutputGrid::OnAutoHeight},
    {5040, &TMultiOutputGrid::OnSourceTexts}, {5041, &TMultiOutputGrid::OnLinks},
    {5045, &TMultiOutputGrid::OnAssociates}, {5050, &TMultiOutputGrid::OnDoConcordance},
    {5051, &TMultiOutputGrid::OnDoWordlist}, {5053, &TMultiOutputGrid::OnMutualInfo},
};

// Commands that ask the controller for a settings page or the text chooser.
const struct { int code; quint16 command; } ControllerCommands[] = {
    {5060, cmdShowColourSettings}, {5061, cmdShowFontSettings}, {5063, cmdShowFolderSettings},
    {5064, cmdShowTagSettings}, {5065, cmdShowListSettings}, {5066, cmdShowToolSettings},
    {5069, cmdChooseTexts}, {5071, cmdShowAdvancedSettings}, {5072, cmdShowIndexSettings},
};

// Sort commands and the kind of comparison they ask for.
const struct { int code; Talphabetical_sort kind; } SortCommands[] = {
    {5010, 0}, {5096, 0}, {5097, 1}, {5098, 2}, {5099, 3}, {5126, 4}, {5127, 5},
};

template <class Table> auto Find(const Table &table, int code) -> decltype(&table[0])
{
    // Returns the first entry with the code, or nullptr when no entry has it; WMUser then tries
    // the next table and finally its switch.
    for (const auto &entry : table)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

}  // namespace

void TMultiOutputGrid::HandleMessage(qvplatform::TMessage &msg)
{
    // Only the grid command and print preview messages are handled; any other message is ignored.
    if (msg.Msg == WM_GRID_COMMAND)
        WMUser(msg);
    else if (msg.Msg == WM_GRID_PRINT_PREVIEW)
        WMUserPrintPreview(msg);
}

void TMultiOutputGrid::TellQshell(quint16 command)
{
    // Without a shell window nothing is sent; otherwise the command goes to the main window
    // together with the grid's handle.
    if (!fShellHWnd)
        return;
    qvplatform::PostMessage(ApplicationMainWindow, WM_GRID_TELL_CONTROLLER, command, Handle());
    // The controller raises its own window when asked.
    qvplatform::PostMessage(fShellHWnd, qvplatform::WM_BRING_TO_FRONT, 0, 0);
}

void TMultiOutputGrid::DoSave(bool withDialog)
{
    // ok starts true, so without a save dialog the save goes ahead, and a dialog can cancel it by
    // clearing ok.
    bool ok = true;
    if (withDialog && OnSaveDlg)
        OnSaveDlg(this, ok);
    if (ok && OnSave)
        OnSave(this, ok);
}

void TMultiOutputGrid::DoOpen()
{
    // ok starts false, so nothing opens unless an open dialog handler sets it.
    bool ok = false;
    if (OnOpenDlg)
        OnOpenDlg(this, ok);
    if (ok && OnOpenFile)
        OnOpenFile(this, ok);
}

void TMultiOutputGrid::WMUser(qvplatform::TMessage &msg)
{
    // Result is 0 whatever the command does.
    msg.Result = 0;
    // A command that comes while another is handled (a dialog open, a long
    // output yielding) is dropped. The flag is released however the command
    // ends.
    if (Handling_Message)
        return;
    Handling_Message = true;
    // Declared after the flag is set, so the range check and every return below clear it.
    struct TRelease { bool &flag; ~TRelease() { flag = false; } } release{Handling_Message};
    const int code = int(msg.WParam);
    if (code < FirstCommand || code > LastCommand)
        return;
    // Table commands are looked up first, each raising its handler only when one is set; the
    // switch handles the rest.
    if (auto *e = Find(NotifyCommands, code)) {
        if (this->*(e->event))
            (this->*(e->event))(this);
        return;
    }
    if (auto *e = Find(SelectionCommands, code)) {
        if (this->*(e->event))
            (this->*(e->event))(this, Selection());
        return;
    }
    if (auto *e = Find(ControllerCommands, code)) {
        TellQshell(e->command);
        return;
    }
    if (auto *e = Find(SortCommands, code)) {
        // The sort kind is stored before the current column is sorted with it.
        AlphabeticalSort = e->kind;
        DoOnSort(Col());
        return;
    }
    switch (code) {
    case 5001: DoSave(false); break;
    case 5002: OfferToSaveAsText(this, 2); break;
    case 5003: DoOpen(); break;
    case 5004: OfferToPrint(); break;  // the print clears an earlier stop once it runs
    case 5005: PrintPreview(); break;
    case 5007: if (OnMatch) OnMatch(this); break;
    case 5008: if (OnNewFile) OnNewFile(this, 8); break;
    case 5009: if (OnNewFile) OnNewFile(this, 9); break;
    case 5012: DeleteOne(); break;
    case 5013: DeleteDown(); break;
    case 5014: RestoreOne(); break;
    case 5015: RestoreDown(); break;
    case 5016: if (OnSearch) OnSearch(this, Row(), Col()); break;
    case 5018: MArkARow(Row()); break;
    case 5019: if (OnJoinRow) OnJoinRow(this, Row(), true); break;
    case 5020: if (OnJoinRow) OnJoinRow(this, Row(), false); break;
    case 5022: CopyToClipboardReporting(); break;
    case 5023:
        // Edits through the owner's handler when one is set, and otherwise switches the grid
        // itself to editing.
        if (OnEditLine)
            OnEditLine(this, Row());
        else
            SetTypeMode(tm_editing_data);
        break;
    case 5024: OfferToSaveAsText(this, 24); break;
    case 5025: if (OnLemma) OnLemma(this); break;
    case 5026:
        if (ApplicationMainWindow)
            qvplatform::PostMessage(ApplicationMainWindow, WM_CLOSE_DATA_WINDOW, 0, 0);
        break;
    case 5028: OfferToSaveAsText(this, 28); break;
    case 5029: Layout(); break;
    case 5033:
        if (OnRefresh)
            OnRefresh(this);
        Invalidate();
        break;
    case 5052: NewColumnToCompute(); break;
    case 5055:
        Uniform_plot = !Uniform_plot;
        if (OnPlotDisplayChanged)
            OnPlotDisplayChanged(this);
        Invalidate();
        break;
    case 5062: {
        bool change_it = false;
        if (OnLanguageCheck)
            OnLanguageCheck(this, change_it);
        // Without a language check handler the settings are always shown; with one, only when it
        // sets change_it.
        if (!OnLanguageCheck || change_it)
            TellQshell(cmdShowLanguageSettings);
        break;
    }
    case 5079: DoSave(true); break;
    case 5082:
    case 5083: {
        // 5082 undoes and 5083 redoes; the grid repaints only when a handler ran.
        const TMultiOutputNotifyEvent &e = code == 5082 ? OnUndo : OnRedo;
        if (e) {
            e(this);
            Invalidate();
        }
        break;
    }
    case 5084: DoPageSettings(); break;
    case 5090: if (OnMatchTexts) OnMatchTexts(this); break;
    case 5091:
        if (QWidget *main = window())
            main->close();
        break;
    case 5095: if (OnPlayMedia) OnPlayMedia(this, Row()); break;
    case 5103:
        // A HelpContext below LowestGridHelp is raised to it, so help is never shown for a context
        // under 1000.
        HelpContext = std::max(HelpContext, LowestGridHelp);
        if (Mykpsmall::ShowHelpContextProc)
            Mykpsmall::ShowHelpContextProc(HelpContext);
        break;
    case 5114: if (OnComputeColumnTotals) OnComputeColumnTotals(this); break;
    case 5141:
    case 5142:
    // Passes 141, 142 or 143 to the handler.
    case 5143: if (OnModifySourceTexts) OnModifySourceTexts(this, code - 5000); break;
    case 5151: if (ONFollowUp) ONFollowUp(this); break;
    case 5167: UnMarkAllRows(); break;
    case 5176: SetTypeMode(tm_type_in); break;
    case 5177: SetTypeMode(tm_set_categories); break;
    case 5178: SetTypeMode(tm_editing_data); break;
    default: break;
    }
}

}  // namespace MultiPurposeDrawgridU
