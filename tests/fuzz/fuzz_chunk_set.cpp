// libFuzzer harness over restoring a file from a set of chunk files: the
// input is the set, its chunk files joined by a marker line; they are laid
// down as "chunk <i> of <n>.tmp" and the file is restored from them. Any set
// must restore or be refused (false or EFileStuffError naming the chunk),
// never crash, and never write outside the folder it restores into.
//
// Seeds: sets made by our chunker from a small file, plain and zipped, in
// one chunk and in several.

#include "fuzz_common.h"

#include "file_chunker.h"
#include "file_stuff_errors.h"

#include <QDir>

using file_chunker::TFileChunker;

namespace {

const QByteArray kMarker = QByteArrayLiteral("\n=QV-NEXT-CHUNK=\n");

QString folder(const char *name) { return qvfuzz::Scratch() + u'/' + QString::fromLatin1(name); }

void emptyFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

void writeSeeds(const QString &seeds)
{
    const QString source = folder("source") + QStringLiteral("/text ü.txt");
    QDir().mkpath(folder("source"));
    QDir().mkpath(folder("work"));
    QByteArray text;
    for (int i = 0; i < 40; ++i)
        text += "line " + QByteArray::number(i) + " of some words\r\n";
    qvfuzz::WriteFile(source, text);
    const struct {
        bool zip;
        int chunkSize;
    } sets[] = {{false, 4096}, {false, 300}, {true, 4096}, {true, 200}};
    for (const auto &set : sets) {
        emptyFolder(folder("chunks"));
        TFileChunker chunker;
        chunker.Sourcename = source;
        chunker.DirCreating = folder("chunks");
        chunker.DirWorking = folder("work");
        chunker.ZipToo = set.zip;
        chunker.ChunkSize = set.chunkSize;
        const int count = chunker.MakeChunkFiles();
        if (count <= 0)
            std::abort();
        QByteArray joined;
        for (int i = 1; i <= count; ++i) {
            QFile f(folder("chunks") + QStringLiteral("/chunk %1 of %2.tmp")
                .arg(QString::number(i), QString::number(count)));
            if (!f.open(QIODevice::ReadOnly))
                std::abort();
            joined += (joined.isEmpty() ? QByteArray() : kMarker) + f.readAll();
        }
        emptyFolder(folder("restored"));
        TFileChunker restorer;
        restorer.Sourcename = folder("chunks") + QStringLiteral("/chunk 1 of %1.tmp").arg(count);
        restorer.DirRestoring = folder("restored");
        restorer.DirWorking = folder("work");
        if (!restorer.RestoreAllChunks())
            std::abort();  // our reader takes what our writer wrote
        qvfuzz::WriteFile(seeds + QStringLiteral("/set-%1-%2.chunks")
            .arg(QLatin1String(set.zip ? "zip" : "plain"), QString::number(set.chunkSize)),
                          joined);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qvfuzz::Start(argc, argv, writeSeeds);
    QDir().mkpath(folder("work"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QByteArray> parts;
    QByteArrayView rest(reinterpret_cast<const char *>(data), qsizetype(size));
    for (;;) {
        const qsizetype at = rest.indexOf(kMarker);
        parts << (at < 0 ? rest : rest.first(at)).toByteArray();
        if (at < 0)
            break;
        rest = rest.sliced(at + kMarker.size());
    }
    emptyFolder(folder("chunks"));
    emptyFolder(folder("restored"));
    for (int i = 0; i < parts.size(); ++i)
        qvfuzz::WriteFile(folder("chunks") + QStringLiteral("/chunk %1 of %2.tmp")
            .arg(QString::number(i + 1), QString::number(parts.size())), parts[i]);
    TFileChunker chunker;
    chunker.Sourcename = folder("chunks") + QStringLiteral("/chunk 1 of %1.tmp").arg(parts.size());
    chunker.DirRestoring = folder("restored");
    chunker.DirWorking = folder("work");
    try {
        chunker.RestoreAllChunks();
    } catch (const EFileStuffError &) {
    }
    // The restored file alone, in the folder it was restored into.
    static const QStringList kScratch = {QStringLiteral("chunks"), QStringLiteral("config"), QStringLiteral("home"),
                                         QStringLiteral("restored"), QStringLiteral("runtime"), QStringLiteral("tmp"),
                                         QStringLiteral("work")};
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (QDir(qvfuzz::Scratch()).entryList(all, QDir::Name) != kScratch ||
        QDir(folder("restored")).entryList(all).size() > 1)
        std::abort();
    return 0;
}
