// The file benchmarks' side of ours as a whole process, so that it is timed
// as its peer (find, split and cat) is, start-up included.
//
//   files_driver walk <folder> <files>
//       walks the folder and the archives in it; fails unless it finds
//       <files> files
//   files_driver chunk <source> <chunk folder> <restore folder> <chunk size>
//       splits the source into chunk files, restores it from them, checks
//       its size, and deletes the chunks and the restored file

#include "MyFileHandling.h"
#include "Mykpsmall.h"
#include "bench_driver.h"
#include "file_chunker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

bool walk(const QString &head, qint64 files)
{
    MyFileHandling::TFileAndDirIterator it;
    it.HeadDir = head;
    it.IncludeSubFolders = true;
    it.SortOrder = Perusedir::srsUnsorted;
    it.IterateFindingFiles();
    return it.TotalFiles == files;
}

// The chunks and the restored file are deleted, as rm does for split:
// DeleteAfterRestore would also wait for the restored file to reach the
// disk before deleting them.
bool chunk(const QString &source, const QString &chunks, const QString &out, int chunkSize)
{
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrYes); };
    file_chunker::TFileChunker maker;
    maker.Sourcename = source;
    maker.ChunkSize = chunkSize;
    maker.DirCreating = chunks;
    const int k = maker.MakeChunkFiles();
    file_chunker::TFileChunker restorer;
    restorer.Sourcename = maker.FirstFileInSet;
    restorer.DirRestoring = out;
    const bool restored = restorer.RestoreAllChunks();
    const bool sizeOk = QFileInfo(restorer.RestoredName).size() == QFileInfo(source).size();
    for (const QString &name : restorer.ChunkerFilenames())
        QFile::remove(name);
    QFile::remove(restorer.RestoredName);
    return restored && sizeOk && k >= 1;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto walking = [](const QStringList &args) { return args.size() == 4 && args[1] == u"walk"; };
    return benchdriver::run(
        app.arguments(), "files_driver walk <folder> <files> | chunk <source> <chunk folder> <restore folder> <chunk size>",
        [&walking](const QStringList &args) { return walking(args) || (args.size() == 6 && args[1] == u"chunk"); },
        [&walking](const QStringList &args) {
            return walking(args) ? walk(args[2], args[3].toLongLong())
                                 : chunk(args[2], args[3], args[4], args[5].toInt());
        });
}
