// Run-time folder, named mutex and program start-up.

#include "qvnamedmutex.h"
#include "qvpaths.h"
#include "qvprocess.h"
#include "qvruntimedir.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include <cerrno>
#include <cstring>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <unistd.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace qvplatform;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st{};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// Polls until done() holds, for at most ten seconds.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QThread::msleep(10);
    return done();
}

// Gives path the access list (ACL) written as text ("u::rwx,u:65534:rwx,...").
bool setAccessList(const QString &path, const char *text)
{
    const acl_t acl = ::acl_from_text(text);
    const bool set = acl && ::acl_set_file(QFile::encodeName(path).constData(), ACL_TYPE_ACCESS, acl) == 0;
    ::acl_free(acl);
    return set;
}

// IsPrivateUserFolder(folder) as a child sees it in whose user list one
// more user stands (qvtest::WithUserListed): whether it accepted the folder
// and why not, or nothing when the child cannot be made here.
std::optional<std::pair<bool, QString>> checkWithUser(const QString &folder, const char *entry)
{
    const auto answer = qvtest::WithUserListed(entry, [&]() -> QByteArray {
        QString why;
        const bool accepted = IsPrivateUserFolder(folder, &why);
        return QByteArray(accepted ? "1" : "0") + why.toUtf8();
    });
    if (!answer)
        return std::nullopt;
    return std::pair{answer->startsWith('1'), QString::fromUtf8(answer->mid(1))};
}

}  // namespace

TEST(RuntimeDir, IsPrivateAndRefusesWhatIsNotOurs)
{
    const QString dir = RuntimeDir();
    ASSERT_FALSE(dir.isEmpty()) << qPrintable(RuntimeDirError());
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(SwapDir(), dir + QStringLiteral("/swap"));
    EXPECT_EQ(modeOf(SwapDir()), 0700u);

    QString error;
    const QString open = qvtest::scratchDir() + QStringLiteral("/open");
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_TRUE(EnsurePrivateFolder(open, &error));
    EXPECT_EQ(modeOf(open), 0700u) << "an open folder of ours is closed";

    const QString link = qvtest::scratchDir() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(open, link));
    EXPECT_FALSE(EnsurePrivateFolder(link, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(RuntimeDir, ANameInTmpTakenByAnotherGivesWayToAFolderOfTheUsersOwn)
{
    // Without a session folder, /tmp/quorvane-<uid> is the first choice; one
    // that another user made first (or a link planted there) must not stop
    // this user from starting.
    const QString root = qvtest::scratchDir() + QStringLiteral("/taken");
    const QString tmp = root + QStringLiteral("/tmp"), cache = root + QStringLiteral("/cache");
    const QString name = tmp + QStringLiteral("/quorvane-%1").arg(::getuid());
    struct Case {
        const char *what;
        std::function<void()> take;
    };
    std::vector<Case> cases = {
        {"a link", [&] { ASSERT_TRUE(QFile::link(root + QStringLiteral("/elsewhere"), name)); }},
        {"a file", [&] { QFile f(name); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's folder", [&] {
                             ASSERT_TRUE(QDir().mkpath(name));
                             ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
                         }});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/elsewhere")));
        ASSERT_TRUE(QDir().mkpath(tmp));
        c.take();
        QString error;
        const QString chosen = ChooseRuntimeDir({}, tmp, cache, &error);
        EXPECT_EQ(chosen, cache + QStringLiteral("/quorvane/run-%1").arg(::getuid())) << qPrintable(error);
        EXPECT_EQ(modeOf(chosen), 0700u);
        EXPECT_EQ(modeOf(cache + QStringLiteral("/quorvane")), 0700u);
        EXPECT_TRUE(QDir(root + QStringLiteral("/elsewhere")).isEmpty()) << "nothing made through the link";
    }
    // A name that is free, or ours, is taken as it was.
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(tmp));
    QString error;
    EXPECT_EQ(ChooseRuntimeDir({}, tmp, cache, &error), name);
    // Neither to be had: both folders are named.
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(tmp));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/elsewhere"), name));
    {
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(ChooseRuntimeDir({}, tmp, cache, &error).isEmpty());
    EXPECT_TRUE(error.contains(name)) << qPrintable(error);
    EXPECT_TRUE(error.contains(cache)) << qPrintable(error);
    QDir(root).removeRecursively();
}

TEST(NamedMutex, HeldUntilReleasedAndFreedWhenItsHolderDies)
{
    const QString name = QStringLiteral("Quorvane Tools mutex");
    EXPECT_FALSE(NamedMutex::Exists(name));
    {
        NamedMutex m(name);
        ASSERT_TRUE(m.Create());
        EXPECT_TRUE(NamedMutex::Exists(name));
        NamedMutex other(name);
        EXPECT_FALSE(other.Create());
    }
    EXPECT_FALSE(NamedMutex::Exists(name));

    // A program that holds it and is killed leaves nothing behind (the
    // shell takes the lock, then becomes the sleeping holder itself).
    QProcess holder;
    holder.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$1\" && flock -x 9 && exec sleep 60"),
                  QStringLiteral("sh"), NamedMutex::LockFilePath(name)});
    ASSERT_TRUE(holder.waitForStarted());
    EXPECT_TRUE(waitUntil([&] { return NamedMutex::Exists(name); }));
    ::kill(pid_t(holder.processId()), SIGKILL);
    holder.waitForFinished();
    EXPECT_TRUE(waitUntil([&] { return !NamedMutex::Exists(name); }));
    NamedMutex again(name);
    EXPECT_TRUE(again.Create());
}

TEST(NamedMutex, UnusableLockFileIsAnErrorNotAHolder)
{
    const QString name = QStringLiteral("planted");
    const QString path = NamedMutex::LockFilePath(name);
    const QString elsewhere = qvtest::scratchDir() + QStringLiteral("/elsewhere.lock");
    QFile(elsewhere).open(QIODevice::WriteOnly);
    const struct {
        const char *what;
        std::function<bool()> plant;
    } cases[] = {
        {"folder", [&] { return QDir().mkdir(path); }},
        {"link", [&] { return QFile::link(elsewhere, path); }},
        {"pipe", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(c.plant()) << c.what;
        NamedMutex m(name);
        EXPECT_FALSE(m.Create()) << c.what;
        EXPECT_TRUE(m.Error().contains(path)) << c.what << ": " << qPrintable(m.Error());
        EXPECT_FALSE(NamedMutex::Exists(name)) << c.what;
        QDir().rmdir(path);
        QFile::remove(path);
    }

    // Held by another process: no error, and a wait that ends when the
    // holder lets go.
    QProcess holder;
    holder.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$1\" && flock -x 9 && exec sleep 1"),
                  QStringLiteral("sh"), path});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return NamedMutex::Exists(name); }));
    NamedMutex m(name);
    EXPECT_FALSE(m.Create(50));
    EXPECT_TRUE(m.Error().isEmpty());
    EXPECT_TRUE(m.Create(8000));
    holder.waitForFinished();
}

TEST(Process, SplitsParametersLikeACommandLineWithoutAShell)
{
    struct Case {
        const char *params;
        QStringList args;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b", {"a", "b"}},
        {"  a   b  ", {"a", "b"}},
        {"\"C:/my texts/a.txt\"", {"C:/my texts/a.txt"}},
        {"\"a b\" 1720", {"a b", "1720"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"\"a \"\"b\"\" c\" d", {"a \"b\" c", "d"}},
        {"$(rm -rf x) `y` ;|&", {"$(rm", "-rf", "x)", "`y`", ";|&"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitParameters(QString::fromUtf8(c.params)), c.args) << c.params;
    // A quoted argument comes back whole, blanks and quotes included.
    for (const char *arg : {"", "a b", "x \"y\" z", "\"\"\"", "/a b/c \"d\".txt"})
        EXPECT_EQ(SplitParameters(QuoteParameter(QString::fromUtf8(arg))), QStringList{QString::fromUtf8(arg)}) << arg;
}

TEST(Process, ExecutableFilesAndLiveProcesses)
{
    EXPECT_TRUE(IsExecutableFile(QStringLiteral("/bin/sh")));
    EXPECT_FALSE(IsExecutableFile(QStringLiteral("/bin")));
    EXPECT_FALSE(IsExecutableFile(QStringLiteral("/nonexistent/x")));
    EXPECT_TRUE(ProcessAlive(QCoreApplication::applicationPid()));
    EXPECT_FALSE(ProcessAlive(0));

    qint64 pid = 0;
    ASSERT_TRUE(StartProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}, &pid));
    EXPECT_TRUE(waitUntil([&] { return !ProcessAlive(pid); }));
}

TEST(NetworkFileSystems, KnownByMagicNumberAndFuseTypeName)
{
    const struct { quint64 magic; const char *type; bool network; } cases[] = {
        {0x6969, "nfs4", true},
        {0xFF534D42, "cifs", true},
        {0xFE534D42, "smb3", true},
        {0x65735546, "fuse.sshfs", true},
        {0x65735546, "fuse.rclone", true},
        {0x65735546, "fuseblk", false},  // NTFS through FUSE: a local disk
        {0x65735546, "fuse.ntfs-3g", false},
        {0xEF53, "ext4", false},
        {0x01021994, "tmpfs", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qvplatform::IsNetworkFileSystemType(c.magic, QString::fromLatin1(c.type)), c.network) << c.type;
    EXPECT_FALSE(qvplatform::IsOnNetworkFileSystem(qvtest::scratchDir()));
    EXPECT_FALSE(qvplatform::IsOnNetworkFileSystem(qvtest::scratchDir() + QStringLiteral("/not-there")));
}

// A user folder is the user's own only when nobody else can point its path
// elsewhere after the check: a link or a folder on the way that another
// user owns, or a folder on the way others can write to, refuses it; a
// folder with the sticky bit (as /tmp) holding the user's own folder does
// not.
TEST(UserFolderCheck, APathAnotherUserCanRedirectIsRefused)
{
    const QString root = qvtest::scratchDir() + QStringLiteral("/user folder paths");
    QDir(root).removeRecursively();
    const auto privateFolder = [](const QString &path) {
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    };
    const auto chmodTo = [](const QString &path, mode_t mode) {
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    struct Case {
        const char *what;
        std::function<QString(const QString &)> make;  // the folder to check, made in a case folder
        const char *why;                                // empty: accepted
        const char *user = nullptr;  // a user added to the user list while it is checked
    };
    std::vector<Case> cases = {
        {"the user's own folder", [&](const QString &at) -> QString {
             privateFolder(at + QStringLiteral("/qv"));
             return at + QStringLiteral("/qv");
         }, ""},
        {"in a folder others can write to", [&](const QString &at) -> QString {
             privateFolder(at + QStringLiteral("/open/qv"));
             chmodTo(at + QStringLiteral("/open"), 0777);
             return at + QStringLiteral("/open/qv");
         }, "other users can write to"},
        {"in a sticky folder others can write to", [&](const QString &at) -> QString {
             privateFolder(at + QStringLiteral("/sticky/qv"));
             chmodTo(at + QStringLiteral("/sticky"), 01777);
             return at + QStringLiteral("/sticky/qv");
         }, ""},
        {"through a link into a folder others can write to", [&](const QString &at) -> QString {
             privateFolder(at + QStringLiteral("/open/qv"));
             chmodTo(at + QStringLiteral("/open"), 0777);
             EXPECT_TRUE(QFile::link(at + QStringLiteral("/open/qv"), at + QStringLiteral("/link")));
             return at + QStringLiteral("/link");
         }, "other users can write to"},
        // The message names the folder as it is, whatever it holds. Every
        // user but its group may write to it: the group is the running
        // user's, which on this machine may have other members, who would
        // be named too.
        {"in a folder others can write to, named with a place holder", [&](const QString &at) -> QString {
             privateFolder(at + QStringLiteral("/hm50%1x/qv"));
             chmodTo(at + QStringLiteral("/hm50%1x"), 0707);
             return at + QStringLiteral("/hm50%1x/qv");
         }, "/hm50%1x, which other users can write to: every user (permissions 0707)"},
    };
    // An access list opens a folder as its mode does: a named user or group
    // that may write within the list's mask. The mode shows only the mask.
    const struct {
        const char *what, *list, *why;
        bool onTheWay;  // on the folder above, or on the folder itself
    } lists[] = {
        {"an access list lets another user write to the folder above",
         "u::rwx,u:65534:rwx,g::---,m::rwx,o::---", "the user nobody, named in its access list", true},
        {"an access list lets another group write to the folder above",
         "u::rwx,g::---,g:65534:rwx,m::rwx,o::---", "the group nogroup, named in its access list", true},
        {"an access list lets another user write to the folder", "u::rwx,u:65534:rwx,g::---,m::rwx,o::---",
         "other users can write to it: the user nobody", false},
        {"an access list names another user, its mask takes writing away",
         "u::rwx,u:65534:rwx,g::---,m::r-x,o::---", "", true},
    };
    for (const auto &l : lists)
        cases.push_back({l.what, [&, l](const QString &at) -> QString {
                             privateFolder(at + QStringLiteral("/listed/qv"));
                             const QString listed = at + (l.onTheWay ? QStringLiteral("/listed")
                                                                     : QStringLiteral("/listed/qv"));
                             EXPECT_TRUE(setAccessList(listed, l.list)) << std::strerror(errno);
                             return at + QStringLiteral("/listed/qv");
                         }, l.why});
    // Names and numbers no account of this machine has.
    const QByteArray other = qvtest::FreeAccountName("qvother"), alias = qvtest::FreeAccountName("qvalias");
    const QByteArray otherEntry = other + ":x:" + QByteArray::number(qvtest::FreeAccountNumbers(1)) +
                                  ":0::/nonexistent:/usr/sbin/nologin";
    const QByteArray aliasEntry = alias + ":x:0:0::/root:/usr/sbin/nologin";
    // Root's group as this machine has it: its other members (on most
    // machines none) are named wherever it may write.
    const QByteArray rootsMembers = "other users can write to: its group root (other members: ";
    const bool rootsGroupShared = !qvtest::OthersInPrimaryGroup().isEmpty();
    const QByteArray otherMember = rootsMembers + (rootsGroupShared ? QByteArray() : other);
    if (::geteuid() == 0) {
        // Group write: harmless in the owner's private group (root's has no
        // other member), not in a group of other users ("nogroup"), nor in
        // the owner's group once it is another user's primary group (that
        // user belongs to it without being listed as a member). Root under
        // another name is no other user.
        const char *rootsOwn = rootsGroupShared ? rootsMembers.constData() : "";
        for (const auto &[what, group, why, user] :
             {std::tuple{"in a folder root's own group can write to", 0, rootsOwn, (const char *)nullptr},
              std::tuple{"in a folder a group of others can write to", 65534,
                         "other users can write to: its group nogroup (other members: ",
                         (const char *)nullptr},
              std::tuple{"in a folder root's group can write to, another user's primary group", 0,
                         otherMember.constData(), otherEntry.constData()},
              std::tuple{"in a folder root's group can write to, root's primary group under a second name", 0,
                         rootsOwn, aliasEntry.constData()}})
            cases.push_back({what, [&, group = group](const QString &at) -> QString {
                                 privateFolder(at + QStringLiteral("/group/qv"));
                                 const QByteArray folder = QFile::encodeName(at + QStringLiteral("/group"));
                                 EXPECT_EQ(::chown(folder.constData(), 0, gid_t(group)), 0);
                                 chmodTo(at + QStringLiteral("/group"), 0775);
                                 return at + QStringLiteral("/group/qv");
                             }, why, user});
        cases.push_back({"through another user's link", [&](const QString &at) -> QString {
                             privateFolder(at + QStringLiteral("/real"));
                             const QString link = at + QStringLiteral("/link");
                             EXPECT_TRUE(QFile::link(at + QStringLiteral("/real"), link));
                             EXPECT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
                             return link;
                         }, "link"});
        cases.push_back({"in another user's folder", [&](const QString &at) -> QString {
                             privateFolder(at + QStringLiteral("/theirs/qv"));
                             const QByteArray theirs = QFile::encodeName(at + QStringLiteral("/theirs"));
                             EXPECT_EQ(::chmod(theirs.constData(), 0755), 0);
                             EXPECT_EQ(::chown(theirs.constData(), 65534, 65534), 0);
                             return at + QStringLiteral("/theirs/qv");
                         }, "belongs to another user"});
    }
    QStringList noNamespace;  // the cases with a user added that could not be checked here
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString at = root + QStringLiteral("/case%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(at));
        const QString folder = c.make(at);
        QString why;
        if (c.user) {
            const auto seen = checkWithUser(folder, c.user);
            if (!seen) {
                noNamespace << QString::fromLatin1(c.what);
                continue;
            }
            EXPECT_EQ(seen->first, !*c.why) << seen->second.toStdString();
            why = seen->second;
        } else {
            EXPECT_EQ(IsPrivateUserFolder(folder, &why), !*c.why) << why.toStdString();
        }
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
    QDir(root).removeRecursively();
    if (!noNamespace.isEmpty())
        GTEST_SKIP() << "no mount namespace could be made here to add a user for: "
                     << noNamespace.join(QStringLiteral("; ")).toStdString();
}

// This user and root are nobody else: a folder root made with the user's
// own group, and one of the user's that root's group may write to, are
// closed to others. A group of thousands of others is named with a few of
// them and how many more.
TEST(UserFolderCheck, ThisUserAndRootAreNoOtherMembersAndALargeGroupIsNamedBriefly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root (to list users and groups, and to act as one of those users)";
    const QString root = qvtest::scratchDir() + QStringLiteral("/group members");
    QDir(root).removeRecursively();
    // Names and numbers no account of this machine has: the user and its
    // own group, the large group, and its 2,000 members, each with a
    // primary group of its own number.
    constexpr int memberCount = 2000;
    const unsigned first = qvtest::FreeAccountNumbers(2 + memberCount);
    const uid_t user = first;
    const gid_t own = first, big = first + 1;
    const QByteArray userName = qvtest::FreeAccountName("qvuser"), bigName = qvtest::FreeAccountName("qvbig");
    QList<QByteArray> suffixes;
    for (int i = 1; i <= memberCount; ++i)
        suffixes << QByteArray::number(i).rightJustified(4, '0');
    const QByteArray stem = qvtest::FreeAccountName("qvm", suffixes);
    QByteArray users = userName + ":x:" + QByteArray::number(user) + ':' + QByteArray::number(own) +
                       "::/nonexistent:/usr/sbin/nologin\n";
    QByteArray members;
    for (int i = 1; i <= memberCount; ++i) {
        const QByteArray name = stem + suffixes[i - 1], id = QByteArray::number(big + unsigned(i));
        users += name + ":x:" + id + ':' + id + "::/nonexistent:/usr/sbin/nologin\n";
        members += (members.isEmpty() ? "" : ",") + name;
    }
    const QByteArray groups = userName + ":x:" + QByteArray::number(own) + ":\n" + bigName + ":x:" +
                              QByteArray::number(big) + ':' + members + '\n';
    QByteArrayList named;
    for (int i = 0; i < 5; ++i)
        named << stem + suffixes[i];
    const QByteArray largeGroup = "which other users can write to: its group " + bigName + " (other members: " +
                                  named.join(", ") + " and " + QByteArray::number(memberCount - 5) + " more)";
    const struct {
        const char *what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char *why;  // empty: accepted
    } cases[] = {
        {"in a folder root made with the user's own group", 0, own, 02775, ""},
        {"in a folder of the user's that root's group may write to", user, 0, 0775,
         // unless root's group has other members on this machine
         qvtest::OthersInPrimaryGroup().isEmpty() ? "" : "which other users can write to: its group root (other members: "},
        {"in a folder a group of 2,000 others may write to", user, big, 0775, largeGroup.constData()},
    };
    QStringList folders;
    for (const auto &c : cases) {
        const QString above = root + QStringLiteral("/case%1").arg(folders.size() + 1);
        const QString folder = above + QStringLiteral("/qv");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user, own), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(above).constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(above).constData(), c.mode), 0);
        folders << folder;
    }
    // Judged as the user, one line a case.
    const auto seen = qvtest::WithAccountsListed(users, groups, [&]() -> QByteArray {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(own, own, own) != 0 || ::setresuid(user, user, user) != 0)
            return "cannot act as the user";
        QByteArrayList lines;
        for (const QString &folder : folders) {
            QString why;
            const bool accepted = IsPrivateUserFolder(folder, &why);
            lines << QByteArray(accepted ? "1" : "0") + why.toUtf8();
        }
        return lines.join('\n');
    });
    QDir(root).removeRecursively();
    if (!seen)
        GTEST_SKIP() << "no mount namespace could be made here to list more users and groups";
    const QList<QByteArray> lines = seen->split('\n');
    ASSERT_EQ(lines.size(), qsizetype(std::size(cases))) << seen->toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(lines[qsizetype(i)].startsWith('1'), !*cases[i].why) << lines[qsizetype(i)].toStdString();
        EXPECT_TRUE(lines[qsizetype(i)].contains(cases[i].why)) << lines[qsizetype(i)].toStdString();
    }
}

// Another user reaches a folder only through the folders above it that
// they may search, by their mode or their access list: a folder they may
// write to inside one of the user's alone is closed to them. A refused
// folder is named with the commands that close the folder at fault.
TEST(UserFolderCheck, AFolderOthersCannotReachIsClosedToThem)
{
    const QString root = qvtest::scratchDir() + QStringLiteral("/reach");
    QDir(root).removeRecursively();
    struct Step {
        const char *folder;
        mode_t mode;
        int group = -1;              // its group, when not the user's
        const char *list = nullptr;  // its access list
    };
    const struct {
        const char *what;
        std::vector<Step> steps;  // the last is judged
        const char *why;          // empty: accepted
        QStringList commands;     // %1: the case's folder
        bool needsRoot = false;   // a group of other users takes root to give
    } cases[] = {
        {"open to every user, in a folder of the user's alone",
         {{"own", 0700}, {"own/open", 0777}, {"own/open/qv", 0700}}, "", {}},
        {"an access list lets another user write to it, in a folder of the user's alone",
         {{"own", 0700}, {"own/qv", 0700, -1, "u::rwx,u:65534:rwx,g::---,m::rwx,o::---"}}, "", {}},
        {"open to every user, in a folder whose access list lets another user search it",
         {{"own", 0700, -1, "u::rwx,u:65534:--x,g::---,m::--x,o::---"}, {"own/open", 0777}, {"own/open/qv", 0700}},
         "which other users can write to: every user", {QStringLiteral("chmod go-w '%1/own/open'")}},
        {"an access list lets another user write to it, in a folder every user may search",
         {{"own", 0755}, {"own/qv", 0700, -1, "u::rwx,u:65534:rwx,g::---,m::rwx,o::---"}},
         "other users can write to it: the user nobody", {QStringLiteral("setfacl -x u:nobody '%1/own/qv'")}},
        {"a group of other users may write to it, in a folder of the user's alone",
         {{"own", 0700}, {"own/group", 0775, 65534}, {"own/group/qv", 0700}}, "", {}, true},
        {"a group of other users may write to it, in a folder that group may search",
         {{"own", 0710, 65534}, {"own/group", 0775, 65534}, {"own/group/qv", 0700}},
         "which other users can write to: its group nogroup", {QStringLiteral("chmod go-w '%1/own/group'")}, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        const QString at = root + QStringLiteral("/case%1").arg(++n);
        for (const Step &step : c.steps) {
            const QString folder = at + u'/' + QLatin1String(step.folder);
            const QByteArray name = QFile::encodeName(folder);
            ASSERT_TRUE(QDir().mkpath(folder));
            if (step.group >= 0) {
                ASSERT_EQ(::chown(name.constData(), uid_t(-1), gid_t(step.group)), 0);
            }
            ASSERT_EQ(::chmod(name.constData(), step.mode), 0);
            if (step.list) {
                ASSERT_TRUE(setAccessList(folder, step.list)) << std::strerror(errno);
            }
        }
        const QString folder = at + u'/' + QLatin1String(c.steps.back().folder);
        QString why;
        EXPECT_EQ(IsPrivateUserFolder(folder, &why), !*c.why) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        QStringList commands;
        for (const QString &command : c.commands)
            commands << command.arg(at);
        const std::string expected = commands.join(u'\n').toStdString();
        EXPECT_EQ(CommandsToCloseToOthers(folder).join(u'\n').toStdString(), expected);
        // A folder not made yet is judged by the folder that would hold it.
        EXPECT_EQ(CommandsToCloseToOthers(folder + QStringLiteral("/not made/yet")).join(u'\n').toStdString(),
                  expected);
        // No name (no documents folder) names no folder, not even the
        // working folder when that is the one at fault.
        const QString working = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder));
        EXPECT_EQ(CommandsToCloseToOthers(QString()).join(u'\n').toStdString(), "");
        QDir::setCurrent(working);
    }
    QDir(root).removeRecursively();
    if (::geteuid() != 0)
        GTEST_SKIP() << "the cases of a group of other users need root (to give a folder that group)";
}

// A folder that cannot be made because the folder above it is another
// user's is named with that cause, not as a folder that is not there.
TEST(UserFolderCheck, AFolderThatCouldNotBeMadeNamesThePermission)
{
    const QString folder = QStringLiteral("/qv-not-made-%1/mine").arg(::getpid());
    const auto check = [&] {
        QString why;
        IsPrivateUserFolder(folder, &why);
        return why;
    };
    QString why;
    if (::geteuid() != 0) {
        why = check();
    } else {
        // Root may make folders anywhere: the check runs as nobody.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(out[0]);
            if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(1);
            const QByteArray said = check().toUtf8();
            const bool written = ::write(out[1], said.constData(), size_t(said.size())) == said.size();
            ::_exit(written ? 0 : 1);
        }
        ::close(out[1]);
        QByteArray said;
        char buffer[512];
        for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, got);
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        why = QString::fromUtf8(said);
    }
    EXPECT_TRUE(why.contains(QStringLiteral("may not make folders in /"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << why.toStdString();
}

// A folder of the user's own, and the user's files in it, that an older
// version or an open umask left open are closed to others only where
// nobody else could have put anything in the way: not through a link at
// the last name, a link or a folder of another user's, nor through a folder
// others can write to (where they could have moved a folder the user shares
// with a team); a link of the user's own on a way closed to others is
// followed. Of the files, only the user's own ordinary files are closed.
TEST(UserFolderCheck, ClosingToOthersChangesNothingAnotherUserCouldHavePutInTheWay)
{
    const QString root = qvtest::scratchDir() + QStringLiteral("/closing");
    QDir(root).removeRecursively();
    const auto chmodOf = [](const QString &path, mode_t mode) {
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    };
    const auto nobodys = [](const QString &path) {
        EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0) << path.toStdString();
    };
    // A link "docs" beside the team's folder, to it.
    const auto linkDocs = [](const QString &at) -> QString {
        EXPECT_TRUE(QFile::link(at + QStringLiteral("/team"), at + QStringLiteral("/docs")));
        return at + QStringLiteral("/docs");
    };
    const struct {
        const char *what;
        // %1: the case's folder, which holds the team's folder "team/qv"
        const char *name;
        std::function<void(const QString &at)> make;
        bool closed;
        bool needsRoot = false;
    } cases[] = {
        {"the user's own, on a way closed to others", "%1/team/qv", [](const QString &) {}, true},
        {"through a link of the user's own, on a way closed to others", "%1/docs/qv",
         [&](const QString &at) { linkDocs(at); }, true},
        {"through a link of the user's own, in a folder every user may write to", "%1/docs/qv",
         [&](const QString &at) { linkDocs(at), chmodOf(at, 0777); }, false},
        {"in a folder every user may write to", "%1/team/qv",
         [&](const QString &at) { chmodOf(at + QStringLiteral("/team"), 0777); }, false},
        {"a link at its own name", "%1/link",
         [](const QString &at) { EXPECT_TRUE(QFile::link(at + QStringLiteral("/team/qv"), at + QStringLiteral("/link"))); },
         false},
        {"through another user's link", "%1/docs/qv", [&](const QString &at) { nobodys(linkDocs(at)); }, false,
         true},
        {"in a folder of another user's", "%1/team/qv", [&](const QString &at) { nobodys(at + QStringLiteral("/team")); },
         false, true},
    };
    for (const auto &c : cases) {
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(c.what);
        // Each case in a folder of its own, named by its place in the table.
        const QString at = root + u'/' + QString::number(&c - cases);
        const QString team = at + QStringLiteral("/team/qv");
        ASSERT_TRUE(QDir().mkpath(team));
        chmodOf(at, 0755);
        chmodOf(at + QStringLiteral("/team"), 0755);
        chmodOf(team, 02775);
        const QString outside = at + QStringLiteral("/outside.txt");
        for (const QString &file : QStringList{team + QStringLiteral("/a.txt"), team + QStringLiteral("/left.txt"), outside}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            chmodOf(file, 0666);
        }
        ASSERT_TRUE(QFile::link(outside, team + QStringLiteral("/linked.txt")));
        ASSERT_EQ(::mkfifo(QFile::encodeName(team + QStringLiteral("/pipe")).constData(), 0666), 0);
        chmodOf(team + QStringLiteral("/pipe"), 0666);
        if (::geteuid() == 0) {
            QFile f(team + QStringLiteral("/theirs.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            chmodOf(team + QStringLiteral("/theirs.txt"), 0666);
            nobodys(team + QStringLiteral("/theirs.txt"));
        }
        c.make(at);
        const QString name = QString::fromLatin1(c.name).arg(at);
        EXPECT_EQ(CloseOwnFolderToOthers(name), c.closed);
        EXPECT_EQ(CloseOwnFilesToOthers(name, {QStringLiteral("left.txt")}), c.closed ? 1 : 0);
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(team).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.closed ? 02755u : 02775u);
        EXPECT_EQ(modeOf(team + QStringLiteral("/a.txt")), c.closed ? 0644u : 0666u);
        for (const char *kept : {"/left.txt", "/pipe", "/theirs.txt"}) {
            if (QFileInfo::exists(team + QLatin1String(kept))) {
                EXPECT_EQ(modeOf(team + QLatin1String(kept)), 0666u) << kept;
            }
        }
        EXPECT_EQ(modeOf(outside), 0666u) << "what a link in the folder leads to";
    }
    QDir(root).removeRecursively();
    if (::geteuid() != 0)
        GTEST_SKIP() << "the cases of another user's link or folder need root (to give them that user)";
}
