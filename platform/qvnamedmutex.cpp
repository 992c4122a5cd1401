/*
 * Implements the named mutex as an flock on a lock file in the run-time folder. openLockFile opens
 * the file without following links and rejects anything that is not a regular file of this user.
 * Create polls a non-blocking lock until waitMs runs out, and Exists takes the lock and drops it
 * again.
 */
#include "qvnamedmutex.h"

#include "qvruntimedir.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

// Opens the lock file of name, creating it 0600; -1 with the reason in
// *error when it cannot be used.
int openLockFile(const QString &name, QString *error)
{
    const QString path = NamedMutex::LockFilePath(name);
    if (path.isEmpty()) {
        *error = RuntimeDirError();
        return -1;
    }
    // With O_NOFOLLOW a link at the path fails with ELOOP, which is reported as "it is a link".
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int e = errno;
        *error = QStringLiteral("The lock file %1 cannot be used: %2.")
                     .arg(path, e == ELOOP ? QStringLiteral("it is a link")
                                           : QString::fromLocal8Bit(std::strerror(e)));
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        *error = QStringLiteral("The lock file %1 cannot be used: it is not a regular file of "
                                "this user.")
                     .arg(path);
        return -1;
    }
    return fd;
}

}  // namespace

NamedMutex::NamedMutex(const QString &name) : name_(name) {}

NamedMutex::~NamedMutex() { Release(); }

QString NamedMutex::LockFilePath(const QString &name)
{
    const QString dir = RuntimeDir();
    if (dir.isEmpty())
        return {};
    QString safe = name;
    // A slash becomes an underscore, so "a/b" gives "a_b.lock" inside the run-time folder.
    safe.replace(u'/', u'_');
    return dir + u'/' + safe + QStringLiteral(".lock");
}

bool NamedMutex::Create(int waitMs)
{
    error_.clear();
    // A mutex already held returns true without locking again.
    if (fd_ >= 0)
        return true;
    const int fd = openLockFile(name_, &error_);
    if (fd < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    // The lock is retried every 10 ms. With waitMs 0 the first refusal ends it, and error_ stays
    // empty to tell a busy mutex from an unusable file.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (clock.elapsed() >= waitMs) {
            ::close(fd);
            return false;
        }
        ::usleep(10000);
    }
    fd_ = fd;
    return true;
}

void NamedMutex::Release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool NamedMutex::Exists(const QString &name)
{
    QString error;
    const int fd = openLockFile(name, &error);
    if (fd < 0)
        return false;
    // This is a fresh open, so its flock conflicts even with a lock this same process holds
    // through a NamedMutex.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return !free;
}

}  // namespace qvplatform
