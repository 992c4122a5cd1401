// Writing and reading back the whole settings file, the round trip the
// Settings window's save and the next start-up make. Runs in a private
// run-time folder so that its shared state is its own.

#include "VEDRIX5.h"
#include "inifileU.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString iniName;

void BM_SettingsRoundTrip(benchmark::State &state)
{
    for (auto _ : state) {
        if (!inifileU::ReadWriteAllSettings(iniName, inifileU::ModeWrite) ||
            !inifileU::ReadWriteAllSettings(iniName, inifileU::ModeRead)) {
            state.SkipWithError("settings file round trip failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsRoundTrip)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    setenv("XDG_RUNTIME_DIR", qPrintable(root), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (!VEDRIX5::SetupVedrixSharing(13))
        return 1;
    iniName = root + QStringLiteral("/quorvane.ini");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VEDRIX5::CloseVedrixSharing();
    return 0;
}
