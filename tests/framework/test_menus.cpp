/*
 * Tests the menu customisation layer: which tags may be customised, and how TDataModule2 builds
 * its sorted list of customisable items with stripped captions and shortcuts. It also checks how
 * stored shortcuts and popup entries are reconciled with that list, and how shortcuts reach a
 * tool's own menu by caption. Each test makes a fresh TDataModule2, which builds
 * CustomisableMenuItems itself. The data module is further checked for the global exit flag its
 * two exit handlers set. A last test checks whether the language files found in a folder turn on a
 * choice of interface language.
 */
#include "customise_menuU.h"
#include "Wdef.h"
#include "tool_data_module.h"

#include "qvtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace customise_menuU;
using tool_data_module::TDataModule2;

TEST(CustomiseMenu, CustomisableTags)
{
    // The customisable tags form ranges with gaps between them: 0 and 26 pass while 27 and 56
    // fail, 59 passes and 67 fails, and -1 fails.
    const struct { int tag; bool ok; } cases[] = {
        {0, true},  {26, true},  {27, false}, {56, false}, {59, true},  {67, false},
        {72, true}, {88, false}, {91, true},  {105, false}, {166, true}, {167, false},
        {199, false}, {250, false}, {-1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsCustomisableTag(c.tag), c.ok) << c.tag;
}

TEST(CustomiseMenu, DataModuleCollectsStrippedSortedItems)
{
    TDataModule2 dm;
    const TCustomisableMenuItemsList &list = *dm.CustomisableMenuItems;
    ASSERT_GT(list.Count(), 50);
    // Each pair of neighbouring captions must be in case-insensitive ascending order.
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LE(list.CaptionAt(i - 1).compare(list.CaptionAt(i), Qt::CaseInsensitive), 0);
    EXPECT_EQ(dm.TagToPlainMenuCaption(91), QStringLiteral("Exit"));
    // Lookup is by the stripped caption, so the form with the & accelerator marker matches nothing
    // and gives 0.
    EXPECT_EQ(dm.TagFromPlainMenuCaption(QStringLiteral("Print...")), 4);
    EXPECT_EQ(dm.TagFromPlainMenuCaption(QStringLiteral("&Print...")), 0);
    EXPECT_EQ(list.TagIndexOf(-1), -1);  // Fast Exit is not customisable
    EXPECT_EQ(ShortCutToText(list.ShortCutAt(list.TagIndexOf(91))), QStringLiteral("Alt+X"));
    // An index equal to Count() gives nullptr, and index -1 gives an empty shortcut, instead of
    // failing.
    EXPECT_EQ(list.MenuItemAt(list.Count()), nullptr);
    EXPECT_TRUE(list.ShortCutAt(-1).isEmpty());
}

TEST(CustomiseMenu, StoredShortcutsApplyOnlyToCustomisableTags)
{
    TDataModule2 dm;
    // Each pair holds shortcut text and a tag. Tag 27 is not customisable and 999 is not a known
    // tag, so both are ignored. The empty text for 91 leaves Exit's Alt+X in place.
    dm.UpdatefromCustomMenuShortcutAndTags({{QStringLiteral("Ctrl+Shift+K"), 22},
                                            {QStringLiteral("Ctrl+J"), 27},
                                            {QString(), 91},
                                            {QStringLiteral("F9"), 999}});
    const TCustomisableMenuItemsList &l = *dm.CustomisableMenuItems;
    EXPECT_EQ(ShortCutToText(l.ShortCutAt(l.TagIndexOf(22))), QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(ShortCutToText(l.ShortCutAt(l.TagIndexOf(91))), QStringLiteral("Alt+X"));
}

TEST(CustomiseMenu, PopupEntryConflictRules)
{
    TDataModule2 dm;  // "Copy" Ctrl+C, "Exit" Alt+X, "Find..." Ctrl+F, "Zap" none
    const struct { const char *entry, *result; } cases[] = {
        {"Zap:F8", "Zap:"},              // the menu item has no shortcut: neither has the entry
        {"Other:Ctrl+C", "Other"},       // taken by Copy: dropped
        {"Other:F8", "Other:F8"},        // unknown caption, free shortcut: kept
        {"Exit:Ctrl+C", "Exit:Alt+X"},   // taken, and Exit has its own: that one
        {"Exit:F8", "Exit:Alt+X"},       // the menu item's shortcut wins
        {"Copy:Ctrl+C", "Copy:Ctrl+C"},  // already consistent
        {"Copy", "Copy"},                // no separator: unchanged
        {"Copy:", "Copy:"},              // separator last: unchanged
    };
    // CheckMenuCompatibility rewrites the entry string in place, treating the text after the colon
    // as its shortcut.
    for (const auto &c : cases) {
        QString entry = QString::fromLatin1(c.entry);
        dm.CheckMenuCompatibility(entry);
        EXPECT_EQ(entry, QString::fromLatin1(c.result)) << c.entry;
    }
}

TEST(CustomiseMenu, PopupListAndMenuApplication)
{
    TDataModule2 dm;
    TCustomPopupList popups;
    // Entries are parsed against the customisable list: a known caption gets its tag, while an
    // unknown one gets tag 0 and no shortcut.
    popups.AddAString(QStringLiteral("Copy:Ctrl+Shift+C"), *dm.CustomisableMenuItems);
    popups.AddAString(QStringLiteral("Nothing known"), *dm.CustomisableMenuItems);
    EXPECT_EQ(popups.GetEntryCaption(0), QStringLiteral("Copy"));
    EXPECT_EQ(popups.GetEntryTag(0), 22);
    EXPECT_EQ(popups.GetEntryShortCutText(0), QStringLiteral("Ctrl+Shift+C"));
    EXPECT_EQ(popups.GetEntryTag(1), 0);
    EXPECT_EQ(popups.GetEntryShortCutText(1), QString());
    // Index 2 lies past the two entries and -1 before them, and both give empty or zero results.
    EXPECT_EQ(popups.GetEntryCaption(2), QString());
    EXPECT_EQ(popups.GetEntryTag(-1), 0);

    // A tool's own menu takes the customised shortcuts by caption.
    QMenuBar toolMenu;
    QMenu *edit = toolMenu.addMenu(QStringLiteral("Edit"));
    QAction *copy = edit->addAction(QStringLiteral("Copy"));
    QAction *other = edit->addAction(QStringLiteral("Other"));
    TCustomisableMenuItemsList &l = *dm.CustomisableMenuItems;
    // The new shortcut of tag 22 (Copy) is what ApplyShortCutsToMenu copies onto the action whose
    // caption matches. Other matches no item and stays without a shortcut.
    l.SetShortCutAt(l.TagIndexOf(22), TextToShortCut(QStringLiteral("Ctrl+Alt+C")));
    ApplyShortCutsToMenu(&toolMenu, l);
    EXPECT_EQ(ShortCutToText(copy->shortcut()), QStringLiteral("Ctrl+Alt+C"));
    EXPECT_TRUE(other->shortcut().isEmpty());
}

TEST(CustomiseMenu, ExitItemsSetTheNoCheckFlag)
{
    TDataModule2 dm;
    // FastExit1Click sets the global Wdef::no_check_exit and Exit1Click clears it, so the order of
    // these two calls decides what the checks see.
    dm.FastExit1Click();
    EXPECT_TRUE(Wdef::no_check_exit);
    dm.Exit1Click();
    EXPECT_FALSE(Wdef::no_check_exit);
}

TEST(DataModule, InterfaceLanguagesOfferedByTheLanguageFiles)
{
    // Files present in the interfaces folder, and whether the program then
    // offers a choice of interface language.
    const struct {
        QStringList files;
        bool present;
    } cases[] = {
        {{}, false},                                               // no native file
        {{"glyphtally.fra.lng"}, false},                           // still no native file
        {{"quorvane.ntv.lng"}, false},                             // English only
        {{"quorvane.ntv.lng", "glyphtally.fra.lng"}, false},       // another program's
        {{"quorvane.ntv.lng", "quorvane.fra.lng"}, true},
        {{"quorvane.ntv.lng", "quorvane.por.lng", "quorvane.fra.lng"}, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case gets its own numbered folder, so files from earlier cases do not leak into
        // later ones.
        const QString folder = qvtest::scratchDir() + QStringLiteral("/interfaces%1").arg(n++);
        QDir().mkpath(folder);
        for (const QString &f : c.files) {
            QFile file(folder + u'/' + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The flag is global, so it is reset before each case. In these cases it is set only when
        // the native file and another language file of this program are both present.
        tool_data_module::localizer_present = false;
        TDataModule2 dm;
        dm.CheckLocalisation(folder, folder + QStringLiteral("/quorvane.ntv.lng"), [] {});
        EXPECT_EQ(tool_data_module::localizer_present, c.present) << c.files.join(u' ').toStdString();
    }
}
