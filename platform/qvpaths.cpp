#include "qvpaths.h"

#include "qvaccounts.h"
#include "qvresourcestrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstring>

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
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

QString DocumentsFolderSetting()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/user-dirs.dirs");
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

bool trustedOwner(uid_t uid) { return TAccounts::Trusted(uid); }

QString permissions(const struct stat &st) { return QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'); }

// The users of group gid besides this user and root: those it lists and
// those whose primary group it is (who belong to it without being listed).
QList<QByteArray> othersInGroup(TAccounts &accounts, gid_t gid)
{
    QList<QByteArray> others;
    for (const QByteArray &name : accounts.Members(gid)) {
        const auto user = accounts.UserNamed(name);
        if (!user || !trustedOwner(user->uid))
            others << name;
    }
    return others;
}

// Whether gid is a private group of this user's or root's: named as one of
// them (or as the entry's owner) and with no other user in it. Its
// permissions then open an entry to nobody else (what umask 002 gives on
// many desktops, and a folder root made for the user with the user's
// group).
bool trustedOwnGroup(TAccounts &accounts, gid_t gid, uid_t owner, const QList<QByteArray> &others)
{
    if (!others.isEmpty() || !accounts.GroupKnown(gid))
        return false;
    const QString name = accounts.GroupName(gid);
    for (const uid_t uid : {owner, ::getuid(), uid_t(0)})
        if (accounts.User(uid) && accounts.UserName(uid) == name)
            return true;
    return false;
}

// At most this many members of a group are named; the rest are counted.
constexpr qsizetype NamedMembers = 5;

// Those of group gid who may write to an entry through it, in words: a few
// named, and how many more.
QString groupWriters(TAccounts &accounts, gid_t gid, const QList<QByteArray> &others,
                     const qvlocalizer::TResourceString &form)
{
    QStringList names;
    for (const QByteArray &name : others.mid(0, NamedMembers))
        names << QString::fromLocal8Bit(name);
    QString members = names.join(QStringLiteral(", "));
    if (others.isEmpty())
        members = Text(RS::_QVNoOtherMember);
    else if (others.size() > NamedMembers)
        members = Text(RS::_QVAndMoreMembers).arg(members, QString::number(others.size() - NamedMembers));
    return Text(form).arg(accounts.GroupName(gid), members);
}

// ---- who else can reach an entry and write to it ------------------------------

constexpr unsigned PermWrite = 2, PermSearch = 1;

// An entry's permissions as the access check reads them: its access list
// (ACL), or where the file system keeps none, the mode's three classes.
struct TPermissions {
    struct TEntry {
        acl_tag_t tag;
        id_t id;         // the user or group the entry names (the owner's, the owning group's)
        unsigned perms;  // 4 read, 2 write, 1 search
    };
    struct stat st{};
    std::vector<TEntry> entries;
    unsigned mask = 7;  // the most a named entry or the group's may give

    unsigned Given(const TEntry &e) const
    {
        return e.tag == ACL_USER_OBJ || e.tag == ACL_OTHER ? e.perms : e.perms & mask;
    }
};

TPermissions permissionsOf(const QByteArray &name, const struct stat &st)
{
    TPermissions p;
    p.st = st;
    const acl_t acl = ::acl_get_file(name.constData(), ACL_TYPE_ACCESS);
    if (!acl) {
        const unsigned mode = st.st_mode;
        p.entries = {{ACL_USER_OBJ, st.st_uid, (mode >> 6) & 7},
                     {ACL_GROUP_OBJ, st.st_gid, (mode >> 3) & 7},
                     {ACL_OTHER, 0, mode & 7}};
        return p;
    }
    acl_entry_t entry = nullptr;
    for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(acl, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
        acl_tag_t tag{};
        acl_permset_t set = nullptr;
        if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &set) != 0)
            continue;
        const unsigned perms = (::acl_get_perm(set, ACL_READ) == 1 ? 4u : 0u) |
                               (::acl_get_perm(set, ACL_WRITE) == 1 ? 2u : 0u) |
                               (::acl_get_perm(set, ACL_EXECUTE) == 1 ? 1u : 0u);
        id_t id = tag == ACL_GROUP_OBJ ? st.st_gid : tag == ACL_USER_OBJ ? st.st_uid : 0;
        if (tag == ACL_USER || tag == ACL_GROUP) {
            void *qualifier = ::acl_get_qualifier(entry);
            if (!qualifier)
                continue;
            id = tag == ACL_USER ? *static_cast<uid_t *>(qualifier) : *static_cast<gid_t *>(qualifier);
            ::acl_free(qualifier);
        }
        if (tag == ACL_MASK)
            p.mask = perms;
        else
            p.entries.push_back({tag, id, perms});
    }
    ::acl_free(acl);
    return p;
}

// Someone besides this user and root, as the access check sees them: a
// user the system lists, with the groups they belong to of those the
// entries judged name (no other group matters to the check); a member of a
// group beyond those the system lists (one it may be given); or anyone
// else, named nowhere and in none of the groups named.
struct TOtherUser {
    enum TKind { User, MemberOf, Anyone } kind;
    uid_t uid = 0;
    std::vector<gid_t> groups;

    bool Is(id_t user) const { return kind == User && uid == user; }
    bool In(id_t group) const { return std::find(groups.begin(), groups.end(), gid_t(group)) != groups.end(); }
};

// The entry of p that gives user want, as the access check of acl(5) finds
// it; nullptr when none does.
const TPermissions::TEntry *grantOf(const TPermissions &p, const TOtherUser &user, unsigned want)
{
    const auto gives = [&](const TPermissions::TEntry &e) { return (p.Given(e) & want) == want ? &e : nullptr; };
    for (const auto &e : p.entries)
        if ((e.tag == ACL_USER_OBJ && user.Is(p.st.st_uid)) || (e.tag == ACL_USER && user.Is(e.id)))
            return gives(e);
    bool inGroup = false;
    for (const auto &e : p.entries) {
        if ((e.tag == ACL_GROUP_OBJ || e.tag == ACL_GROUP) && user.In(e.id)) {
            inGroup = true;
            if (gives(e))
                return &e;
        }
    }
    if (!inGroup)
        for (const auto &e : p.entries)
            if (e.tag == ACL_OTHER)
                return gives(e);
    return nullptr;
}

// Who besides its owner may reach an entry and write to it: in words, and
// how its owner closes it (its mode: chmod go-w; the entries its access
// list names: setfacl -x).
struct TOpenTo {
    QStringList who;
    bool byMode = false;
    QStringList listed;  // "u:ann", "g:staff"

    bool Open() const { return !who.isEmpty(); }
    QString Words() const { return who.join(QStringLiteral("; ")); }
};

// Whether a folder lets nobody but its owner, this user or root, through:
// no entry of its permissions but the owner's gives search.
bool ownerAlonePasses(const TPermissions &f)
{
    return trustedOwner(f.st.st_uid) && std::all_of(f.entries.begin(), f.entries.end(), [&](const auto &e) {
               return e.tag == ACL_USER_OBJ || !(f.Given(e) & PermSearch);
           });
}

// Who besides its owner may write to the entry p and reach it through the
// folders of way (from the root down to the folder that holds it), whose
// search permission reaching it takes. A group nobody but this user and
// root is in opens it to nobody. Each way an entry of p opens it is
// settled by the first who can come that way: the members of a large group
// are not all looked at when one of them, or any member, can, nor at all
// when a folder on the way lets nobody but its owner through.
TOpenTo openTo(TAccounts &accounts, const TPermissions &p, const std::vector<TPermissions> &way)
{
    if (std::any_of(way.begin(), way.end(), ownerAlonePasses))
        return {};
    // The groups the access check may ask about.
    std::vector<gid_t> named;
    const auto nameGroupsOf = [&](const TPermissions &f) {
        for (const auto &e : f.entries)
            if ((e.tag == ACL_GROUP_OBJ || e.tag == ACL_GROUP) &&
                std::find(named.begin(), named.end(), gid_t(e.id)) == named.end())
                named.push_back(gid_t(e.id));
    };
    nameGroupsOf(p);
    for (const TPermissions &f : way)
        nameGroupsOf(f);
    const auto userAs = [&](const TAccounts::TUser &account) {
        TOtherUser user{TOtherUser::User, account.uid, {}};
        for (const gid_t gid : named)
            if (account.group == gid || accounts.InGroup(account.name, gid))
                user.groups.push_back(gid);
        return user;
    };
    std::vector<const TPermissions::TEntry *> granted;
    const auto isGranted = [&](acl_tag_t tag, id_t id) {
        return std::any_of(granted.begin(), granted.end(),
                           [&](const TPermissions::TEntry *e) { return e->tag == tag && e->id == id; });
    };
    const auto consider = [&](const TOtherUser &user) {
        const TPermissions::TEntry *by = grantOf(p, user, PermWrite);
        if (by && std::find(granted.begin(), granted.end(), by) == granted.end() &&
            std::all_of(way.begin(), way.end(),
                        [&](const TPermissions &f) { return grantOf(f, user, PermSearch) != nullptr; }))
            granted.push_back(by);
    };
    // Those an entry of f gives want by name or group (a group's members
    // and any member it may be given), each judged at once; true when its
    // permission for everyone else gives it.
    const auto given = [&](const TPermissions &f, unsigned want) {
        bool everyone = false;
        for (const auto &e : f.entries) {
            if ((f.Given(e) & want) != want)
                continue;
            if (e.tag == ACL_USER) {
                if (!trustedOwner(uid_t(e.id))) {
                    const auto account = accounts.User(uid_t(e.id));
                    consider(account ? userAs(*account) : TOtherUser{TOtherUser::User, uid_t(e.id), {}});
                }
            } else if (e.tag == ACL_GROUP_OBJ || e.tag == ACL_GROUP) {
                const gid_t gid = gid_t(e.id);
                const QList<QByteArray> others = othersInGroup(accounts, gid);
                if (trustedOwnGroup(accounts, gid, f.st.st_uid, others))
                    continue;
                // Once the entry of p a member would come through is
                // settled, the other members add nothing.
                const auto settled = [&] { return &f == &p && isGranted(e.tag, e.id); };
                consider({TOtherUser::MemberOf, 0, {gid}});
                for (qsizetype i = 0; i < others.size() && !settled(); ++i)
                    if (const auto account = accounts.UserNamed(others[i]))
                        consider(userAs(*account));
            } else if (e.tag == ACL_OTHER) {
                everyone = true;
            }
        }
        return everyone;
    };
    if (given(p, PermWrite)) {
        // Everyone else, and whoever the folders on the way let through by
        // name or group, though the entry's own permissions class them as
        // everyone else.
        consider({TOtherUser::Anyone, 0, {}});
        for (const TPermissions &f : way)
            given(f, PermSearch);
    }
    TOpenTo open;
    if (isGranted(ACL_OTHER, 0)) {
        open.who << Text(RS::_QVWriterEveryUser);
        open.byMode = true;
    }
    for (const auto &e : p.entries) {
        if (!isGranted(e.tag, e.id))
            continue;
        if (e.tag == ACL_USER) {
            open.who << Text(RS::_QVWriterListedUser).arg(accounts.UserName(uid_t(e.id)));
            open.listed << QStringLiteral("u:") + accounts.UserName(uid_t(e.id));
        } else if (e.tag == ACL_GROUP_OBJ || e.tag == ACL_GROUP) {
            const bool listed = e.tag == ACL_GROUP;
            open.who << groupWriters(accounts, gid_t(e.id), othersInGroup(accounts, gid_t(e.id)),
                                     listed ? RS::_QVWriterListedGroup : RS::_QVWriterGroup);
            if (listed)
                open.listed << QStringLiteral("g:") + accounts.GroupName(gid_t(e.id));
            else
                open.byMode = true;
        }
    }
    return open;
}

// An entry on a path (a folder on the way, or the path itself) that others
// can reach and write to: which, whose, and how it is open.
struct TOpenEntry {
    QString at;
    uid_t owner = 0;
    TOpenTo open;
};

// What keeps a path from being the user's own: why, in words (a fault of
// another kind, as another user's folder, before an entry others can write
// to), and every entry on it others can reach and write to, from the root
// down.
struct TFault {
    QString why;
    bool otherKind = false;  // a fault no closing of an entry mends
    std::vector<TOpenEntry> open;

    bool Found() const { return !why.isEmpty(); }
    void Open(const QString &reason, TOpenEntry entry)
    {
        if (why.isEmpty())
            why = reason;
        open.push_back(std::move(entry));
    }
    void Other(const QString &reason)
    {
        if (!otherKind)
            why = reason;
        otherKind = true;
    }
};

// The walk from the root to path: why another user could change where it
// leads (in fault; nothing when nobody but this user and root can), and
// the folders on the way to the last entry walked, from the root down.
// Every folder on the way (the folders links lead to included) must be
// theirs, and closed to others who can reach it, except a folder with the
// sticky bit (as /tmp), where nobody else can move an entry of this user's
// or root's, and an entry of another user's is refused for that; every link
// on the way must be theirs. The walk goes on past a folder others can
// write to, so that every such folder is found, and ends at what another
// user owns, and at what is not there: the caller judges it.
std::vector<TPermissions> walkTo(TAccounts &accounts, const QString &path, TFault &fault, int links = 0)
{
    std::vector<TPermissions> way;
    const QStringList parts = QDir::cleanPath(QDir(path).absolutePath()).split(u'/', Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    struct stat dir{};
    if (::lstat("/", &dir) != 0)
        return way;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!trustedOwner(dir.st_uid)) {
            fault.Other(Text(RS::_QVLiesInOthersFolder).arg(at, accounts.UserName(dir.st_uid)));
            return way;
        }
        const QString next = (at == u"/" ? at : QString(at + u'/')) + parts[i];
        const QByteArray name = QFile::encodeName(next);
        struct stat st{};
        if (::lstat(name.constData(), &st) != 0)
            return way;
        TPermissions here = permissionsOf(QFile::encodeName(at), dir);
        if (!(dir.st_mode & S_ISVTX)) {
            if (TOpenTo open = openTo(accounts, here, way); open.Open()) {
                const QString why = Text(RS::_QVLiesInFolderOthersWrite).arg(at, open.Words(), permissions(dir));
                fault.Open(why, {at, dir.st_uid, std::move(open)});
            }
        }
        way.push_back(std::move(here));
        if (S_ISLNK(st.st_mode)) {
            if (!trustedOwner(st.st_uid)) {
                fault.Other(Text(RS::_QVReachedThroughOthersLink).arg(next, accounts.UserName(st.st_uid)));
                return way;
            }
            if (++links > 40) {
                fault.Other(Text(RS::_QVTooManyLinks));
                return way;
            }
            const QByteArray raw = [&] {
                QByteArray buffer(4096, '\0');
                const ssize_t n = ::readlink(name.constData(), buffer.data(), size_t(buffer.size()));
                buffer.truncate(n > 0 ? n : 0);
                return buffer;
            }();
            const QString to = QFile::decodeName(raw);
            const QString rest = QStringList(parts.mid(i + 1)).join(u'/');
            const QString resolved = (QDir::isAbsolutePath(to) ? to : QString(at + u'/' + to)) + u'/' + rest;
            return walkTo(accounts, resolved, fault, links);
        }
        if (!S_ISDIR(st.st_mode))
            return way;
        at = next;
        dir = st;
    }
    return way;
}

// Why folder, which is not there, could not be made: the nearest folder
// above it that is there and that this user may not make folders in.
QString whyNotMade(TAccounts &accounts, const QString &folder)
{
    QString at = QDir::cleanPath(QDir(folder).absolutePath());
    while (at.size() > 1) {
        at = QFileInfo(at).absolutePath();
        struct stat st{};
        if (::stat(QFile::encodeName(at).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) && ::access(QFile::encodeName(at).constData(), W_OK | X_OK) != 0) {
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            return Text(RS::_QVFolderCannotBeMade).arg(at, error, accounts.UserName(st.st_uid), permissions(st));
        }
        break;
    }
    return {};
}

// The judgment of IsPrivateUserFolder, its fault in fault.
bool judgeFolder(TAccounts &accounts, const QString &folder, TFault &fault)
{
    struct stat st{};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0) {
        const int error = folder.isEmpty() ? ENOENT : errno;
        // A folder that could not be made is named with the real cause.
        QString why = error == ENOENT ? whyNotMade(accounts, folder) : QString();
        if (why.isEmpty())
            why = Text(RS::_QVCannotBeFoundBecause).arg(QString::fromLocal8Bit(std::strerror(error)));
        fault.Other(why);
        return false;
    }
    // Another user who can change a link or a folder on the way could point
    // the path elsewhere once it has been checked.
    const std::vector<TPermissions> way = walkTo(accounts, folder, fault);
    if (fault.otherKind)
        return false;
    if (!S_ISDIR(st.st_mode))
        fault.Other(Text(RS::_QVNotAFolder));
    else if (st.st_uid != ::getuid())
        fault.Other(Text(RS::_QVBelongsToAnotherUser).arg(accounts.UserName(st.st_uid)));
    else if (TOpenTo open = openTo(accounts, permissionsOf(QFile::encodeName(folder), st), way); open.Open()) {
        const QString why = Text(RS::_QVOthersCanWriteToIt).arg(open.Words(), permissions(st));
        fault.Open(why, {folder, st.st_uid, std::move(open)});
    }
    return !fault.Found();
}

// The judgment of IsPrivateUserFile, its fault in fault.
bool judgeFile(TAccounts &accounts, const QString &file, TFault &fault)
{
    const std::vector<TPermissions> way = walkTo(accounts, file, fault);
    if (fault.otherKind)
        return false;
    const QByteArray name = QFile::encodeName(file);
    struct stat st{};
    if (::stat(name.constData(), &st) != 0)
        return !fault.Found();  // nothing there: its reader names it
    if (!trustedOwner(st.st_uid)) {
        fault.Other(Text(RS::_QVBelongsToAnotherUser).arg(accounts.UserName(st.st_uid)));
        return false;
    }
    // A file with more than one name may be reached another way than this
    // one: whoever may write to it counts.
    const bool oneName = !S_ISREG(st.st_mode) || st.st_nlink <= 1;
    if (TOpenTo open = openTo(accounts, permissionsOf(name, st), oneName ? way : std::vector<TPermissions>{});
        open.Open()) {
        const QString why = Text(RS::_QVOthersCanWriteToIt).arg(open.Words(), permissions(st));
        fault.Open(why, {file, st.st_uid, std::move(open)});
    }
    return !fault.Found();
}

// The entry at path opened from the root down, one name at a time and
// without following a link, and the last name with flags (O_NOFOLLOW
// added): a link on the way (never the last name) is followed only when it
// is this user's or root's, and every folder passed through must be
// theirs. Only the last entry is opened for use; the folders on the way are
// only passed through (O_PATH), so that one this user may only search does
// not end the walk. -1 otherwise.
int openDown(const QString &path, int flags, int links = 0)
{
    const QStringList parts = QDir::cleanPath(QDir(path).absolutePath()).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return -1;
    int dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QString at = QStringLiteral("/");
    for (qsizetype i = 0; dir >= 0 && i < parts.size(); ++i) {
        struct stat st{};
        const QByteArray name = QFile::encodeName(parts[i]);
        const bool last = i + 1 == parts.size();
        if (::fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || !trustedOwner(st.st_uid)) {
            ::close(dir);
            return -1;
        }
        if (!last && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            QByteArray target(4096, '\0');
            const ssize_t n = ::readlinkat(dir, name.constData(), target.data(), size_t(target.size()));
            ::close(dir);
            if (!trustedOwner(st.st_uid) || ++links > 40 || n <= 0 || n >= target.size())
                return -1;
            target.truncate(n);
            const QString to = QFile::decodeName(target);
            const QString rest = QStringList(parts.mid(i + 1)).join(u'/');
            return openDown((QDir::isAbsolutePath(to) ? to : QString(at + u'/' + to)) + u'/' + rest, flags, links);
        }
        const int next = ::openat(dir, name.constData(), (last ? flags : O_PATH | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
        at = (at == u"/" ? at : QString(at + u'/')) + parts[i];
    }
    return dir;
}

// Closes the entry open at fd to others' writing when it is this user's
// and of the kind wanted (S_IFDIR, S_IFREG).
bool closeToOthers(int fd, mode_t kind)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != kind || st.st_uid != ::getuid())
        return false;
    return !(st.st_mode & 0022) || ::fchmod(fd, st.st_mode & 07755) == 0;
}

// A name quoted for the shell: between single quotes, each of its own
// written '\''.
QString shellQuoted(const QString &name)
{
    return u'\'' + QString(name).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

}  // namespace

bool IsPrivateUserFolder(const QString &folder, QString *why)
{
    TFault fault;
    if (judgeFolder(*TAccounts::Current(), folder, fault))
        return true;
    if (why)
        *why = fault.why;
    return false;
}

QStringList CommandsToCloseToOthers(const QString &path)
{
    // No name names no folder (not the working folder, which an empty name
    // would be taken for below).
    if (path.isEmpty())
        return {};
    // A folder not there yet would be made in the nearest one above it.
    QString there = QDir::cleanPath(QDir(path).absolutePath());
    while (there.size() > 1 && !QFileInfo::exists(there))
        there = QFileInfo(there).absolutePath();
    TAccounts &accounts = *TAccounts::Current();
    TFault fault;
    const bool passes = QFileInfo(there).isDir() ? judgeFolder(accounts, there, fault)
                                                 : judgeFile(accounts, there, fault);
    // Only when closing entries of this user's is all it takes.
    if (passes || fault.otherKind || fault.open.empty() ||
        std::any_of(fault.open.begin(), fault.open.end(),
                    [](const TOpenEntry &e) { return e.owner != ::getuid(); }))
        return {};
    // From the root down; for each, the entries first: removing one works
    // the list's mask out afresh.
    QStringList commands;
    for (const TOpenEntry &entry : fault.open) {
        if (!entry.open.listed.isEmpty())
            commands << QStringLiteral("setfacl -x %1 %2").arg(entry.open.listed.join(u','), shellQuoted(entry.at));
        if (entry.open.byMode)
            commands << QStringLiteral("chmod go-w ") + shellQuoted(entry.at);
    }
    return commands;
}

bool IsPrivateUserFile(const QString &file, QString *why)
{
    TFault fault;
    if (judgeFile(*TAccounts::Current(), file, fault))
        return true;
    if (why)
        *why = fault.why;
    return false;
}

bool CloseOwnFolderToOthers(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // Where another user can write on the way, what lies at the name may be
    // a folder of the user's they moved there (one shared with a team).
    TFault fault;
    walkTo(*TAccounts::Current(), folder, fault);
    if (fault.Found())
        return false;
    const int fd = openDown(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool closed = closeToOthers(fd, S_IFDIR);
    ::close(fd);
    return closed;
}

int CloseOwnFilesToOthers(const QString &folder, const QStringList &leftAsTheyAre)
{
    if (folder.isEmpty())
        return 0;
    // Nobody else may have put a file of the user's there (a further name
    // of one the user shares): the folder itself must be closed to others.
    TFault fault;
    const int dir = judgeFolder(*TAccounts::Current(), folder, fault) ? openDown(folder, O_RDONLY | O_DIRECTORY) : -1;
    struct stat st{};
    if (dir < 0 || ::fstat(dir, &st) != 0 || st.st_uid != ::getuid()) {
        if (dir >= 0)
            ::close(dir);
        return 0;
    }
    // The listing reads through a descriptor of its own; dir stays for the
    // entries.
    const int listed = ::dup(dir);
    DIR *list = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!list && listed >= 0)
        ::close(listed);
    int closed = 0;
    while (const dirent *entry = list ? ::readdir(list) : nullptr) {
        const QByteArray name(entry->d_name);
        if (leftAsTheyAre.contains(QFile::decodeName(name)) ||
            ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::getuid() || !(st.st_mode & 0022))
            continue;
        const int fd = ::openat(dir, name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            closed += closeToOthers(fd, S_IFREG) ? 1 : 0;
            ::close(fd);
        }
    }
    if (list)
        ::closedir(list);
    ::close(dir);
    return closed;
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
