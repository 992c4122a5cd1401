// libFuzzer harness over the favourites file of the folder walker (what a
// walk found, saved to be used again): any input must be read or refused
// with EFileStuffError, never crash.
//
// Seeds: the walks of a small folder tree saved by our writer, with and
// without sub-folders.

#include "fuzz_common.h"

#include "TFileAndDirIterator.h"
#include "file_stuff_errors.h"

#include <QDir>

using MyFileHandling::TFileAndDirIterator;

namespace {

QString fileName() { return qvfuzz::Scratch() + QStringLiteral("/favourites.dat"); }

void writeSeeds(const QString &seeds)
{
    const QString head = qvfuzz::Scratch() + QStringLiteral("/walked");
    QDir().mkpath(head + QStringLiteral("/sub ü/deeper"));
    for (const char *name : {"/a.txt", "/b.xml", "/sub ü/c.txt", "/sub ü/deeper/d.TXT"})
        qvfuzz::WriteFile(head + QString::fromUtf8(name), "words");
    for (const bool sub : {true, false}) {
        TFileAndDirIterator walker;
        walker.HeadDir = head;
        walker.IncludeSubFolders = sub;
        walker.IterateFindingFiles();
        walker.Favourites = fileName();
        if (!walker.SaveFavourites())
            std::abort();
        TFileAndDirIterator back;
        back.Favourites = fileName();
        if (walker.DirCount == 0 || !back.ReadFavourites() || back.DirCount != walker.DirCount)
            std::abort();  // our reader takes what our writer wrote
        qvfuzz::CopySeed(fileName(), seeds, sub ? QStringLiteral("favourites-sub.dat") : QStringLiteral("favourites.dat"));
    }
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    TFileAndDirIterator walker;
    walker.Favourites = fileName();
    try {
        if (walker.ReadFavourites()) {
            for (qint64 i = 0; i < walker.DirCount; ++i)
                (void)walker.fGetOneFolderful(i);
            (void)walker.FoundMatch(QStringLiteral("a.txt"));
            walker.BuildDetailedList();
        }
    } catch (const EFileStuffError &) {
    }
    return 0;
}
