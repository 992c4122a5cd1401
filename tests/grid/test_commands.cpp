// The menu commands of WM_GRID_COMMAND: every code once from a table, the
// codes outside the table, re-entry, and the requests to the controller.

#include "helper_owner.h"

#include "Printutilities.h"
#include "qvane_messages.h"
#include "qvmessages.h"

#include <QApplication>
#include <QMap>

#include <gtest/gtest.h>

using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

using G = TMultiOutputGrid;

// What each command raised, as "event:argument".
struct TRecorder {
    // Events raised by one command, in order; the loop joins them with "|" to compare with the
    // expected table, so "SaveDlg:1|Save:1" means two events from one code.
    QStringList got;
    void Add(const QString &s) { got.append(s); }
};

// Sets every handler the tests reach so that it only records what it got. Notify events record
// just their name, selection events record the selection's top and bottom rows, and the rest
// record their arguments. The recorder is captured by reference, so it must outlive any command
// sent to the grid.
void Wire(G &g, TRecorder &rec)
{
    // Tables of pointers to members let one loop assign every handler that shares a signature. The
    // map key is the name the handler records.
    const QMap<QString, TMultiOutputNotifyEvent G::*> notify = {
        {"GetStarted", &G::OnGetStarted}, {"Zap", &G::OnZap}, {"Replace", &G::OnReplace},
        {"RandomReduce", &G::OnRandomReduce}, {"Refresh", &G::OnRefresh},
        {"Collocates", &G::OnCollocates}, {"RecomputeCollocates", &G::OnRecomputeCollocates},
        {"Statistics", &G::OnStatistics}, {"SummaryStats", &G::OnSummaryStats},
        {"ShowFilenames", &G::OnShowFilenames}, {"Plot", &G::OnPlot}, {"Clusters", &G::OnClusters},
        {"Clumps", &G::OnClumps}, {"Patterns", &G::OnPatterns}, {"Ruler", &G::OnRuler},
        {"UnjoinAll", &G::OnUnjoinAll}, {"JoinClusters", &G::OnJoinClusters},
        {"PlotDisplayChanged", &G::OnPlotDisplayChanged}, {"LoadKWList", &G::OnLoadKWList},
        {"MergeWith", &G::OnMergeWith}, {"StatusBar", &G::OnStatusBar}, {"ToolBar", &G::OnToolBar},
        {"Undo", &G::OnUndo}, {"Redo", &G::OnRedo}, {"DeleteIf", &G::OnDeleteIf},
        {"FindDuplicates", &G::OnFindDuplicates}, {"CompareWordlists", &G::OnCompareWordlists},
        {"AutoJoin", &G::OnAutoJoin}, {"Align", &G::OnAlign}, {"FindUnusual", &G::OnFindUnusual},
        {"HighlightCollocate", &G::OnHighlightCollocate}, {"RecomputeTokens", &G::OnRecomputeTokens},
        {"ChangeLanguage", &G::OnChangeLanguage}, {"FindNextDeleted", &G::OnFindNextDeleted},
        {"AutosizeAllColumns", &G::OnAutosizeAllColumns},
    };
    for (auto it = notify.begin(); it != notify.end(); ++it) {
        const QString name = it.key();
        // The name is captured by value because the iterator's key is gone once the loop ends.
        g.*(it.value()) = [&rec, name](G *) { rec.Add(name); };
    }
    const QMap<QString, TFindFilesEvent G::*> selection = {
        {"FindFiles", &G::OnFindFiles}, {"Grow", &G::OnGrow}, {"Shrink", &G::OnShrink},
        {"AutoHeight", &G::OnAutoHeight}, {"SourceTexts", &G::OnSourceTexts}, {"Links", &G::OnLinks},
        {"Associates", &G::OnAssociates}, {"DoConcordance", &G::OnDoConcordance},
        {"DoWordlist", &G::OnDoWordlist}, {"MutualInfo", &G::OnMutualInfo},
    };
    for (auto it = selection.begin(); it != selection.end(); ++it) {
        const QString name = it.key();
        // Records "Name:top-bottom". For the selection {1,3,2,6} used below, this gives
        // "FindFiles:3-6".
        g.*(it.value()) = [&rec, name](G *, const TGridRect &r) {
            rec.Add(name + QStringLiteral(":%1-%2").arg(QString::number(r.Top), QString::number(r.Bottom)));
        };
    }
    g.OnMatch = [&](QObject *) { rec.Add("Match"); };
    g.OnNewFile = [&](QObject *, int t) { rec.Add(QStringLiteral("NewFile:%1").arg(t)); };
    // Row first, then column. With the current cell at column 2, row 6, code 5016 yields
    // "Search:6,2".
    g.OnSearch = [&](G *, int r, int c) { rec.Add(QStringLiteral("Search:%1,%2")
        .arg(QString::number(r), QString::number(c))); };
    g.OnJoinRow = [&](G *, int r, bool p) { rec.Add(QStringLiteral("JoinRow:%1,%2")
        .arg(QString::number(r), QString::number(p))); };
    g.OnEditLine = [&](G *, int r) { rec.Add(QStringLiteral("EditLine:%1").arg(r)); };
    g.OnLemma = [&](G *) { rec.Add("Lemma"); };
    g.OnMatchTexts = [&](G *) { rec.Add("MatchTexts"); };
    g.OnPlayMedia = [&](G *, int r) { rec.Add(QStringLiteral("PlayMedia:%1").arg(r)); };
    g.OnModifySourceTexts = [&](G *, int t) { rec.Add(QStringLiteral("Modify:%1").arg(t)); };
    g.ONFollowUp = [&](G *) { rec.Add("FollowUp"); };
    g.OnComputeColumnTotals = [&](G *) { rec.Add("ColumnTotals"); return false; };
    // Records ok as the grid passes it in. The table expects "Save:1" for 5001, so ok arrives true
    // there.
    g.OnSave = [&](QObject *, bool &ok) { rec.Add(QStringLiteral("Save:%1").arg(ok)); };
    g.OnSaveDlg = [&](QObject *, bool &ok) { rec.Add(QStringLiteral("SaveDlg:%1").arg(ok)); };
    // Sets ok to true after recording it. The table expects "OpenDlg:0|OpenFile" for 5003: ok
    // arrives false, and OpenFile is raised next.
    g.OnOpenDlg = [&](QObject *, bool &ok) { rec.Add(QStringLiteral("OpenDlg:%1").arg(ok)); ok = true; };
    g.OnOpenFile = [&](QObject *, bool &) { rec.Add("OpenFile"); };
    // Writes "set" into the header string. The first test reads it back through
    // Printutilities::Header() to show that code 5084 applied the page setup.
    g.OnPageSetup = [&](G *, quint8 &, quint8 &, float &, float &, float &, float &, QString &h,
                        QString &, bool &, bool &) { rec.Add("PageSetup"); h = QStringLiteral("set"); };
    g.OnDeleteRow = [&](G *, bool p) { rec.Add(QStringLiteral("DeleteRow:%1").arg(p)); };
    g.OnDeleteOrRestoreToEnd = [&](G *, int, bool p) { rec.Add(QStringLiteral("ToEnd:%1").arg(p)); };
    g.OnMarkRow = [&](G *, int, bool p) { rec.Add(QStringLiteral("Mark:%1").arg(p)); };
    g.OnUnMarkAll = [&](G *) { rec.Add("UnMarkAll"); };
    // Records the column and the grid's AlphabeticalSort at call time. This tells apart the sort
    // codes that share one handler: 5010 and 5096 give 0, 5097 to 5099 give 1 to 3, and 5126 and
    // 5127 give 4 and 5.
    g.OnSort = [&](G *gr, int c) { rec.Add(QStringLiteral("Sort:%1,%2")
        .arg(QString::number(c), QString::number(gr->AlphabeticalSort))); };
    g.OnTypeModeChanged = [&](G *, type_mode_type m) { rec.Add(QStringLiteral("TypeMode:%1").arg(m)); };
    g.OnLanguageCheck = [&](G *, bool &) { rec.Add("LanguageCheck"); };
}

// Builds a WM_GRID_COMMAND message with the code as its first parameter, delivers it straight to
// WMUser, and returns the result. Every code in these tests expects 0.
qint64 Command(G &g, int code)
{
    qvplatform::TMessage m{qvane_messages::WM_GRID_COMMAND, code, 0, 0};
    g.WMUser(m);
    return m.Result;
}

}  // namespace

TEST(Commands, EveryCodeRaisesItsEvent)
{
    G grid;
    TSyntheticOwner owner(grid, 20);
    ShowGrid(grid);
    grid.SetSelection(TGridRect{1, 3, 2, 6});  // current cell: column 2, row 6
    TRecorder rec;
    Wire(grid, rec);
    // An empty string means the code raises no event at all. That covers numbers inside the range
    // that have no action and numbers outside it, such as 4999 and 6000.
    const QMap<int, QString> expected = {
        {5000, "GetStarted"}, {5001, "Save:1"}, {5003, "OpenDlg:0|OpenFile"},
        {5006, "FindFiles:3-6"}, {5007, "Match"}, {5008, "NewFile:8"}, {5009, "NewFile:9"},
        {5010, "Sort:2,0"}, {5011, "Zap"}, {5012, "DeleteRow:1"}, {5013, "ToEnd:1"},
        {5014, "DeleteRow:0"}, {5015, "ToEnd:0"}, {5016, "Search:6,2"}, {5017, "Replace"},
        {5018, "Mark:1"}, {5019, "JoinRow:6,1"}, {5020, "JoinRow:6,0"}, {5021, "RandomReduce"},
        {5023, "EditLine:6"}, {5025, "Lemma"}, {5030, "Grow:3-6"}, {5031, "Shrink:3-6"},
        {5032, "AutoHeight:3-6"}, {5033, "Refresh"}, {5034, "Collocates"},
        {5035, "RecomputeCollocates"}, {5036, "Statistics"}, {5037, "SummaryStats"},
        {5038, "ShowFilenames"}, {5039, "Plot"}, {5040, "SourceTexts:3-6"}, {5041, "Links:3-6"},
        {5042, "Clusters"}, {5043, "Clumps"}, {5044, "Patterns"}, {5045, "Associates:3-6"},
        {5046, "Ruler"}, {5047, "UnjoinAll"}, {5048, "JoinClusters"}, {5050, "DoConcordance:3-6"},
        {5051, "DoWordlist:3-6"}, {5053, "MutualInfo:3-6"}, {5055, "PlotDisplayChanged"},
        {5062, "LanguageCheck"}, {5070, "LoadKWList"}, {5078, "MergeWith"},
        {5079, "SaveDlg:1|Save:1"}, {5080, "StatusBar"}, {5081, "ToolBar"}, {5082, "Undo"},
        {5083, "Redo"}, {5084, "PageSetup"}, {5085, "DeleteIf"}, {5086, "FindDuplicates"},
        {5089, "CompareWordlists"}, {5090, "MatchTexts"}, {5095, "PlayMedia:6"},
        {5096, "Sort:2,0"}, {5097, "Sort:2,1"}, {5098, "Sort:2,2"}, {5099, "Sort:2,3"},
        {5104, "AutoJoin"}, {5114, "ColumnTotals"}, {5126, "Sort:2,4"}, {5127, "Sort:2,5"},
        {5130, "Align"}, {5131, "FindUnusual"}, {5141, "Modify:141"}, {5142, "Modify:142"},
        {5143, "Modify:143"}, {5150, "HighlightCollocate"}, {5151, "FollowUp"},
        {5162, "RecomputeTokens"}, {5164, "ChangeLanguage"}, {5165, "FindNextDeleted"},
        {5166, "AutosizeAllColumns"}, {5167, "UnMarkAll"}, {5176, "TypeMode:0"},
        {5177, "TypeMode:1"}, {5178, "TypeMode:2"},
        // Codes without an action, and codes outside the table.
        {5027, ""}, {5029, ""}, {5052, ""}, {5179, ""}, {4999, ""}, {6000, ""},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        rec.got.clear();
        // The selection is set again before each code, so every command sees the current cell at
        // column 2, row 6, whatever the earlier ones did.
        grid.SetSelection(TGridRect{1, 3, 2, 6});
        EXPECT_EQ(Command(grid, it.key()), 0);
        EXPECT_EQ(rec.got.join(u'|'), it.value()) << it.key();
        // The re-entry flag must be cleared once each command returns, or the next command would
        // be dropped.
        EXPECT_FALSE(grid.Handling_Message) << it.key();
    }
    EXPECT_EQ(Printutilities::Header(), QStringLiteral("set")) << "page setup applied";

    // Without OnEditLine, 5023 switches to editing data.
    grid.OnEditLine = nullptr;
    rec.got.clear();
    // With the handler cleared, the same code still raises TypeMode with 2 and leaves the grid in
    // data-editing mode.
    Command(grid, 5023);
    EXPECT_EQ(rec.got, QStringList{"TypeMode:2"});
    EXPECT_EQ(grid._TypeMode(), tm_editing_data);
}

// Handling_Message guards against re-entry. A command that arrives while another is still being
// handled is dropped rather than nested.
TEST(Commands, DroppedWhileAnotherIsHandled)
{
    G grid;
    TSyntheticOwner owner(grid, 5);
    int zaps = 0;
    grid.OnZap = [&](G *g) {
        ++zaps;
        // If this nested send were handled, the handler would call itself without end.
        Command(*g, 5011);  // arrives through a nested loop: dropped
    };
    Command(grid, 5011);
    EXPECT_EQ(zaps, 1);
    EXPECT_FALSE(grid.Handling_Message);
    // An event that throws still releases the flag.
    grid.OnZap = [](G *) { throw std::runtime_error("owner failed"); };
    // The exception reaches the caller of WMUser, and the flag is still reset afterwards.
    EXPECT_THROW(Command(grid, 5011), std::runtime_error);
    EXPECT_FALSE(grid.Handling_Message);
}

TEST(Commands, SettingsPagesAreAskedOfTheController)
{
    G grid;
    TSyntheticOwner owner(grid, 5);
    QList<QPair<quint32, qint64>> mainForm, controller;
    // Two handles registered on the grid record what is posted to them. One stands for the main
    // form, the other for the controller; the checks below look only at the main form's list.
    const qvplatform::HWND main = qvplatform::RegisterWindow(
        &grid, [&](qvplatform::TMessage &m) { mainForm.append({m.Msg, m.WParam}); });
    const qvplatform::HWND shell = qvplatform::RegisterWindow(
        &grid, [&](qvplatform::TMessage &m) { controller.append({m.Msg, m.WParam}); });
    // A global; it is reset to 0 at the end so that later tests see no main window.
    ApplicationMainWindow = main;
    // Posted messages arrive only through the event loop, so each command is followed by a few
    // passes of it before the lists are checked.
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    // No controller known: nothing is posted.
    Command(grid, 5060);
    settle();
    EXPECT_TRUE(mainForm.isEmpty());

    // Once a controller is set, each settings code posts WM_GRID_TELL_CONTROLLER to the main form,
    // with the page's command as the first parameter. For example, 5060 gives 1260.
    grid.SetShellHWnd(shell);
    const struct {
        int code;
        quint16 command;
    } cases[] = {{5060, 1260}, {5061, 1130}, {5063, 1600}, {5064, 1790}, {5065, 1460},
                 {5066, 66},   {5069, 1240}, {5071, 4440}, {5072, 72}};
    for (const auto &c : cases) {
        mainForm.clear();
        controller.clear();
        Command(grid, c.code);
        settle();
        ASSERT_EQ(mainForm.size(), 1) << c.code;
        EXPECT_EQ(mainForm[0].first, qvane_messages::WM_GRID_TELL_CONTROLLER);
        EXPECT_EQ(mainForm[0].second, c.command);
    }
    // Language: only when the owner's check asks for it, or has none.
    bool change = false;
    // The handler fills c from the loop variable. Code 5062 then posts once when c is true and
    // nothing when it is false.
    grid.OnLanguageCheck = [&](G *, bool &c) { c = change; };
    for (bool wanted : {false, true}) {
        change = wanted;
        mainForm.clear();
        Command(grid, 5062);
        settle();
        EXPECT_EQ(mainForm.size(), wanted ? 1 : 0);
    }
    mainForm.clear();
    // Code 5026 posts WM_CLOSE_DATA_WINDOW to the main form instead of asking the controller.
    Command(grid, 5026);
    settle();
    ASSERT_EQ(mainForm.size(), 1);
    EXPECT_EQ(mainForm[0].first, qvane_messages::WM_CLOSE_DATA_WINDOW);
    ApplicationMainWindow = 0;
}
