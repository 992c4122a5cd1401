#include "qvruntimedir.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {
QString lastError;
}

bool EnsurePrivateFolder(const QString &path, QString *error)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("Cannot create the folder %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st{};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("%1 is not a folder (it is a link or a file).").arg(path);
        return false;
    }
    if (st.st_uid != ::getuid()) {
        *error = QStringLiteral("The folder %1 belongs to another user.").arg(path);
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0) {
        *error = QStringLiteral("The folder %1 is open to other users and cannot be made private.")
                     .arg(path);
        return false;
    }
    return true;
}

QString RuntimeDir()
{
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    const QString base = (xdg && *xdg) ? QFile::decodeName(xdg) + QStringLiteral("/quorvane")
                                       : QStringLiteral("/tmp/quorvane-%1").arg(::getuid());
    if (!EnsurePrivateFolder(base, &lastError))
        return {};
    return base;
}

QString SwapDir()
{
    const QString runtime = RuntimeDir();
    if (runtime.isEmpty())
        return {};
    const QString swap = runtime + QStringLiteral("/swap");
    if (!EnsurePrivateFolder(swap, &lastError))
        return {};
    return swap;
}

QString RuntimeDirError() { return lastError; }

}  // namespace qvplatform
