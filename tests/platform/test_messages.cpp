// The message endpoint of a process: local posts and sends, and what the
// socket accepts from outside.

#include "qvhooks.h"
#include "qvmessages.h"
#include "qvruntimedir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

using namespace qvplatform;

namespace {

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until done() holds, for at most ten seconds.
bool pumpUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Sends raw bytes to this process's endpoint, as another program would.
void sendRaw(const QByteArray &bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(EndpointPath(::getpid()));
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    EXPECT_EQ(::sendto(fd, bytes.constData(), size_t(bytes.size()), 0,
                       reinterpret_cast<sockaddr *>(&addr), sizeof(addr)),
              bytes.size());
    ::close(fd);
}

struct Recorder {
    QObject owner;
    QList<TMessage> got;
    HWND hwnd = RegisterWindow(&owner, [this](TMessage &m) {
        got.append(m);
        m.Result = m.WParam + m.LParam;
    });
};

}  // namespace

TEST(Messages, HandlesAreNeverBelowTheFirstHandleAndPostsToOwnWindowsAreQueued)
{
    Recorder r;
    ASSERT_GE(r.hwnd, FirstWindowHandle);
    EXPECT_TRUE(IsOwnWindow(r.hwnd));
    EXPECT_TRUE(PostMessage(r.hwnd, WM_USER + 1, 7, 8));
    EXPECT_TRUE(r.got.isEmpty()) << "a post is not a direct call";
    ASSERT_TRUE(pumpUntil([&] { return !r.got.isEmpty(); }));
    ASSERT_EQ(r.got.size(), 1);
    EXPECT_EQ(r.got[0].Msg, WM_USER + 1);
    EXPECT_EQ(SendMessage(r.hwnd, WM_USER + 2, 3, 4), 7);
    EXPECT_EQ(r.got.size(), 2);
    EXPECT_FALSE(PostMessage(0, WM_USER, 0, 0));
}

TEST(Messages, DestroyedOwnerReleasesItsHandle)
{
    HWND hwnd;
    {
        Recorder r;
        hwnd = r.hwnd;
    }
    EXPECT_FALSE(IsOwnWindow(hwnd));
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 1, 1), 0);
}

TEST(Messages, SocketDropsWrongSizedFramesAndUnknownTargets)
{
    Recorder r;
    ASSERT_TRUE(OpenEndpoint()) << qPrintable(LastEndpointError());
    const EndpointStats before = GetEndpointStats();
    const QByteArray good = EncodeFrame(r.hwnd, WM_USER + 5, -1, 42);
    ASSERT_EQ(good.size(), FrameSize);

    sendRaw(good.left(FrameSize - 1));                  // short
    sendRaw(good + QByteArray(1, '\0'));                // long
    sendRaw(EncodeFrame(r.hwnd + 1000, WM_USER, 0, 0));  // nobody has that handle
    QByteArray foreign = good;
    foreign[0] = 'X';                                   // not our frame
    sendRaw(foreign);
    sendRaw(good);
    // Frames arrive in order: once the good one is in, so are the others.
    ASSERT_TRUE(pumpUntil([&] {
        const EndpointStats now = GetEndpointStats();
        return !r.got.isEmpty() && now.received > before.received &&
               now.dropped - before.dropped >= 4;
    }));
    pump(20);  // nothing more may follow

    ASSERT_EQ(r.got.size(), 1);
    EXPECT_EQ(r.got[0].Msg, WM_USER + 5);
    EXPECT_EQ(r.got[0].WParam, -1);
    EXPECT_EQ(r.got[0].LParam, 42);
    const EndpointStats after = GetEndpointStats();
    EXPECT_EQ(after.dropped - before.dropped, 4u);
    EXPECT_EQ(after.received - before.received, 1u);
}

namespace {

// Runs this one case again inside a user namespace where this user is root
// and its subordinate ids are other users (unshare with uidmap's helpers),
// for a machine where the tests do not run as root. False when no such
// namespace can be made here.
bool runInUserNamespace(QString &output, int &exitCode)
{
    const QStringList unshare = {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                 QStringLiteral("--map-auto")};
    QProcess probe;
    probe.start(QStringLiteral("unshare"), unshare + QStringList{QStringLiteral("true")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"),
            unshare + QStringList{QCoreApplication::applicationFilePath(),
                                  QStringLiteral("--gtest_filter=Messages.FramesFromAnotherUserAreDropped")});
    const bool ended = p.waitForFinished(120000);
    output = QString::fromLocal8Bit(p.readAll());
    exitCode = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

}  // namespace

TEST(Messages, FramesFromAnotherUserAreDropped)
{
    if (::geteuid() != 0) {
        QString output;
        int exitCode = -1;
        if (!runInUserNamespace(output, exitCode))
            GTEST_SKIP() << "needs root, or a user namespace with subordinate ids (unshare --map-auto, "
                            "package uidmap) to act as another user";
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    Recorder r;
    ASSERT_TRUE(OpenEndpoint());
    const EndpointStats before = GetEndpointStats();
    // The socket is connected here; a child that has become another user
    // sends on it (the run-time folder would stop it from even reaching the
    // endpoint by name).
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(EndpointPath(::getpid()));
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    const QByteArray frame = EncodeFrame(r.hwnd, WM_USER + 9, 1, 2);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool sent = ::setresgid(65534, 65534, 65534) == 0 &&
                          ::setresuid(65534, 65534, 65534) == 0 &&
                          ::send(fd, frame.constData(), size_t(frame.size()), 0) == frame.size();
        ::_exit(sent ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fd);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(pumpUntil([&] { return GetEndpointStats().dropped > before.dropped; }));
    pump(20);
    EXPECT_TRUE(r.got.isEmpty());
    EXPECT_EQ(GetEndpointStats().dropped - before.dropped, 1u);
}

TEST(Messages, EndpointIsPrivate)
{
    ASSERT_TRUE(OpenEndpoint());
    const QFile::Permissions p = QFile::permissions(EndpointPath(::getpid()));
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

namespace {
// A directory that says every handle above the first belongs to process pid.
class ForeignDirectory final : public WindowDirectory {
public:
    explicit ForeignDirectory(qint64 pid) : pid(pid) {}
    HWND AllocateHandle() override { return next++; }
    void ReleaseHandle(HWND) override {}
    qint64 OwnerProcess(HWND hwnd) override { return hwnd > FirstWindowHandle + 1000 ? pid : 0; }

private:
    qint64 pid;
    HWND next = FirstWindowHandle;
};

// The endpoint of a program that reads only when told: a socket bound at
// the endpoint path of process id pid.
struct ForeignEndpoint {
    explicit ForeignEndpoint(qint64 pid) : path(QFile::encodeName(EndpointPath(pid)))
    {
        fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    }
    ~ForeignEndpoint() { Close(); }
    void Close()
    {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.constData());
        }
        fd = -1;
    }
    // The frames in the queue as (message, wParam), oldest first.
    QList<std::pair<quint32, qint64>> Drain()
    {
        QList<std::pair<quint32, qint64>> got;
        for (char buffer[FrameSize]; ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) == FrameSize;) {
            quint32 msg;
            qint64 w;
            std::memcpy(&msg, buffer + 8, sizeof msg);
            std::memcpy(&w, buffer + 16, sizeof w);
            got.append({msg, w});
        }
        return got;
    }
    QByteArray path;
    int fd = -1;
    bool bound = false;
};

// Another program, process id pid, that owns every handle above the first
// while this lives.
struct ForeignProgram {
    explicit ForeignProgram(qint64 pid) : endpoint(pid), directory(pid) { SetWindowDirectory(&directory); }
    ~ForeignProgram() { SetWindowDirectory(nullptr); }
    ForeignEndpoint endpoint;
    ForeignDirectory directory;
};
}  // namespace

// A program that does not read its queue: posting to it never waits; what
// its socket cannot take waits in our outbox and follows in order once it
// reads; only past the outbox is a post lost, counted and logged per burst.
TEST(Messages, PostToAFullQueueReturnsAtOnceAndLogsTheLoss)
{
    ASSERT_TRUE(OpenEndpoint()) << qPrintable(LastEndpointError());
    const qint64 peer = 0x7FFFFFF0;  // a process id no process has
    ForeignProgram program(peer);
    ForeignEndpoint &endpoint = program.endpoint;
    ASSERT_TRUE(endpoint.bound);
    QStringList logged;
    qvhooks::Log = [&](const QString &line) { logged << line; };
    const HWND target = FirstWindowHandle + 2000;

    auto flood = [&](int posts) {
        int accepted = 0;
        for (int i = 0; i < posts; ++i)
            accepted += PostMessage(target, WM_USER + 3, i, 0) ? 1 : 0;
        return accepted;
    };
    auto drain = [&] {
        QList<qint64> got;
        for (const auto &[msg, w] : endpoint.Drain())
            got << w;
        return got;
    };
    const EndpointStats before = GetEndpointStats();
    QElapsedTimer clock;
    clock.start();
    // More than the socket queue and the outbox hold together.
    const int posts = int(MaxWaitingFrames) + 200;
    const int accepted = flood(posts);
    // A send that waited for room would take a second per frame.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GT(accepted, int(MaxWaitingFrames));
    EXPECT_LT(accepted, posts);
    EXPECT_EQ(GetEndpointStats().lost - before.lost, quint64(posts - accepted));
    EXPECT_EQ(WaitingFrames(), MaxWaitingFrames);
    ASSERT_EQ(logged.size(), 1) << qPrintable(logged.join(u'\n'));
    EXPECT_TRUE(logged[0].contains(QString::number(peer))) << qPrintable(logged[0]);

    // The peer reads its queue: the frames that waited follow from the event
    // loop, in the order they were posted, and none goes missing.
    QList<qint64> got;
    QElapsedTimer waited;
    waited.start();
    while ((WaitingFrames() > 0 || !got.isEmpty()) && waited.elapsed() < 20000) {
        const QList<qint64> more = drain();
        if (more.isEmpty() && WaitingFrames() == 0)
            break;
        got << more;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    got << drain();
    ASSERT_EQ(got.size(), accepted);
    for (int i = 0; i < accepted; ++i)
        ASSERT_EQ(got[i], i);
    EXPECT_EQ(WaitingFrames(), 0);

    // The next burst of losses is logged again.
    EXPECT_TRUE(PostMessage(target, WM_USER + 4, 0, 0));
    drain();
    flood(posts);
    EXPECT_EQ(logged.size(), 2);
    // What waits for a peer that has gone is dropped, not kept for ever.
    endpoint.Close();
    for (int i = 0; i < 50 && WaitingFrames() > 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(WaitingFrames(), 0);

    qvhooks::Log = [](const QString &) {};
}

// Posts that only say "look again": equal ones within the hold go out once
// more when it ends, or before any other post; the receiver sees every kind
// of post in order and always learns of the last. The holds are measured on
// a clock of the test's, so that a busy machine pausing this program for
// longer than a hold changes nothing.
TEST(Messages, EqualMergeablePostsAreHeldAndFollowInOrder)
{
    ASSERT_TRUE(OpenEndpoint()) << qPrintable(LastEndpointError());
    qint64 now = 1000;
    SetMergeHoldClock([&now] { return now; });
    struct SteadyClockAgain {
        ~SteadyClockAgain() { SetMergeHoldClock(nullptr); }
    } steadyClockAgain;
    const qint64 peer = 0x7FFFFFF1;  // a process id no process has
    ForeignProgram program(peer);
    ForeignEndpoint &endpoint = program.endpoint;
    ASSERT_TRUE(endpoint.bound);
    constexpr quint32 Notice = WM_USER + 7, Other = WM_USER + 8;
    SetMergeablePost([](quint32 msg, qint64) { return msg == Notice; });
    const HWND target = FirstWindowHandle + 2001;
    using Got = QList<std::pair<quint32, qint64>>;
    const EndpointStats before = GetEndpointStats();

    // A flood of one notice: the first goes at once, the rest are held.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(PostMessage(target, Notice, 1, 0));
    EXPECT_EQ(endpoint.Drain(), (Got{{Notice, 1}}));
    // The hold ends from the event loop: the notice follows once.
    now += MergeHoldMs;
    Got got;
    EXPECT_TRUE(pumpUntil([&] { return !(got += endpoint.Drain()).isEmpty(); }));
    EXPECT_EQ(got, (Got{{Notice, 1}}));
    EXPECT_EQ(GetEndpointStats().merged - before.merged, 999u);

    // Another post does not wait for the hold: a held notice goes first. A
    // different notice is never merged with an earlier one.
    PostMessage(target, Notice, 1, 0);
    PostMessage(target, Notice, 1, 0);
    PostMessage(target, Other, 5, 0);
    PostMessage(target, Notice, 2, 0);
    PostMessage(target, Notice, 1, 0);
    EXPECT_EQ(endpoint.Drain(), (Got{{Notice, 1}, {Other, 5}, {Notice, 2}, {Notice, 1}}));
    // Nothing was left held behind.
    PostMessage(target, Other, 6, 0);
    EXPECT_EQ(endpoint.Drain(), (Got{{Other, 6}}));
    // An equal notice once the hold has passed goes at once.
    now += MergeHoldMs;
    PostMessage(target, Notice, 1, 0);
    EXPECT_EQ(endpoint.Drain(), (Got{{Notice, 1}}));

    // Without the rule nothing is merged.
    SetMergeablePost(nullptr);
    for (int i = 0; i < 3; ++i)
        PostMessage(target, Notice, 3, 0);
    EXPECT_EQ(endpoint.Drain(), (Got{{Notice, 3}, {Notice, 3}, {Notice, 3}}));
}

// A start killed on its way leaves its socket behind; the next program to
// open its endpoint removes it, and nobody else's.
TEST(Messages, SocketsOfEndedProgramsAreRemoved)
{
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    for (const qint64 pid : {gone, running.processId()}) {
        QFile f(qvplatform::EndpointPath(pid));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
    }
    ASSERT_TRUE(qvplatform::OpenEndpoint());
    qvplatform::RemoveStaleEndpoints();
    EXPECT_FALSE(QFile::exists(qvplatform::EndpointPath(gone)));
    EXPECT_TRUE(QFile::exists(qvplatform::EndpointPath(running.processId())));
    EXPECT_TRUE(QFile::exists(qvplatform::EndpointPath(QCoreApplication::applicationPid())));
    QFile::remove(qvplatform::EndpointPath(running.processId()));
    running.kill();
    running.waitForFinished();
}
