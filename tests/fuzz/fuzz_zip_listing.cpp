// libFuzzer harness over the listing of zip archives in a folder walk: any
// input, as an archive in a folder, is listed (or named as a problem), its
// members are those of that archive, and the folder's list saves to its
// stream and reads back the same.
//
// Seeds: archives written by libzip, the library our chunker zips with:
// stored and deflated members, a folder entry, names in UTF-8 and in
// folders, an empty archive.

#include "fuzz_common.h"

#include "Perusedir.h"

#include <QBuffer>
#include <QDir>

#include <zip.h>

using Perusedir::TFolderful;
using Perusedir::TMySearchRec;
using Perusedir::TPeruseDir;

namespace {

QString folder() { return qvfuzz::Scratch() + QStringLiteral("/texts"); }
QString zipName() { return folder() + QStringLiteral("/corpus.zip"); }

struct TMember {
    const char *name;
    QByteArray bytes;
    bool stored;
};

void writeZip(const QString &name, const QList<TMember> &members)
{
    QFile::remove(name);
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(name).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        std::abort();
    for (const TMember &m : members) {
        if (QByteArray(m.name).endsWith('/')) {
            zip_dir_add(za, m.name, ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t *src = zip_source_buffer(za, m.bytes.constData(), zip_uint64_t(m.bytes.size()), 0);
        const zip_int64_t i = zip_file_add(za, m.name, src, ZIP_FL_ENC_UTF_8);
        if (i < 0)
            std::abort();
        zip_set_file_compression(za, zip_uint64_t(i), m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(za) != 0)
        std::abort();
}

void writeSeeds(const QString &seeds)
{
    const QByteArray text = QByteArray("The first text, in some words.\r\n").repeated(20);
    writeZip(seeds + QStringLiteral("/texts.zip"),
             {{"a.txt", text, true}, {"sub/", {}, false}, {"sub/b ü.txt", text, false}, {"c.TXT", {}, true}});
    writeZip(seeds + QStringLiteral("/one.zip"), {{"only.xml", "<p>x</p>", false}});
    // libzip writes nothing for an archive without members; the smallest
    // archive is its end record alone.
    qvfuzz::WriteFile(seeds + QStringLiteral("/empty.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

bool sameRecs(const TFolderful &a, const TFolderful &b)
{
    if (a.Count() != b.Count())
        return false;
    for (qint64 i = 0; i < a.Count(); ++i) {
        const TMySearchRec &x = a.File(i), &y = b.File(i);
        if (x.Name != y.Name || x.Size != y.Size || x.Time != y.Time || x.ZipEntry != y.ZipEntry ||
            x.ZipFileName != y.ZipFileName)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qvfuzz::Start(argc, argv, writeSeeds);
    QDir().mkpath(folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(zipName(), data, size))
        return 0;
    TPeruseDir reader(QStringLiteral("*.txt;*.xml"), QStringLiteral("*.*"), QStringLiteral("*.*"), {}, {}, true,
                      false, true, true);
    reader.OnZipProblem = [](const QString &, const QString &) {};
    for (const TMySearchRec &rec : reader.ReadZip(zipName()))
        if (rec.ZipEntry < 1 || rec.ZipFileName != zipName() || rec.Name.isEmpty() || rec.Name.endsWith(u'/'))
            std::abort();
    TFolderful listed(folder());
    listed.FillList(&reader);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    if (!listed.SaveToStream(stream))
        std::abort();
    stream.seek(0);
    TFolderful read(folder());
    if (!read.ReadFromStream(stream) || !sameRecs(listed, read))
        std::abort();  // our own stream does not read back
    return 0;
}
