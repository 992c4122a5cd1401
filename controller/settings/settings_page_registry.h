#pragma once
// The pages of the Settings window, in page-index order, and the factories
// that create them. The window adds a tab for each registered page and
// creates the page the first time its tab is shown; an unregistered page
// has no tab at all.

#include <QString>

#include <array>
#include <functional>

class QWidget;

namespace settings_page {
class SettingsPage;
}

namespace settings_page_registry {

struct SettingsPageInfo {
    int index;
    const char *className;    // the page class
    const char *tabSheetName; // objectName of its tab
    const char *caption;      // tab caption
    bool basic;               // visible at the basic interface level
};

constexpr int SettingsPageCount = 12;

// Page indices.
enum : int {
    PageGeneral = 0,
    PageFolders = 1,
    PageColours = 2,
    PageLanguages = 3,
    PageTags = 4,
    PageLists = 5,
    PageSiftline = 6,
    PageProminor = 7,
    PageTallyset = 8,
    PageIndex = 9,
    PageAdvanced = 10,
    PageLinkgram = 11,
};

const std::array<SettingsPageInfo, SettingsPageCount> &SettingsPages();

using SettingsPageFactory = std::function<settings_page::SettingsPage *(QWidget *parent)>;

// Registers (or replaces) the factory of a page index; an index outside
// 0..SettingsPageCount-1 is ignored.
void RegisterSettingsPage(int index, SettingsPageFactory create);
bool IsSettingsPageRegistered(int index);
// A new page for the index, or nullptr when it is not registered.
settings_page::SettingsPage *CreateSettingsPage(int index, QWidget *parent);

// Registers every page the controller has; called once before the Settings
// window is made (calling it again is harmless).
void RegisterAllSettingsPages();

}  // namespace settings_page_registry
