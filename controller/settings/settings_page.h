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

#include <QWidget>

#include "settings_bindings.h"

namespace settings_page {

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);
    ~SettingsPage() override;

    virtual void DefaultSettings();
    virtual bool ValidatePage(QString &error);
    virtual void EffectChanges();
    virtual void ApplyLevel();

protected:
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
};

}  // namespace settings_page
