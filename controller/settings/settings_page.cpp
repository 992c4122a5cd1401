#include "settings_page.h"

#include "components_and_ControlsU.h"

namespace settings_page {

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent) {}

SettingsPage::~SettingsPage() = default;

void SettingsPage::DefaultSettings()
{
    bindings.Load();
    LoadSpecial();
}

bool SettingsPage::ValidatePage(QString &error)
{
    return bindings.Validate(error) && ValidateSpecial(error);
}

void SettingsPage::EffectChanges()
{
    bindings.Store();
    StoreSpecial();
}

void SettingsPage::SetHost(TPageHost routines)
{
    host = std::move(routines);
    HostChanged();
}

void SettingsPage::ApplyLevel()
{
    components_and_ControlsU::ApplyInterfaceLevel(this);
}

}  // namespace settings_page
