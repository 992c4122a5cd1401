#include "qvpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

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

bool IsPrivateUserFolder(const QString &folder, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    struct stat st{};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return refuse(QStringLiteral("it cannot be found (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(folder.isEmpty() ? ENOENT : errno))));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("it is not a folder"));
    if (st.st_uid != ::getuid()) {
        const passwd *owner = ::getpwuid(st.st_uid);
        return refuse(QStringLiteral("it belongs to another user (%1)")
                          .arg(owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(st.st_uid)));
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return refuse(QStringLiteral("other users can write to it (permissions %1)")
                          .arg(st.st_mode & 07777, 4, 8, QChar(u'0')));
    return true;
}

QString ExpandUserInFolderName(const QString &name)
{
    const passwd *me = ::getpwuid(::getuid());
    const QString user = me ? QString::fromLocal8Bit(me->pw_name) : qEnvironmentVariable("USER");
    QString home = QDir::homePath();
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    QString result = name;
    if (result == u"~" || result.startsWith(QStringLiteral("~/")))
        result.replace(0, 1, home);
    // Longer forms first, so that "$HOME" does not take part of "${HOME}".
    // Windows names its variables in any case, Linux in one.
    const struct {
        const char *form;
        const QString &value;
        Qt::CaseSensitivity cs;
    } forms[] = {{"${HOME}", home, Qt::CaseSensitive}, {"$HOME", home, Qt::CaseSensitive},
                 {"${USER}", user, Qt::CaseSensitive}, {"$USER", user, Qt::CaseSensitive},
                 {"%USERNAME%", user, Qt::CaseInsensitive}};
    for (const auto &f : forms)
        result.replace(QLatin1String(f.form), f.value, f.cs);
    return result;
}

}  // namespace qvplatform
