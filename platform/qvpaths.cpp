#include "qvpaths.h"

#include "qvresourcestrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace qvplatform {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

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

namespace {

QString ownerName(uid_t uid)
{
    const passwd *owner = ::getpwuid(uid);
    return owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(uid);
}

bool trustedOwner(uid_t uid) { return uid == ::getuid() || uid == 0; }

QString permissions(const struct stat &st) { return QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'); }

QString groupName(gid_t gid)
{
    const group *g = ::getgrgid(gid);
    return g && g->gr_name ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

// The users of group gid other than owner: those it lists and those whose
// primary group it is (who belong to it without being listed). Every user is
// read: this runs only for a folder its group can write to.
QStringList othersInGroup(gid_t gid, uid_t owner)
{
    QStringList others;
    const passwd *o = ::getpwuid(owner);
    const QByteArray ownerName = o && o->pw_name ? QByteArray(o->pw_name) : QByteArray();
    if (const group *g = ::getgrgid(gid))
        for (char **member = g->gr_mem; member && *member; ++member)
            if (ownerName != *member)
                others << QString::fromLocal8Bit(*member);
    ::setpwent();
    while (const passwd *user = ::getpwent())
        if (user->pw_gid == gid && user->pw_uid != owner && user->pw_name &&
            !others.contains(QString::fromLocal8Bit(user->pw_name)))
            others << QString::fromLocal8Bit(user->pw_name);
    ::endpwent();
    return others;
}

// Those of group gid who may write to an entry of owner through it, in
// words, or empty when the group holds nobody but the owner: the owner's
// private group, named as the owner, listing no other member and the
// primary group of no other user. Its write permission then opens the entry
// to nobody else (what umask 002 gives on many desktops).
QString groupWriters(gid_t gid, uid_t owner, const qvlocalizer::TResourceString &form)
{
    const QStringList others = othersInGroup(gid, owner);
    const group *g = ::getgrgid(gid);
    const passwd *o = ::getpwuid(owner);
    if (others.isEmpty() && g && o && g->gr_name && o->pw_name && QByteArray(o->pw_name) == g->gr_name)
        return {};
    return Text(form).arg(groupName(gid),
                          others.isEmpty() ? Text(RS::_QVNoOtherMember) : others.join(QStringLiteral(", ")));
}

// Who besides the owner may write to the entry name, of status st, in
// words ("every user", "its group staff (other members: ann)"), or empty
// when nobody may. An access list (ACL) counts: a named user or group
// entry that may write, within the list's mask, opens the entry as the
// group permission does; the mode's group bits then show only the mask.
QString otherWriters(const QByteArray &name, const struct stat &st)
{
    QStringList who;
    if (st.st_mode & S_IWOTH)
        who << Text(RS::_QVWriterEveryUser);
    const acl_t acl = ::acl_get_file(name.constData(), ACL_TYPE_ACCESS);
    if (!acl) {
        // No access list here (a file system without them): the mode says all.
        if (st.st_mode & S_IWGRP)
            if (const QString group = groupWriters(st.st_gid, st.st_uid, RS::_QVWriterGroup); !group.isEmpty())
                who << group;
        return who.join(QStringLiteral("; "));
    }
    const auto writes = [](acl_entry_t entry) {
        acl_permset_t perms = nullptr;
        return ::acl_get_permset(entry, &perms) == 0 && ::acl_get_perm(perms, ACL_WRITE) == 1;
    };
    bool maskWrites = true;
    acl_entry_t entry = nullptr;
    for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(acl, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
        acl_tag_t tag{};
        if (::acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK)
            maskWrites = writes(entry);
    }
    for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(acl, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
        acl_tag_t tag{};
        if (::acl_get_tag_type(entry, &tag) != 0 || !writes(entry) || !maskWrites)
            continue;
        if (tag == ACL_USER) {
            void *qualifier = ::acl_get_qualifier(entry);
            const uid_t uid = qualifier ? *static_cast<uid_t *>(qualifier) : st.st_uid;
            ::acl_free(qualifier);
            if (uid != st.st_uid && !trustedOwner(uid))
                who << Text(RS::_QVWriterListedUser).arg(ownerName(uid));
        } else if (tag == ACL_GROUP_OBJ || tag == ACL_GROUP) {
            gid_t gid = st.st_gid;
            if (tag == ACL_GROUP) {
                void *qualifier = ::acl_get_qualifier(entry);
                gid = qualifier ? *static_cast<gid_t *>(qualifier) : st.st_gid;
                ::acl_free(qualifier);
            }
            const QString group =
                groupWriters(gid, st.st_uid, tag == ACL_GROUP ? RS::_QVWriterListedGroup : RS::_QVWriterGroup);
            if (!group.isEmpty())
                who << group;
        }
    }
    ::acl_free(acl);
    return who.join(QStringLiteral("; "));
}

// Why another user could change where path leads, or empty when nobody
// but this user and root can: every folder on the way (the folders links
// lead to included) must be theirs and closed to others, except a folder
// with the sticky bit (as /tmp) for an entry of theirs, and every link on
// the way must be theirs. What is not there ends the walk: the caller
// judges it.
QString pathOpenToOthers(const QString &path, int links = 0)
{
    const QStringList parts = QDir::cleanPath(QDir(path).absolutePath()).split(u'/', Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    struct stat dir{};
    if (::lstat("/", &dir) != 0)
        return {};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!trustedOwner(dir.st_uid))
            return Text(RS::_QVLiesInOthersFolder).arg(at, ownerName(dir.st_uid));
        const QString next = (at == u"/" ? at : QString(at + u'/')) + parts[i];
        const QByteArray name = QFile::encodeName(next);
        struct stat st{};
        if (::lstat(name.constData(), &st) != 0)
            return {};
        if (!((dir.st_mode & S_ISVTX) && trustedOwner(st.st_uid)))
            if (const QString who = otherWriters(QFile::encodeName(at), dir); !who.isEmpty())
                return Text(RS::_QVLiesInFolderOthersWrite).arg(at, who, permissions(dir));
        if (S_ISLNK(st.st_mode)) {
            if (!trustedOwner(st.st_uid))
                return Text(RS::_QVReachedThroughOthersLink)
                    .arg(next, ownerName(st.st_uid));
            if (++links > 40)
                return Text(RS::_QVTooManyLinks);
            const QByteArray raw = [&] {
                QByteArray buffer(4096, '\0');
                const ssize_t n = ::readlink(name.constData(), buffer.data(), size_t(buffer.size()));
                buffer.truncate(n > 0 ? n : 0);
                return buffer;
            }();
            const QString to = QFile::decodeName(raw);
            const QString rest = QStringList(parts.mid(i + 1)).join(u'/');
            const QString resolved = (QDir::isAbsolutePath(to) ? to : QString(at + u'/' + to)) + u'/' + rest;
            return pathOpenToOthers(resolved, links);
        }
        if (!S_ISDIR(st.st_mode))
            return {};
        at = next;
        dir = st;
    }
    return {};
}

// Why folder, which is not there, could not be made: the nearest folder
// above it that is there and that this user may not make folders in.
QString whyNotMade(const QString &folder)
{
    QString at = QDir::cleanPath(QDir(folder).absolutePath());
    while (at.size() > 1) {
        at = QFileInfo(at).absolutePath();
        struct stat st{};
        if (::stat(QFile::encodeName(at).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) && ::access(QFile::encodeName(at).constData(), W_OK | X_OK) != 0) {
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            return Text(RS::_QVFolderCannotBeMade).arg(at, error, ownerName(st.st_uid), permissions(st));
        }
        break;
    }
    return {};
}

}  // namespace

bool IsPrivateUserFolder(const QString &folder, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    struct stat st{};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0) {
        const int error = folder.isEmpty() ? ENOENT : errno;
        // A folder that could not be made is named with the real cause.
        if (const QString notMade = error == ENOENT ? whyNotMade(folder) : QString(); !notMade.isEmpty())
            return refuse(notMade);
        return refuse(Text(RS::_QVCannotBeFoundBecause).arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    // Another user who can change a link or a folder on the way could point
    // the path elsewhere once it has been checked.
    if (const QString open = pathOpenToOthers(folder); !open.isEmpty())
        return refuse(open);
    if (!S_ISDIR(st.st_mode))
        return refuse(Text(RS::_QVNotAFolder));
    if (st.st_uid != ::getuid())
        return refuse(Text(RS::_QVBelongsToAnotherUser).arg(ownerName(st.st_uid)));
    if (const QString who = otherWriters(QFile::encodeName(folder), st); !who.isEmpty())
        return refuse(Text(RS::_QVOthersCanWriteToIt).arg(who, permissions(st)));
    return true;
}

bool IsPrivateUserFile(const QString &file, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (const QString open = pathOpenToOthers(file); !open.isEmpty())
        return refuse(open);
    const QByteArray name = QFile::encodeName(file);
    struct stat st{};
    if (::stat(name.constData(), &st) != 0)
        return true;  // nothing there: its reader names it
    if (!trustedOwner(st.st_uid))
        return refuse(Text(RS::_QVBelongsToAnotherUser).arg(ownerName(st.st_uid)));
    if (const QString who = otherWriters(name, st); !who.isEmpty())
        return refuse(Text(RS::_QVOthersCanWriteToIt).arg(who, permissions(st)));
    return true;
}

bool DecodeName(QByteArrayView raw, QString &name)
{
    // What QFile::decodeName and encodeName do on Linux.
    name = QString::fromLocal8Bit(raw);
    return QFile::encodeName(name) == raw;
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
