#pragma once
// The users and groups the system knows, as the access check sees them:
// who a user is and which groups hold whom. Learned once from the system's
// lists and kept while those stay as they are, so that judging many
// entries, or a group of thousands, asks the lists once, not once a member.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

#include <sys/types.h>

namespace qvplatform {

class TAccounts
{
public:
    struct TUser {
        QByteArray name;
        uid_t uid = 0;
        gid_t group = 0;  // the primary group
    };

    // The accounts as the system lists them now: those learned before,
    // unless the user or group list (/etc/passwd, /etc/group) has changed
    // since.
    static std::shared_ptr<TAccounts> Current();

    // Whether uid is this user or root, whom an entry may trust.
    static bool Trusted(uid_t uid);

    std::optional<TUser> User(uid_t uid);
    std::optional<TUser> UserNamed(const QByteArray &name);
    // Names as the system gives them; the number when it has none.
    QString UserName(uid_t uid);
    QString GroupName(gid_t gid);
    // Whether the system knows the group.
    bool GroupKnown(gid_t gid);
    // Everyone in group gid: the members it lists, then those whose
    // primary group it is, each once.
    QList<QByteArray> Members(gid_t gid);
    // Whether the user named belongs to group gid.
    bool InGroup(const QByteArray &name, gid_t gid);

private:
    struct TGroup {
        QByteArray name;
        bool known = false;
        QList<QByteArray> members;
        QSet<QByteArray> memberSet;
    };
    const TGroup &group(gid_t gid);
    void learnUsers();

    std::mutex lock;
    bool usersLearned = false;
    QHash<uid_t, TUser> byUid;
    QHash<QByteArray, std::optional<TUser>> byName;
    QHash<gid_t, QList<QByteArray>> primaryOf;
    QHash<gid_t, TGroup> groups;
};

}  // namespace qvplatform
