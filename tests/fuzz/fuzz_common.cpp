#include "fuzz_common.h"

#include "Mykpsmall.h"
#include "qvcodepages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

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

namespace {

[[noreturn]] void refuse(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "qvfuzz: %s%s%s: %s\n", what, detail.isEmpty() ? "" : " ",
                 qPrintable(detail), std::strerror(errno));
    std::abort();
}

bool writeProcFile(const char *name, const QByteArray &text)
{
    const int fd = ::open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// The process's own mount namespace, whose mounts do not reach the system's.
void privateMountNamespace()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0)
        refuse("cannot make a mount namespace of its own");
    if (uid != 0 && (!writeProcFile("/proc/self/setgroups", "deny") ||
                     !writeProcFile("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
                     !writeProcFile("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1")))
        refuse("cannot map this user in its user namespace");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        refuse("cannot make the mounts private");
}

// The mount flags a read-only remount must keep (a user namespace may not
// drop them).
unsigned long keptFlags(const QByteArray &options)
{
    unsigned long flags = 0;
    for (const QByteArray &o : options.split(',')) {
        if (o == "nosuid") flags |= MS_NOSUID;
        else if (o == "nodev") flags |= MS_NODEV;
        else if (o == "noexec") flags |= MS_NOEXEC;
        else if (o == "noatime") flags |= MS_NOATIME;
        else if (o == "nodiratime") flags |= MS_NODIRATIME;
        else if (o == "relatime") flags |= MS_RELATIME;
    }
    return flags;
}

// The folders the fuzzer writes into: its corpus folders and the folder of
// its artifact prefix, as absolute paths.
QStringList fuzzerFolders(int argc, char **argv)
{
    QStringList out;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QString path;
        if (arg.startsWith(QStringLiteral("-artifact_prefix=")))
            path = arg.mid(17).endsWith(u'/') ? arg.mid(17) : QFileInfo(arg.mid(17)).path();
        else if (!arg.startsWith(u'-'))
            path = arg;
        if (!path.isEmpty() && QFileInfo(path).isDir())
            out << QFileInfo(path).canonicalFilePath();
    }
    return out;
}

// Every mount read-only but the given folders, each bound onto itself.
void onlyFoldersWritable(const QStringList &writable)
{
    for (const QString &folder : writable) {
        const QByteArray path = QFile::encodeName(folder);
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            refuse("cannot bind", folder);
    }
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        refuse("cannot read /proc/self/mountinfo");
    for (const QByteArray &line : info.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 6)
            continue;
        // Octal escapes (\040 for a blank) as the kernel writes them.
        QByteArray point = f[4];
        for (qsizetype at; (at = point.indexOf('\\')) >= 0 && at + 3 < point.size();)
            point.replace(at, 4, QByteArray(1, char(point.mid(at + 1, 3).toInt(nullptr, 8))));
        if (writable.contains(QFile::decodeName(point)))
            continue;
        if (::mount(nullptr, point.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | keptFlags(f[5]),
                    nullptr) != 0 &&
            errno != EACCES && errno != ENOENT)  // out of this user's reach anyway
            refuse("cannot make read-only", QFile::decodeName(point));
    }
}

// A process outside the namespace that removes the scratch folder once
// this one has ended: inside, the folder is a mount point, which cannot be
// removed. It learns the folder's name through a pipe and waits for the
// pipe's end. Forked while the process has one thread.
int startRemover()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        refuse("cannot make a pipe");
    const pid_t pid = ::fork();
    if (pid < 0)
        refuse("cannot fork");
    if (pid == 0) {
        ::close(fds[1]);
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, SIG_IGN);
        std::string name;
        char c;
        for (ssize_t n; (n = ::read(fds[0], &c, 1)) != 0;)
            if (n == 1)
                name += c;
            else if (errno != EINTR)
                break;
        if (name.size() > 1) {
            std::error_code ec;
            std::filesystem::remove_all(name, ec);
        }
        ::_exit(0);
    }
    ::close(fds[0]);
    return fds[1];
}

}  // namespace

void StartWithPrivateWrites(int *argc, char ***argv, const TSeedWriter &writeSeeds)
{
    const int remover = startRemover();
    privateMountNamespace();
    Start(argc, argv, writeSeeds);
    const QByteArray scratch = QFile::encodeName(QFileInfo(Scratch()).canonicalFilePath());
    if (::write(remover, scratch.constData(), size_t(scratch.size())) != scratch.size())
        refuse("cannot tell the remover the scratch folder");
    onlyFoldersWritable(QStringList{QFile::decodeName(scratch)} + fuzzerFolders(*argc, *argv));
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
