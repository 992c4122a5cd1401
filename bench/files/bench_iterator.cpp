// Walking 100,000 files in 5,000 folders and a zip archive of 1,000 members,
// against find over the same tree (find also reads each file's size and
// time, as the walk does, and has unzip list the archive's members with
// theirs, as the walk counts them): both whole processes (ours is
// files_driver), taking turns (bench_peer.h).

#include "bench_files_common.h"
#include "bench_peer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

namespace {

struct Tree {
    QTemporaryDir dir;
    qint64 files = 0;
    Tree()
    {
        const int folders = int(benchfiles::scaled(5000));
        const int perFolder = 20;
        for (int f = 0; f < folders; ++f) {
            const QString folder = dir.path() + QStringLiteral("/d%1/s%2")
                .arg(QString::number(f / 100), QString::number(f % 100));
            QDir().mkpath(folder);
            for (int i = 0; i < perFolder; ++i) {
                QFile file(folder + QStringLiteral("/file%1.txt").arg(i));
                file.open(QIODevice::WriteOnly);
                file.write("some text");
                ++files;
            }
        }
        int error = 0;
        zip_t *za = zip_open(QFile::encodeName(dir.path() + "/d0/archive.zip").constData(),
                             ZIP_CREATE | ZIP_TRUNCATE, &error);
        static const char data[] = "member text";
        for (int m = 0; m < 1000; ++m)
            zip_file_add(za, QStringLiteral("m%1.txt").arg(m).toUtf8().constData(),
                         zip_source_buffer(za, data, sizeof data - 1, 0), 0);
        zip_close(za);
        files += 1000;
    }
};

}  // namespace

static void BM_IterateTree(benchmark::State &state)
{
    Tree tree;
    const QStringList ours = {benchpeer::ourProgram(QStringLiteral("files_driver")), QStringLiteral("walk"),
                              tree.dir.path(), QString::number(tree.files)};
    // find does not fail when what it runs does: unzip is tried first.
    if (!benchpeer::runProcess({QStringLiteral("unzip"), QStringLiteral("-Z"), QStringLiteral("-T"),
                                tree.dir.path() + QStringLiteral("/d0/archive.zip")})
             .ok) {
        state.SkipWithError("unzip failed; install it with: apt-get install unzip");
        return;
    }
    auto find = [&] {
        return benchpeer::runShell(
            QStringLiteral("find \"$1\" -type f -printf '%s %T@ %p\\n' -name '*.zip' -exec unzip -Z -T {} \\;"),
            {tree.dir.path()});
    };
    benchpeer::takeTurns(state, [&] { return benchpeer::runProcess(ours); }, find, "find failed");
    state.SetItemsProcessed(state.iterations() * tree.files);
}
BENCHMARK(BM_IterateTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

BENCHMARK_MAIN();
