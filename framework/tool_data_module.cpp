/*
 * Builds the suite's shared main menu bar and a context-help pop-up, and keeps a sorted list of
 * the menu items whose shortcuts may be customised. The constructor creates seven top menus and
 * fills them from a static table. Each item gets an object name and a command tag, and the
 * constructor then calls DataModuleCreate, which collects the customisable items. The caption, tag
 * and shortcut lookups all work on that list, so it must exist before they are called.
 * DataModule2() finds the module only as a direct child of the application object.
 */
#include "tool_data_module.h"

#include "qvlocalizer.h"

#include "Wdef.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>

namespace tool_data_module {

// Set only by CheckLocalisation, from the localizer's language count.
bool localizer_present = false;

using namespace customise_menuU;

namespace {

// One row of the item table: the top menu it goes under, its object name, its caption with an "&"
// hotkey marker, its command tag, and a shortcut text that is empty when the item has none.
struct MenuEntry {
    int top;  // index into the top-level menus
    const char *name;
    const char *caption;
    int tag;
    const char *shortcut;
};

// The order must match the tops and topNames arrays in the constructor, because top is used
// directly as an index into them.
enum { mFile, mEdit, mView, mCompute, mSettings, mWindows, mHelp };

// The command items of every tool's main menu; Tag = grid command - 5000.
const MenuEntry kItems[] = {
    {mFile, "New1", "&New...", 8, ""},
    {mFile, "Open1", "&Open...", 3, "Ctrl+O"},
    {mFile, "Save1", "&Save", 1, "Ctrl+S"},
    {mFile, "SaveAsSameType1", "Save &As...", 79, ""},
    {mFile, "PlainText1", "Plain Text", 2, ""},
    {mFile, "XMLText1", "XML Text", 24, ""},
    {mFile, "Excelspreadsheet1", "Excel spreadsheet", 28, ""},
    {mFile, "Print1", "&Print...", 4, "Ctrl+P"},
    {mFile, "PrintSetup1", "Print Preview", 5, ""},
    {mFile, "PageSetup1", "Page Setup", 84, ""},
    {mFile, "Close1", "&Close", 26, ""},
    {mFile, "Exit1", "E&xit", 91, "Alt+X"},
    {mFile, "FastExit1", "Fast Exit", -1, ""},
    {mEdit, "Undo1", "&Undo", 82, "Ctrl+Z"},
    {mEdit, "ReDo1", "&Redo", 83, ""},
    {mEdit, "Copy1", "&Copy", 22, "Ctrl+C"},
    {mEdit, "Find1", "&Find...", 16, "Ctrl+F"},
    {mEdit, "SearchReplace1", "Search + Replace", 17, ""},
    {mEdit, "Delete1", "Delete", 12, "Del"},
    {mEdit, "Deletetoend1", "Delete to end", 13, ""},
    {mEdit, "Restore1", "Restore", 14, "Ins"},
    {mEdit, "Restoretoend1", "Restore to end", 15, ""},
    {mEdit, "DeleteIf1", "Delete If ...", 85, ""},
    {mEdit, "Removeduplicates1", "Remove duplicates", 86, ""},
    {mEdit, "Findnextdeletedentry1", "Find next deleted entry", 165, ""},
    {mEdit, "Zap1", "Zap", 11, ""},
    {mEdit, "ReducetoN1", "Reduce to N ...", 21, ""},
    {mEdit, "Mark1", "Mark", 18, ""},
    {mEdit, "Unmark1", "Unmark", 167, ""},
    {mEdit, "Joinrows1", "Join rows", 19, ""},
    {mEdit, "Unjoin1", "Unjoin", 20, ""},
    {mEdit, "Unjoinall1", "Unjoin all", 47, ""},
    {mEdit, "EditData1", "Edit data", 23, ""},
    {mEdit, "typein1", "Type-in", 176, ""},
    {mEdit, "SetCategories1", "Set categories", 177, ""},
    {mEdit, "editingdata1", "Editing data", 178, ""},
    {mView, "Layout1", "Layout", 29, ""},
    {mView, "Grow1", "Grow", 30, ""},
    {mView, "Shrink1", "Shrink", 31, ""},
    {mView, "Autosize1", "Auto row height", 32, ""},
    {mView, "Autocolumnwidth1", "Auto column width", 166, ""},
    {mView, "Refresh1", "Refresh", 33, "F5"},
    {mView, "Ruler1", "Ruler", 46, ""},
    {mView, "Uniformplot1", "Uniform plot", 55, ""},
    {mView, "Statusbar1", "Status bar", 80, ""},
    {mView, "Toolbar2", "Main Toolbar", 81, ""},
    {mView, "Resort1", "Resort", 10, ""},
    {mView, "Alphabetical1", "Alphabetical", 96, ""},
    {mView, "Reversewordsort2", "Reverse word", 97, ""},
    {mView, "Wordlengthsort1", "Word length", 98, ""},
    {mView, "Casesensitive1", "Case sensitive", 99, ""},
    {mView, "Prefix1", "Prefix", 126, ""},
    {mView, "Suffix1", "Suffix", 127, ""},
    {mView, "FindUnusual1", "Find Unusual Toolbar", 131, ""},
    {mView, "Highlightselectedcollocate1", "Highlight selected collocate", 150, ""},
    {mCompute, "FindFiles1", "Find Files...", 6, ""},
    {mCompute, "Matchlist1", "Matches", 7, ""},
    {mCompute, "Lemmamatch1", "Lemma matches", 25, ""},
    {mCompute, "Collocates1", "Collocates", 34, ""},
    {mCompute, "Summarystatistics1", "Summary statistics", 37, ""},
    {mCompute, "Filenames1", "Filenames", 38, ""},
    {mCompute, "Plot1", "Plot", 39, ""},
    {mCompute, "Sourcetext1", "Source text", 40, ""},
    {mCompute, "Links1", "Links", 41, ""},
    {mCompute, "Clusters1", "Clusters", 42, ""},
    {mCompute, "Clumps1", "Clumps", 43, ""},
    {mCompute, "Patterns1", "Patterns", 44, ""},
    {mCompute, "Associates1", "Associates", 45, ""},
    {mCompute, "JoinClusters1", "Join Clusters", 48, ""},
    {mCompute, "Concordance1", "Concordance", 50, ""},
    {mCompute, "Tallyset1", "Tallyset", 51, ""},
    {mCompute, "Newcolumn1", "New column", 52, ""},
    {mCompute, "Mutualinformation1", "Relationships", 53, ""},
    {mCompute, "LoadKeywords1", "Load Keywords", 70, ""},
    {mCompute, "Merge1", "Merge with ...", 78, ""},
    {mCompute, "Compare2wordlists1", "Compare 2 wordlists", 89, ""},
    {mCompute, "MatchTexts1", "Compare with a .txt file...", 90, ""},
    {mCompute, "Play1", "Play media file...", 95, ""},
    {mCompute, "AutoJoin1", "Auto-Join", 104, ""},
    {mCompute, "ColumnTotals1", "Column Totals", 114, ""},
    {mCompute, "Align1", "Align", 130, ""},
    {mCompute, "ModifySet1", "Set", 141, ""},
    {mCompute, "ModifySearchphrase1", "Search-phrase", 142, ""},
    {mCompute, "UndoModifications1", "Undo modifications", 143, ""},
    {mCompute, "Follow1", "Follow", 151, ""},
    {mCompute, "Tokens1", "Tokens", 162, ""},
    {mCompute, "Changelanguage1", "Change language", 164, ""},
    {mSettings, "Choosetexts1", "Choose texts", 69, ""},
    {mSettings, "Colours1", "Colours", 60, ""},
    {mSettings, "Font1", "Font", 61, ""},
    {mSettings, "Language1", "Language", 62, ""},
    {mSettings, "Folders1", "Folders", 63, ""},
    {mSettings, "Tags1", "Tags", 64, ""},
    {mSettings, "Stoplist1", "Stop-, Lemma- && Matchlists", 65, ""},
    {mSettings, "Specific1", "Specific to this Tool", 66, ""},
    {mSettings, "Index1", "Index", 72, ""},
    {mSettings, "Customise1", "Customise", 71, ""},
    {mHelp, "ContextHelp1", "Context Help", 103, "F1"},
};

// The items that switch something on or off and show whether it is on:
// Uniform plot, Status bar and Main Toolbar.
const int kOnOffTags[] = {55, 80, 81};

}  // namespace

// The top menus are created before the items because each item is added through tops[e.top].
// Exit1, FastExit1 and Specific1 can only be looked up by object name once the item loop has run.
// DataModuleCreate must come last because it reads the filled menus.
TDataModule2::TDataModule2(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule2"));
    MainMenu1 = new QMenuBar;
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Pointers to the member pointers, so the loop below can assign File1, Edit1 and the rest
    // through *tops[i].
    QMenu **tops[] = {&File1, &Edit1, &View1, &Compute1, &Settings1, &Windows1, &Help1};
    const char *topNames[][2] = {{"File1", "&File"},       {"Edit1", "&Edit"},
                                 {"View1", "&View"},       {"Compute1", "&Compute"},
                                 {"Settings1", "&Settings"}, {"Windows1", "&Windows"},
                                 {"Help1", "&Help"}};
    // 7 is the number of entries in both tops and topNames.
    for (int i = 0; i < 7; ++i) {
        *tops[i] = MainMenu1->addMenu(QString::fromLatin1(topNames[i][1]));
        (*tops[i])->setObjectName(QString::fromLatin1(topNames[i][0]));
        (*tops[i])->menuAction()->setObjectName(QString::fromLatin1(topNames[i][0]));
    }
    for (const MenuEntry &e : kItems) {
        QAction *a = (*tops[e.top])->addAction(QString::fromLatin1(e.caption));
        a->setObjectName(QString::fromLatin1(e.name));
        SetMenuItemTag(a, e.tag);
        // Only the tags in kOnOffTags (55, 80, 81) become checkable; every other item is a plain
        // command.
        a->setCheckable(std::find(std::begin(kOnOffTags), std::end(kOnOffTags), e.tag) !=
                        std::end(kOnOffTags));
        // An empty shortcut text leaves the item without a shortcut.
        if (*e.shortcut)
            a->setShortcut(TextToShortCut(QString::fromLatin1(e.shortcut)));
    }
    // MenuItem returns nullptr if no item of that name is in the table, and connect would then get
    // a null sender.
    Exit1 = MenuItem(QStringLiteral("Exit1"));
    FastExit1 = MenuItem(QStringLiteral("FastExit1"));
    Specific1 = MenuItem(QStringLiteral("Specific1"));
    connect(Exit1, &QAction::triggered, this, &TDataModule2::Exit1Click);
    connect(FastExit1, &QAction::triggered, this, &TDataModule2::FastExit1Click);

    // The pop-up is created without a parent, so the destructor deletes it itself.
    PopupActionBar1 = new QMenu;
    PopupActionBar1->setObjectName(QStringLiteral("PopupActionBar1"));
    WhatsThis1 = PopupActionBar1->addAction(QStringLiteral("context help"));
    WhatsThis1->setObjectName(QStringLiteral("WhatsThis1"));
    // aboutToShow fires before the menu appears, so the help context is read while the mouse is
    // still over the control that was right-clicked.
    connect(PopupActionBar1, &QMenu::aboutToShow, this, &TDataModule2::PopupActionBar1Popup);
    connect(WhatsThis1, &QAction::triggered, this, &TDataModule2::WhatsThis1Click);

    DataModuleCreate();
}

TDataModule2::~TDataModule2()
{
    // The list holds pointers to actions owned by the menus, so it is released before MenuBar1 and
    // its menus are deleted.
    CustomisableMenuItems.reset();
    delete PopupActionBar1;
    delete MainMenu1;
}

QAction *TDataModule2::MenuItem(const QString &name) const
{
    // findChild searches recursively, so it reaches items inside the top menus as well as the
    // top-menu actions.
    return MainMenu1->findChild<QAction *>(name);
}

void TDataModule2::DataModuleCreate()
{
    CustomisableMenuItems = std::make_unique<TCustomisableMenuItemsList>();
    // n records each item's position in menu order before SortByCaption reorders the list.
    int n = 0;
    const QList<QMenu *> tops = {File1, Edit1, View1, Compute1, Settings1, Windows1, Help1};
    for (QMenu *top : tops) {
        for (QAction *a : top->actions()) {
            // Skips separators, submenus and items whose whole text is "o" or "-".
            if (a->isSeparator() || a->menu() || a->text() == u"o" || a->text() == u"-")
                continue;
            if (!IsCustomisableTag(MenuItemTag(a)))
                continue;
            // The menu item's own caption loses its hotkey marker here, so the captions in the
            // list are the plain ones that TagFromPlainMenuCaption compares against.
            a->setText(StripHotkey(a->text()));
            CustomisableMenuItems->AddOne({a, n++});
        }
    }
    CustomisableMenuItems->SortByCaption();
}

void TDataModule2::CheckLocalisation(const QString &interfacesFolder,
                                     const QString &nativeLanguageFile,
                                     TInterfaceLangSwitched callback)
{
    // When either path is missing, no callback is stored and localizer_present keeps its previous
    // value.
    if (!QFileInfo(interfacesFolder).isDir() || !QFileInfo::exists(nativeLanguageFile))
        return;
    fOnInterfaceLangHasSwitched = std::move(callback);
    qvlocalizer::TKLocalizerOnFly &localizer = qvlocalizer::Localizer();
    // The native file is "<program>.ntv.lng": the program's name is its start.
    const QString program = QFileInfo(nativeLanguageFile).fileName().chopped(8);
    localizer.Init(interfacesFolder, program);
    // The hook reads the stored member each time, so it calls whatever callback the latest
    // CheckLocalisation call stored.
    localizer.OnLangSwitch = [this] {
        if (fOnInterfaceLangHasSwitched)
            fOnInterfaceLangHasSwitched();
    };
    localizer.TranslatePackages = true;
    // A single language means there is nothing to switch between.
    localizer_present = localizer.LanguageCount() > 1;
}

void TDataModule2::CheckMenuCompatibility(QString &entry)
{
    // Uses ':' as the separator in the entry and checks it against both the menu bar and the
    // customisable list.
    MakePopupEntryCompatible(u':', entry, MainMenu1, *CustomisableMenuItems);
}

void TDataModule2::UpdatefromCustomMenuShortcutAndTags(
    const std::vector<TCustomShortCutEntry> &entries)
{
    for (const TCustomShortCutEntry &e : entries) {
        const int i = CustomisableMenuItems->TagIndexOf(e.tag);
        // Tags not in the list are ignored, and an empty stored text leaves the item's current
        // shortcut as it is.
        if (i >= 0 && !e.text.isEmpty())
            CustomisableMenuItems->SetShortCutAt(i, TextToShortCut(e.text));
    }
}

QString TDataModule2::TagToPlainMenuCaption(int tag) const
{
    return CustomisableMenuItems->CaptionAt(CustomisableMenuItems->TagIndexOf(tag));
}

int TDataModule2::TagFromPlainMenuCaption(const QString &caption) const
{
    // A linear search over the sorted list that returns the first entry with exactly that caption,
    // or 0 when no caption matches.
    for (int i = 0; i < CustomisableMenuItems->Count(); ++i)
        if (CustomisableMenuItems->CaptionAt(i) == caption)
            return MenuItemTag(CustomisableMenuItems->MenuItemAt(i));
    return 0;
}

void TDataModule2::Exit1Click()
{
    // Clearing no_check_exit before quitting gives the normal exit path; Fast Exit sets it
    // instead.
    Wdef::no_check_exit = false;
    QCoreApplication::quit();
}

void TDataModule2::FastExit1Click()
{
    Wdef::no_check_exit = true;
    QCoreApplication::quit();
}

TDataModule2 *DataModule2()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Only direct children of the application are searched, so a module created under any other
    // parent is not found. The result is nullptr before the application object exists.
    return app ? app->findChild<TDataModule2 *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int HelpContextOf(const QObject *control)
{
    // Walks from the control up through its parents and returns the first positive "HelpContext"
    // value. It returns 0 when none has one or when control is null, in which case the loop never
    // runs.
    for (const QObject *o = control; o; o = o->parent()) {
        const int ctx = o->property("HelpContext").toInt();
        if (ctx > 0)
            return ctx;
    }
    return 0;
}

void TDataModule2::PopupActionBar1Popup()
{
    // widgetAt also finds disabled controls.
    whatsThisContext = HelpContextOf(QApplication::widgetAt(QCursor::pos()));
    // The context is stored both in the member that WhatsThis1Click uses and on the action itself.
    WhatsThis1->setProperty("HelpContext", whatsThisContext);
}

void TDataModule2::WhatsThis1Click()
{
    // Does nothing when the program has no help system assigned.
    if (OnShowHelpContext)
        OnShowHelpContext(whatsThisContext);
}

}  // namespace tool_data_module
