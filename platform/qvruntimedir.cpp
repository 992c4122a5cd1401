/*
 * Picks a private per-user run-time folder: the session's run-time folder, else a uid-named folder
 * under the temp folder, else one under the user's cache folder. EnsurePrivateFolder checks each
 * candidate for being a real folder owned by the user with no group or other access. RuntimeDir
 * and SwapDir write their failures to one shared error string, which RuntimeDirError returns.
 */
#include "qvruntimedir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {
// Last failure from RuntimeDir or SwapDir; each failure overwrites it, and a success does not
// clear it.
QString lastError;
}

bool EnsurePrivateFolder(const QString &path, QString *error)
{
    const QByteArray p = QFile::encodeName(path);
    // EEXIST is accepted here; the lstat below then checks whatever already stood at the name.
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
        const passwd *owner = ::getpwuid(st.st_uid);
        *error = QStringLiteral("The folder %1 belongs to another user (%2).")
                     .arg(path, owner ? QString::fromLocal8Bit(owner->pw_name)
                                      : QString::number(st.st_uid));
        return false;
    }
    // Only group or other bits trigger the chmod, so mode 0755 becomes 0700, while 0700 or 0500 is
    // left as it is.
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0) {
        *error = QStringLiteral("The folder %1 is open to other users and cannot be made private.")
                     .arg(path);
        return false;
    }
    return true;
}

QString ChooseRuntimeDir(const QString &sessionFolder, const QString &tempFolder,
                         const QString &cacheFolder, QString *error)
{
    // The session's own folder is private already; /tmp is shared by every
    // user, so a name there may have been taken first by another.
    if (!sessionFolder.isEmpty()) {
        const QString folder = sessionFolder + QStringLiteral("/quorvane");
        return EnsurePrivateFolder(folder, error) ? folder : QString();
    }
    // The uid in the name keeps users apart in the shared temp folder, as in /tmp/quorvane-1000.
    const QString shared = tempFolder + QStringLiteral("/quorvane-%1").arg(::getuid());
    QString sharedError;
    if (EnsurePrivateFolder(shared, &sharedError))
        return shared;
    QString cacheError;
    if (!cacheFolder.isEmpty()) {
        const QString own = cacheFolder + QStringLiteral("/quorvane");
        const QString folder = own + QStringLiteral("/run-%1").arg(::getuid());
        // The cache folder itself may be made with default permissions; only quorvane and
        // run-<uid> below it are forced private.
        if (!QDir().mkpath(cacheFolder))
            cacheError = QStringLiteral("Cannot create the folder %1.").arg(cacheFolder);
        else if (EnsurePrivateFolder(own, &cacheError) && EnsurePrivateFolder(folder, &cacheError))
            return folder;
    } else {
        cacheError = QStringLiteral("No cache folder of the user's is known.");
    }
    *error = sharedError + u' ' + cacheError;
    return {};
}

QString RuntimeDir()
{
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    const QString folder =
        ChooseRuntimeDir(xdg && *xdg ? QFile::decodeName(xdg) : QString(), QStringLiteral("/tmp"),
                         QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                         &lastError);
    return folder;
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
