// libFuzzer harness over the settings file as the controller reads it at
// its start and writes it at its close: every section is read into the
// shared state, then the state is written back into the same file. The
// file's folder keys make folders and files wherever they point, so the
// harness runs where nothing outside its scratch folder can be written
// (qvfuzz::StartWithPrivateWrites).
//
// Seeds: the settings file our writer saves, from the defaults and from a
// state with folders inside and outside the user folder.
//
// Each input ends with the controller's own save, which syncs the file to
// the disk; the harness does not test the sync, which on a loaded machine
// took seconds an input. Its fsync below takes the place of the C
// library's in this process alone (the libraries' calls bind to the
// program's definition first): nothing is synced, the rest of the save is
// the product's.

#include "fuzz_common.h"

#include "VEDRIX5.h"
#include "inifileU.h"

#include <QDir>
#include <QFile>

namespace {

QString folder() { return qvfuzz::Scratch() + QStringLiteral("/home/quorvane"); }
QString fileName() { return folder() + QStringLiteral("/quorvane.ini"); }

void freshState()
{
    VEDRIX5::SetAllDefaults();
    VEDRIX5::SetUserReadWriteDir(folder());
}

void writeSeeds(const QString &seeds)
{
    freshState();
    QString name = fileName();
    qvfuzz::WriteFile(name, QByteArray());
    if (!inifileU::ReadWriteAllSettings(name, inifileU::ModeWrite))
        std::abort();
    qvfuzz::CopySeed(name, seeds, QStringLiteral("defaults.ini"));
    VEDRIX5::SetDefaultTextDir(folder() + QStringLiteral("/texts"));
    VEDRIX5::SetDownloadMediaFolder(qvfuzz::Scratch() + QStringLiteral("/media ü"));
    VEDRIX5::SetEndOfTextHeader(QStringLiteral("</teiHeader>"));
    VEDRIX5::SetUpdateCheckFrequency(1);
    if (!inifileU::ReadWriteAllSettings(name, inifileU::ModeWrite))
        std::abort();
    qvfuzz::CopySeed(name, seeds, QStringLiteral("folders.ini"));
}

}  // namespace

extern "C" int fsync(int) { return 0; }

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qvfuzz::StartWithPrivateWrites(argc, argv, [](const QString &seeds) {
        if (!VEDRIX5::SetupVedrixSharing(3))
            std::abort();
        QDir().mkpath(folder());
        writeSeeds(seeds);
    });
    if (!VEDRIX5::SetupVedrixSharing(3))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDir().mkpath(folder());
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    freshState();
    // The reading may move the settings elsewhere (a network folder): the
    // write goes where the name then points, as at the close.
    QString name = fileName();
    if (inifileU::ReadWriteAllSettings(name, inifileU::ModeRead))
        (void)inifileU::ReadWriteAllSettings(name, inifileU::ModeWrite);
    return 0;
}
