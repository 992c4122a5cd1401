#include "settings_page_registry.h"

#include "settings_page.h"

// The page units, one include each (keep the blank lines: each page's line
// stands alone so that pages added on different branches merge cleanly).

// General
#include "General_settingsU.h"

// Folders
#include "Folder_settingsU.h"

// Colours
#include "Colour_settingsU.h"

// Languages
#include "LanguageAndText_settingsU.h"

// Tags
#include "Tag_settingsU.h"

// Lists
#include "List_settingsU.h"

// Siftline
#include "Siftline_settingsU.h"

// Prominor
#include "Prominor_settingsU.h"

// Tallyset
#include "Tallyset_settingsU.h"

// Index
#include "Index_settingsU.h"

// Advanced
#include "Advanced_settingsU.h"

// Linkgram
#include "QVLinkgram_settingsU.h"

namespace settings_page_registry {

namespace {

std::array<SettingsPageFactory, SettingsPageCount> &factories()
{
    static std::array<SettingsPageFactory, SettingsPageCount> table;
    return table;
}

}  // namespace

const std::array<SettingsPageInfo, SettingsPageCount> &SettingsPages()
{
    static const std::array<SettingsPageInfo, SettingsPageCount> pages = {{
        {PageGeneral, "TFormGeneralSettings", "ElTabSheetGeneral", "General", true},
        {PageFolders, "TFormFolderSettings", "ElTabSheetFolders", "Folders", true},
        {PageColours, "TFormColourSettings", "ElTabSheetColours", "Colours", true},
        {PageLanguages, "TFormLanguageAndTextSettings", "ElTabSheetLanguages", "Languages", true},
        {PageTags, "TFormTagSettings", "ElTabSheetTags", "Tags", true},
        {PageLists, "TFormListSettings", "ElTabSheetLists", "Lists", false},
        {PageSiftline, "TFormSiftlineSettings", "ElTabSheetSiftline", "Siftline", true},
        {PageProminor, "TFormProminorSettings", "ElTabSheetProminor", "Prominor", true},
        {PageTallyset, "TFormTallysetSettings", "ElTabSheetTallyset", "Tallyset", true},
        {PageIndex, "TFormIndexSettings", "ElTabSheetIndex", "Index", false},
        {PageAdvanced, "TFormAdvancedSettings", "ElTabSheetAdvanced", "Advanced", false},
        {PageLinkgram, "TFormLinkgramSettings", "ElTabSheetLinkgram", "QVLinkgram", false},
    }};
    return pages;
}

void RegisterSettingsPage(int index, SettingsPageFactory create)
{
    if (index >= 0 && index < SettingsPageCount)
        factories()[size_t(index)] = std::move(create);
}

bool IsSettingsPageRegistered(int index)
{
    return index >= 0 && index < SettingsPageCount && bool(factories()[size_t(index)]);
}

settings_page::SettingsPage *CreateSettingsPage(int index, QWidget *parent)
{
    if (!IsSettingsPageRegistered(index))
        return nullptr;
    return factories()[size_t(index)](parent);
}

void RegisterAllSettingsPages()
{
    // One line per page, in index order (keep the blank lines between them).

    // General
    RegisterSettingsPage(PageGeneral, [](QWidget *p) { return new General_settingsU::TFormGeneralSettings(p); });

    // Folders
    RegisterSettingsPage(PageFolders, [](QWidget *p) { return new Folder_settingsU::TFormFolderSettings(p); });

    // Colours
    RegisterSettingsPage(PageColours, [](QWidget *p) { return new Colour_settingsU::TFormColourSettings(p); });

    // Languages
    RegisterSettingsPage(PageLanguages, [](QWidget *p) { return new LanguageAndText_settingsU::TFormLanguageAndTextSettings(p); });

    // Tags
    RegisterSettingsPage(PageTags, [](QWidget *p) { return new Tag_settingsU::TFormTagSettings(p); });

    // Lists
    RegisterSettingsPage(PageLists, [](QWidget *p) { return new List_settingsU::TFormListSettings(p); });

    // Siftline
    RegisterSettingsPage(PageSiftline, [](QWidget *p) { return new Siftline_settingsU::TFormSiftlineSettings(p); });

    // Prominor
    RegisterSettingsPage(PageProminor, [](QWidget *p) { return new Prominor_settingsU::TFormProminorSettings(p); });

    // Tallyset
    RegisterSettingsPage(PageTallyset, [](QWidget *p) { return new Tallyset_settingsU::TFormTallysetSettings(p); });

    // Index
    RegisterSettingsPage(PageIndex, [](QWidget *p) { return new Index_settingsU::TFormIndexSettings(p); });

    // Advanced
    RegisterSettingsPage(PageAdvanced, [](QWidget *p) { return new Advanced_settingsU::TFormAdvancedSettings(p); });

    // Linkgram
    RegisterSettingsPage(PageLinkgram, [](QWidget *p) { return new QVLinkgram_settingsU::TFormLinkgramSettings(p); });
}

}  // namespace settings_page_registry
