// The Settings window offscreen: made and shown with each of the General and
// Folders pages displayed (the first show a user waits for), and OK with
// "Save" (every opened page applied, the settings file written, the main
// window told). Targets: first show under 150 ms, OK with Save under 50 ms.

#include "bench_private_folders.h"

#include "Mykpsmall.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "quorvane_settings_form_displayU.h"
#include "settings_page_registry.h"
#include "user_folder_utils.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quorvane_settings_form_displayU;
using namespace settings_page_registry;

void showPages(TFormSettings *w)
{
    w->ShowOnPage(PageGeneral, 3, true);
    w->ShowPage(PageFolders);
    QApplication::processEvents();
}

void BM_SettingsWindowFirstShow(benchmark::State &state)
{
    for (auto _ : state) {
        auto *w = new TFormSettings;
        FormSettings = w;
        showPages(w);
        state.PauseTiming();
        if (!w->Page(PageGeneral) || !w->Page(PageFolders))
            state.SkipWithError("a page was not made");
        delete w;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsWindowFirstShow)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_SettingsWindowOkWithSave(benchmark::State &state)
{
    TFormSettings *w = CreateSettingsForm(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        showPages(w);
        w->SaveDefaultsCheckBox->setChecked(true);
        state.ResumeTiming();
        if (!w->ApplySettings()) {
            state.SkipWithError("OK refused");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsWindowOkWithSave)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    UsePrivateFolders(dir.path());
    QApplication app(argc, argv);
    if (!VEDRIX5::SetupVedrixSharing(3))
        return 1;
    user_folder_utils::EstablishUserFolder();
    Shellvar::settings_ini_name = Shellvar::SettingsIniFileName();
    // "Saved" boxes are answered at once.
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrOK); };
    RegisterAllSettingsPages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VEDRIX5::CloseVedrixSharing();
    return 0;
}
