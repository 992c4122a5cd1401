#include "fuzz_common.h"

#include "Mykpsmall.h"
#include "qvcodepages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

namespace qvfuzz {

namespace {

QString &scratchFolder()
{
    static QString folder;
    return folder;
}

// Made before the application object, so the environment is in place when
// Qt reads it. The folder goes when the process ends normally. In memory
// where the system offers it: the readers' saves are synced to disk, which
// would otherwise be most of the time of a run.
void makeScratch()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/qvfuzz-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    scratchFolder() = dir.path();
    for (const char *sub : {"home", "runtime", "config", "tmp"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(dir.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto set = [&](const char *variable, const char *sub) {
        qputenv(variable, QFile::encodeName(dir.path() + u'/' + QString::fromLatin1(sub)));
    };
    set("HOME", "home");
    set("XDG_RUNTIME_DIR", "runtime");
    set("XDG_CONFIG_HOME", "config");
    set("TMPDIR", "tmp");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace

void Start(int *argc, char ***argv, const TSeedWriter &writeSeeds)
{
    makeScratch();
    static QApplication app(*argc, *argv);
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) {
        return int(Mykpsmall::mrYes);
    };
    const QString seeds = qEnvironmentVariable("QV_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        QDir().mkpath(seeds);
        writeSeeds(QDir(seeds).absolutePath());
        std::exit(0);
    }
}

QString Scratch() { return scratchFolder(); }

void AddFlag(int *argc, char ***argv, const char *flag)
{
    static std::vector<char *> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), const_cast<char *>(flag));
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}

bool WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool WriteFile(const QString &name, const uint8_t *data, size_t size)
{
    return WriteFile(name, Bytes(data, size));
}

void CopySeed(const QString &file, const QString &seedFolder, const QString &seedName)
{
    const QString target = seedFolder + u'/' + seedName;
    QFile::remove(target);
    if (!QFile::copy(file, target))
        std::abort();
}

QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

QByteArray Encoded(const QString &text, int codePage, const QByteArray &mark)
{
    return mark + qvcodepages::FromUnicode(text, codePage);
}

}  // namespace qvfuzz
