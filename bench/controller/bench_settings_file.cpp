// Writing and reading back the whole settings file, general and tool
// sections with every list file named, the round trip the Settings window's
// save and the next start-up make. Runs in a private run-time folder so that
// its shared state is its own.

#include "VEDRIX5.h"
#include "inifileU.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString iniName;

// A state that fills every tool section: list files of each tool and kind,
// search words, sorts and markers.
void fillToolSettings(const QString &folder)
{
    for (quint8 tool = 0; tool < VEDRIX5::ListToolCount; ++tool)
        for (int kind = 0; kind < VEDRIX5::ListKindCount; ++kind)
            VEDRIX5::SetLemmaMatchStopFilename(tool, kind,
                                               folder + QStringLiteral("/lists/list %1 %2.txt")
                                                            .arg(tool)
                                                            .arg(kind));
    VEDRIX5::SetDefaultSearchword(QStringLiteral("colou?r/colour*"));
    VEDRIX5::SetDefaultContextword(QStringLiteral("paint*"));
    VEDRIX5::SetConc_SW_TXT_Marker(QStringLiteral("**"));
    {
        Wdef::conc_save_rec32 &conc = *VEDRIX5::GetConcSaveRec();
        conc.sorts[0] = 6;
        conc.sorts[1] = 1;
        conc.sorts[2] = 7;
        conc.second_sort_available = conc.third_sort_available = 1;
    }
    VEDRIX5::SetConcDisplayOptions(0x0F);
    VEDRIX5::SetConcHideOptions(0x1F);
    VEDRIX5::SetReferenceCorpus(folder + QStringLiteral("/bnc.lst"));
    VEDRIX5::SetKWDBExtension(QStringLiteral(".kdb"));
}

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
    // Bytes written and read again per round trip.
    state.SetBytesProcessed(state.iterations() * 2 * QFileInfo(iniName).size());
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
    fillToolSettings(root);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VEDRIX5::CloseVedrixSharing();
    return 0;
}
