/*
 * Keeps one snapshot of the system's users and groups for as long as /etc/passwd and /etc/group
 * stay unchanged; Current swaps in a fresh, empty instance when their stamp differs. An instance
 * enumerates every listed user on its first query, asks the system one by one for accounts the
 * enumeration lacks, and builds each group once. The public members take the instance's mutex;
 * learnUsers and group expect it to be held already.
 */
#include "qvaccounts.h"

#include <array>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

// What tells that the lists have changed: which file each name leads to
// (a list bound over another changes it too), its size and its last change.
using TListStamp = std::array<long long, 8>;

// Four slots per file, passwd in 0..3 and group in 4..7: device, inode, size and change time in
// nanoseconds. A file replaced by rename gets a new inode, so the stamp changes even when its size
// and time are the same. A file that cannot be stat'ed leaves its slots zero.
TListStamp listStamp()
{
    TListStamp stamp{};
    size_t at = 0;
    for (const char *list : {"/etc/passwd", "/etc/group"}) {
        struct stat st{};
        if (::stat(list, &st) == 0) {
            stamp[at] = (long long)st.st_dev;
            stamp[at + 1] = (long long)st.st_ino;
            stamp[at + 2] = (long long)st.st_size;
            stamp[at + 3] = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        }
        at += 4;
    }
    return stamp;
}

}  // namespace

// The stamp is taken before locking. A caller still holding an earlier instance keeps it alive
// after it has been replaced here.
std::shared_ptr<TAccounts> TAccounts::Current()
{
    static std::mutex guard;
    static std::shared_ptr<TAccounts> learned;
    static TListStamp learnedFrom{};
    const TListStamp now = listStamp();
    std::lock_guard<std::mutex> held(guard);
    if (!learned || now != learnedFrom) {
        learned = std::make_shared<TAccounts>();
        learnedFrom = now;
    }
    return learned;
}

bool TAccounts::Trusted(uid_t uid) { return uid == ::getuid() || uid == 0; }

void TAccounts::learnUsers()
{
    if (usersLearned)
        return;
    // Set before enumerating, so the enumeration runs at most once per instance.
    usersLearned = true;
    ::setpwent();
    while (const passwd *pw = ::getpwent()) {
        if (!pw->pw_name)
            continue;
        const TUser user{QByteArray(pw->pw_name), pw->pw_uid, pw->pw_gid};
        // When entries share a uid or a name, the first one listed wins; only a name's first entry
        // adds it to its primary group's list.
        if (!byUid.contains(user.uid))
            byUid.insert(user.uid, user);
        if (!byName.contains(user.name)) {
            byName.insert(user.name, user);
            primaryOf[user.group] << user.name;
        }
    }
    ::endpwent();
}

std::optional<TAccounts::TUser> TAccounts::User(uid_t uid)
{
    std::lock_guard<std::mutex> held(lock);
    learnUsers();
    if (const auto found = byUid.constFind(uid); found != byUid.constEnd())
        return *found;
    // A user the list does not give out whole (a directory service) is
    // asked for by number.
    const passwd *pw = ::getpwuid(uid);
    if (!pw || !pw->pw_name)
        return std::nullopt;
    const TUser user{QByteArray(pw->pw_name), pw->pw_uid, pw->pw_gid};
    // A user found this way is kept by uid only; byName and primaryOf stay as the enumeration left
    // them.
    byUid.insert(uid, user);
    return user;
}

std::optional<TAccounts::TUser> TAccounts::UserNamed(const QByteArray &name)
{
    std::lock_guard<std::mutex> held(lock);
    learnUsers();
    if (const auto found = byName.constFind(name); found != byName.constEnd())
        return *found;
    const passwd *pw = ::getpwnam(name.constData());
    std::optional<TUser> user;
    if (pw && pw->pw_name)
        user = TUser{QByteArray(pw->pw_name), pw->pw_uid, pw->pw_gid};
    // Misses are cached as an empty optional, so a name unknown to the system is looked up once
    // per instance.
    byName.insert(name, user);
    return user;
}

QString TAccounts::UserName(uid_t uid)
{
    const auto user = User(uid);
    return user ? QString::fromLocal8Bit(user->name) : QString::number(uid);
}

// Listed members come first in gr_mem order, then primary-group users in passwd order, each name
// once. For example, gr_mem ann, bob plus users carl and ann with this primary gid gives ann, bob,
// carl. An unknown gid still collects its primary-group users, with known false.
const TAccounts::TGroup &TAccounts::group(gid_t gid)
{
    if (const auto found = groups.constFind(gid); found != groups.constEnd())
        return *found;
    learnUsers();
    TGroup g;
    if (const struct group *entry = ::getgrgid(gid)) {
        g.known = true;
        g.name = entry->gr_name ? QByteArray(entry->gr_name) : QByteArray();
        for (char **member = entry->gr_mem; member && *member; ++member)
            if (!g.memberSet.contains(*member)) {
                g.members << QByteArray(*member);
                g.memberSet.insert(QByteArray(*member));
            }
    }
    for (const QByteArray &name : primaryOf.value(gid))
        if (!g.memberSet.contains(name)) {
            g.members << name;
            g.memberSet.insert(name);
        }
    return *groups.insert(gid, std::move(g));
}

QString TAccounts::GroupName(gid_t gid)
{
    std::lock_guard<std::mutex> held(lock);
    const TGroup &g = group(gid);
    return g.known && !g.name.isEmpty() ? QString::fromLocal8Bit(g.name) : QString::number(gid);
}

bool TAccounts::GroupKnown(gid_t gid)
{
    std::lock_guard<std::mutex> held(lock);
    return group(gid).known;
}

QList<QByteArray> TAccounts::Members(gid_t gid)
{
    std::lock_guard<std::mutex> held(lock);
    return group(gid).members;
}

bool TAccounts::InGroup(const QByteArray &name, gid_t gid)
{
    std::lock_guard<std::mutex> held(lock);
    return group(gid).memberSet.contains(name);
}

}  // namespace qvplatform
