// Writing and reading back the whole settings file, general and tool
// sections with every list file named, the round trip the Settings window's
// save and the next start-up make. Runs in a private run-time folder so that
// its shared state is its own.
//
// Peer: python's configparser writing the same sections and keys (read from
// the file ours wrote, in UTF-16 as ours) to a temporary file, syncing it,
// renaming it over the name, and reading it back, as many times. Each side times its own loop of
// round trips (python's start is not counted); the two take turns and the
// medians are compared (bench_peer.h).

#include "VEDRIX5.h"
#include "bench_peer.h"
#include "inifileU.h"

#include <QApplication>
#include <QFile>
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
                                                            .arg(QString::number(tool), QString::number(kind)));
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

constexpr int RoundTrips = 100;

const char *PythonConfigParser = R"(import configparser, os, sys, time
src, dst, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
def parser():
    p = configparser.RawConfigParser(strict=False, interpolation=None, delimiters=("=",))
    p.optionxform = str
    return p
keys = parser()
keys.read(src, encoding="utf-16")
t = time.perf_counter()
for i in range(n):
    with open(dst + ".tmp", "w", encoding="utf-16") as f:
        keys.write(f, space_around_delimiters=False)
        f.flush()
        os.fsync(f.fileno())
    os.rename(dst + ".tmp", dst)
    back = parser()
    back.read(dst, encoding="utf-16")
print(time.perf_counter() - t)
)";

void BM_SettingsRoundTrip(benchmark::State &state)
{
    const QString peerIni = QFileInfo(iniName).path() + QStringLiteral("/python.ini");
    const QString peerOut = QFileInfo(iniName).path() + QStringLiteral("/python-seconds.txt");
    if (!inifileU::ReadWriteAllSettings(iniName, inifileU::ModeWrite)) {
        state.SkipWithError("settings file could not be written");
        return;
    }
    auto ours = [] {
        return benchpeer::timed([] {
            for (int i = 0; i < RoundTrips; ++i)
                if (!inifileU::ReadWriteAllSettings(iniName, inifileU::ModeWrite) ||
                    !inifileU::ReadWriteAllSettings(iniName, inifileU::ModeRead))
                    return false;
            return true;
        });
    };
    auto python = [&] {
        benchpeer::TRun run = benchpeer::runProcess({QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                                                     QString::fromLatin1(PythonConfigParser), iniName, peerIni,
                                                     QString::number(RoundTrips)},
                                                    peerOut);
        QFile out(peerOut);
        if (run.ok && out.open(QIODevice::ReadOnly))
            run.seconds = out.readAll().trimmed().toDouble(&run.ok);
        return run;
    };
    benchpeer::takeTurns(state, ours, python, "python3's configparser failed");
    state.SetItemsProcessed(state.iterations() * RoundTrips);
    // Bytes written and read again per round trip.
    state.SetBytesProcessed(state.iterations() * RoundTrips * 2 * QFileInfo(iniName).size());
}
BENCHMARK(BM_SettingsRoundTrip)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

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
