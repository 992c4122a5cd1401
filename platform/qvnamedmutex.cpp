#include "qvnamedmutex.h"

#include "qvruntimedir.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qvplatform {

namespace {

int openLockFile(const QString &name)
{
    const QString path = NamedMutex::LockFilePath(name);
    if (path.isEmpty())
        return -1;
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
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
    safe.replace(u'/', u'_');
    return dir + u'/' + safe + QStringLiteral(".lock");
}

bool NamedMutex::Create()
{
    if (fd_ >= 0)
        return true;
    const int fd = openLockFile(name_);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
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
    const int fd = openLockFile(name);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return !free;
}

}  // namespace qvplatform
