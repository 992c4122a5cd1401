#pragma once
// One page of the Settings window.
//
// How a page plugs into the window:
// - Derive from settings_page::SettingsPage. In the constructor build the
//   controls (each with its given objectName), then bind each control to its
//   shared field through Bindings() (settings_bindings.h) and finally call
//   DefaultSettings() so the page opens showing the shared state.
// - Values that no binding covers (lists, derived values) are read in
//   LoadSpecial(), checked in ValidateSpecial() and written in StoreSpecial().
// - DefaultSettings() loads every bound control from the shared state, then
//   LoadSpecial(); it changes nothing outside the page. The window calls it
//   for every opened page each time it is shown and on "Reset all defaults".
// - ValidatePage(error) checks every bound control against its field's range,
//   then ValidateSpecial(); on false, error names the field ("Minimum
//   frequency: must be a whole number from 1 to 32767"). OK validates every
//   opened page before it applies any; a refusal keeps the window open.
// - EffectChanges() stores every bound control, then StoreSpecial().
// - ApplyLevel() restyles the page's advanced controls for the current
//   interface level (components_and_ControlsU::ApplyInterfaceLevel);
//   mark a control as advanced with components_and_ControlsU::MarkAdvanced.
// - Register the page's factory in settings_page_registry.cpp,
//   RegisterAllSettingsPages(): one line per page. The window creates a page
//   the first time its tab is shown; a page that is not registered has no tab.
// - A page that others must reach keeps its own global instance pointer
//   (set in the constructor, cleared in the destructor).
// - What a page asks of the window that shows it (progress in its status
//   bar, a reset of every page, its OK) it asks through Host(): the routines
//   the window hands each page it makes. A page made elsewhere (a test) has
//   none, and does without.

#include <QWidget>

#include "settings_bindings.h"

#include <functional>

namespace settings_page {

// The routines the Settings window hands its pages; any may be empty.
struct TPageHost {
    // Shows a count (lines read so far) and lets the event loop run.
    std::function<void(int)> progress;
    // Enables or disables what the interface level allows.
    std::function<void()> checkAdvancedFunctions;
    // Applies the input settings (dialog options) to the whole window.
    std::function<void()> applyInputSettings;
    // Reloads every opened page from the (just reset) shared state.
    std::function<void()> resetToDefaults;
    // Ticks "save as defaults", and applies and closes the window.
    std::function<void()> keepAsDefaults;
    std::function<void()> applyAndClose;
    // Whether the language choices changed since the page last showed
    // them, and that it has now.
    std::function<bool()> languagesChanged;
    std::function<void()> languagesShown;
    // Calls to(tool) while receiver lives, whenever the tool the window was
    // opened for changes.
    std::function<void(QObject *receiver, std::function<void(quint8)> to)> followToolWhichCalled;
};

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);
    ~SettingsPage() override;

    virtual void DefaultSettings();
    virtual bool ValidatePage(QString &error);
    virtual void EffectChanges();
    virtual void ApplyLevel();

    // Set by the window once, when it has made the page.
    void SetHost(TPageHost routines);
    const TPageHost &Host() const { return host; }

protected:
    // Called when the window has handed over its routines.
    virtual void HostChanged() {}
    settings_bindings::SettingsBindings &Bindings() { return bindings; }
    virtual void LoadSpecial() {}
    virtual bool ValidateSpecial(QString &error)
    {
        (void)error;
        return true;
    }
    virtual void StoreSpecial() {}

private:
    settings_bindings::SettingsBindings bindings;
    TPageHost host;
};

}  // namespace settings_page
