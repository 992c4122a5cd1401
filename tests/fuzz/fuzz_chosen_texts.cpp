// libFuzzer harness over the chosen-texts file, in both of the ways a tool
// gets one: the exchange file the controller hands over in the swap folder
// (the binary layout, also that of a saved ".dat" list) and a plain list of
// file names (".txt"). Any input must be read or refused with a reason.
//
// Seeds: a list of a few texts in two folders with notes and jumps, saved by
// our writer in both forms.

#include "fuzz_common.h"

#include "My_types_mini.h"
#include "chosenfilesbaseU_new.h"

#include <QDir>

using chosenfilesbaseU_new::TQVFileDetails;

namespace {

constexpr quint8 kTool = My_types_mini::tt_siftline;

void writeSeeds(const QString &seeds)
{
    const QString texts = qvfuzz::Scratch() + QStringLiteral("/texts");
    QDir().mkpath(texts + QStringLiteral("/sub"));
    TQVFileDetails list(false, kTool);
    for (const QString &name : {QStringLiteral("/a.txt"), QStringLiteral("/ü ε.txt"), QStringLiteral("/sub/b.TXT")}) {
        qvfuzz::WriteFile(texts + name, QByteArray("some words ") + name.toUtf8());
        if (!list.AddAFile(texts + name))
            std::abort();
    }
    list.Files().front()->data.jumps->Add(7);
    list.Files().front()->data.jumps->Add(3);
    list.Notes().append(QStringLiteral("a note"));
    if (!list.SavedToTempFile() || !list.WriteToFileAsPlainText(texts + QStringLiteral("/list.txt")))
        std::abort();
    TQVFileDetails back(false, kTool);
    if (!back.LoadedFromTempFile() || back.FileCount() != 3 ||
        back.ReadFromFile(texts + QStringLiteral("/list.txt")) != chosenfilesbaseU_new::tvl_txt)
        std::abort();  // our reader takes what our writer wrote
    qvfuzz::CopySeed(list.TempFilename(), seeds, QStringLiteral("chosen.dat"));
    qvfuzz::CopySeed(texts + QStringLiteral("/list.txt"), seeds, QStringLiteral("chosen-plain.txt"));
    TQVFileDetails empty(false, kTool);
    if (!empty.SavedToTempFile())
        std::abort();
    qvfuzz::CopySeed(empty.TempFilename(), seeds, QStringLiteral("chosen-empty.dat"));
}

void useWhatWasRead(TQVFileDetails &list)
{
    for (qint64 i = 0; i < list.FileCount(); ++i) {
        (void)list.FullFilename(i);
        (void)list.ZipEntryOf(i);
    }
    list.Files().SortTheJumps();
    list.CheckDuplicates();
    list.DoASort(true);
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TQVFileDetails exchange(false, kTool);
    if (qvfuzz::WriteFile(exchange.TempFilename(), data, size) && exchange.LoadedFromTempFile())
        useWhatWasRead(exchange);

    const QString plain = qvfuzz::Scratch() + QStringLiteral("/chosen.txt");
    TQVFileDetails list(false, kTool);
    if (qvfuzz::WriteFile(plain, data, size) && list.ReadFromFile(plain) == chosenfilesbaseU_new::tvl_txt)
        useWhatWasRead(list);
    return 0;
}
