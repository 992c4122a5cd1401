// libFuzzer harness over the list of downloaded media files
// ("downloaded_media_files.txt", lines "file -> URL"): any input loads, is
// asked about its addresses as a download asks, saves and loads again to
// the same lines.
//
// Seeds: lists saved by our writer, with files that exist and files that
// are gone, names and addresses with blanks and non-ASCII characters.

#include "fuzz_common.h"

#include "media_downloads.h"

#include <QDir>

using media_downloads::TDownLoadsList;

namespace {

QString folder() { return qvfuzz::Scratch() + QStringLiteral("/media"); }
QString fileName() { return qvfuzz::Scratch() + QStringLiteral("/downloaded_media_files.txt"); }

void writeSeeds(const QString &seeds)
{
    QDir().mkpath(folder());
    const QString kept = folder() + u'/' + media_downloads::LocalFileNameForURL(QStringLiteral("http://a.example/ü x.mp3"));
    qvfuzz::WriteFile(kept, "ID3");
    TDownLoadsList list;
    list.SaveFolder = qvfuzz::Scratch();
    list.Add(kept, QStringLiteral("http://a.example/ü x.mp3"));
    list.Add(folder() + QStringLiteral("/gone.wav"), QStringLiteral("https://b.example/gone.wav?x=1 -> 2"));
    list.Add(QString(), QStringLiteral("http://c.example/no-file"));
    list.Add(folder() + u'/' + media_downloads::HashedFileNameForURL(QStringLiteral("http://d.example/long")),
             QStringLiteral("http://d.example/long"));
    if (!list.SaveIfModified())
        std::abort();
    qvfuzz::CopySeed(fileName(), seeds, QStringLiteral("list.txt"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qvfuzz::Start(argc, argv, writeSeeds);
    QDir().mkpath(folder());
    qvfuzz::WriteFile(folder() + QStringLiteral("/kept.mp3"), "ID3");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    TDownLoadsList list;
    list.SaveFolder = qvfuzz::Scratch();
    list.LoadFromFile(fileName());
    for (const QString &line : QStringList(list)) {
        const QString url = TDownLoadsList::URLFromFile(line);
        (void)list.AlreadyDownloaded(url);
        (void)list.FileTakenByAnotherURL(TDownLoadsList::FileFromURL(line), url);
        (void)media_downloads::LocalFileNameForURL(url);
        list.RemoveFilelessURL(url);
    }
    // What is left saves and loads again to the same lines (an empty list
    // writes nothing).
    if (list.isEmpty())
        return 0;
    list.Modified = true;
    if (!list.SaveIfModified())
        std::abort();
    TDownLoadsList again;
    again.LoadFromFile(fileName());
    if (QStringList(again) != QStringList(list))
        std::abort();
    return 0;
}
