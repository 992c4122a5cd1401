#include "qvpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

#include <sys/vfs.h>

namespace qvplatform {

QString DataFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/quorvane"));
}

QString DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool IsNetworkFileSystemType(quint64 magic, const QString &typeName)
{
    // Kernel network file systems, by their statfs magic numbers.
    static constexpr quint64 network[] = {
        0x6969,      // NFS
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2/3
        0x5346414F,  // AFS
        0x6B414653,  // kAFS
        0x01021997,  // 9P
        0x00C36400,  // Ceph
        0x564C,      // NCP
        0x73757245,  // Coda
        0x47504653,  // GPFS
        0x013111A8,  // IBRIX
        0x0BD00BD0,  // Lustre
    };
    if (std::find(std::begin(network), std::end(network), magic) != std::end(network))
        return true;
    constexpr quint64 fuse = 0x65735546;
    if (magic != fuse)
        return false;
    // FUSE mounts local file systems too (NTFS, exFAT): only those that
    // reach another machine count.
    static const char *const remote[] = {"sshfs", "davfs", "rclone", "s3fs", "gcsfuse", "glusterfs",
                                         "curlftpfs", "smbnetfs", "afpfs", "webdav"};
    const QString type = typeName.section(u'.', -1).toLower();
    return std::any_of(std::begin(remote), std::end(remote),
                       [&](const char *name) { return type.startsWith(QLatin1String(name)); });
}

bool IsOnNetworkFileSystem(const QString &folder)
{
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    return IsNetworkFileSystemType(quint64(quint32(fs.f_type)),
                                   QString::fromLatin1(QStorageInfo(folder).fileSystemType()));
}

QString DefaultUserFolder()
{
    const QString documents = DocumentsFolder();
    return documents.isEmpty() ? QString() : QDir::cleanPath(documents) + QStringLiteral("/qvane5");
}

}  // namespace qvplatform
