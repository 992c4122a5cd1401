#include "qvmessages.h"

#include "qvhooks.h"
#include "qvprocess.h"
#include "qvruntimedir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvplatform {

namespace {

constexpr quint32 FrameMagic = 0x51564D31;  // "QVM1"

// One frame on the wire, FrameSize bytes (the machine is little-endian; the
// frame never leaves it).
struct Frame {
    quint32 magic;
    quint32 target;
    quint32 msg;
    quint32 reserved;
    qint64 wParam;
    qint64 lParam;
};
static_assert(sizeof(Frame) == FrameSize);

class LocalDirectory final : public WindowDirectory {
public:
    HWND AllocateHandle() override { return next_++; }
    void ReleaseHandle(HWND) override {}
    qint64 OwnerProcess(HWND) override { return 0; }

private:
    HWND next_ = FirstWindowHandle;
};

struct Window {
    QPointer<QObject> owner;
    bool hasOwner = false;
    MessageHandler handler;
};

// Another program this one posts to: a datagram socket connected to its
// endpoint (no path lookup per post, and the socket shows writable exactly
// when the peer's queue has room again), and the frames that queue could
// not take yet, oldest first. They follow as soon as the peer reads: a
// write notifier, enabled only while frames wait, wakes the event loop at
// once. Keeps a busy program (or a burst of posts larger than the socket
// queue) from losing messages, without ever making this program wait.
struct Peer {
    int fd = -1;
    QSocketNotifier *writable = nullptr;
    QList<Frame> waiting;
    // The loss of a post to this peer has been logged since its queue
    // last took a frame.
    bool lossLogged = false;
    // The mergeable frame last posted to this peer and when (steady clock,
    // ms); held: an equal one came within MergeHoldMs of it, so it is to be
    // posted once more when the hold ends, or before any other frame.
    Frame notice{};
    bool hasNotice = false;
    qint64 noticeAt = 0;
    bool held = false;
};

struct Endpoint {
    LocalDirectory local;
    WindowDirectory *directory = &local;
    QHash<HWND, Window> windows;
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QString path;
    QString error;
    EndpointStats stats;
    QHash<qint64, Peer> peers;
    MergeablePost mergeable = nullptr;
    // The clock of the holds; empty: the steady clock.
    MergeHoldClock holdClock;
    // Ends the holds of mergeable posts.
    QTimer *holdTimer = nullptr;
    // Frames read and not yet delivered; the next is at inboxHead.
    QList<Frame> inbox;
    qsizetype inboxHead = 0;
    uid_t uid = ::getuid();

    ~Endpoint()
    {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
        }
        for (const Peer &p : std::as_const(peers))
            if (p.fd >= 0)
                ::close(p.fd);
    }
};

Endpoint &endpoint()
{
    static Endpoint e;
    return e;
}

bool fillAddress(const QString &path, sockaddr_un *addr)
{
    const QByteArray p = QFile::encodeName(path);
    if (p.isEmpty() || size_t(p.size()) >= sizeof(addr->sun_path))
        return false;
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, p.constData(), size_t(p.size()));
    return true;
}

Window *findWindow(HWND hwnd)
{
    auto &e = endpoint();
    auto it = e.windows.find(hwnd);
    if (it == e.windows.end())
        return nullptr;
    if (it->hasOwner && !it->owner) {
        e.windows.erase(it);
        return nullptr;
    }
    return &*it;
}

// True when the focus object of window is widget or lies inside it.
bool shows(const QWindow *window, const QObject *widget)
{
    for (const QObject *o = window->focusObject(); o; o = o->parent())
        if (o == widget)
            return true;
    return false;
}

// The native window showing widget, nullptr when it has none. This library
// has no widget classes, so the window is found by its focus object; a
// dialog owned by the widget shows it too, but is transient for the
// widget's own window, which is the one taken.
QWindow *nativeWindowOf(const QObject *widget)
{
    QWindow *found = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (shows(window, widget)) {
            found = window;
            break;
        }
    while (found && found->transientParent() && shows(found->transientParent(), widget))
        found = found->transientParent();
    return found;
}

// Shows a widget window (a minimised one restored to its normal or maximised
// size), raises and activates it.
void bringToFront(QObject *owner)
{
    if (!owner || !owner->isWidgetType() || !qGuiApp)
        return;
    if (owner->property("minimized").toBool())
        QMetaObject::invokeMethod(owner, owner->property("maximized").toBool() ? "showMaximized"
                                                                                : "showNormal");
    else if (!owner->property("visible").toBool())
        QMetaObject::invokeMethod(owner, "show");
    QMetaObject::invokeMethod(owner, "raise");
    if (QWindow *window = nativeWindowOf(owner))
        window->requestActivate();
}

// Moves and sizes a widget window so that its frame takes the place given;
// sizes below one pixel are refused.
void moveWindow(QObject *owner, const TWindowPlace &place)
{
    if (!owner || !owner->isWidgetType() || place.width < 1 || place.height < 1)
        return;
    const QRect inner = owner->property("geometry").toRect();
    const QRect frame = owner->property("frameGeometry").toRect();
    const QPoint offset = inner.topLeft() - frame.topLeft();
    const QSize extra = frame.size() - inner.size();
    owner->setProperty("geometry", QRect(place.x + offset.x(), place.y + offset.y(),
                                         std::max(place.width - extra.width(), 1),
                                         std::max(place.height - extra.height(), 1)));
}

qint64 deliver(HWND hwnd, quint32 msg, qint64 wParam, qint64 lParam)
{
    Window *w = findWindow(hwnd);
    if (!w)
        return 0;
    if (msg == WM_BRING_TO_FRONT) {
        bringToFront(w->owner);
        return 0;
    }
    if (msg == WM_MOVE_WINDOW) {
        moveWindow(w->owner, WindowPlaceFromParams(wParam, lParam));
        return 0;
    }
    if (!w->handler)
        return 0;
    TMessage m{msg, wParam, lParam, 0};
    // Copy: the handler may unregister its own window.
    const MessageHandler handler = w->handler;
    handler(m);
    return m.Result;
}

// Reads what waits in the socket, a batch of frames per call, and hands
// each to its window.
void readFrames()
{
    auto &e = endpoint();
    constexpr unsigned Batch = 32;
    struct Slot {
        // Room for one byte more than a frame, to tell a longer datagram.
        alignas(Frame) char data[FrameSize + 1];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec iov;
    };
    Slot slots[Batch];
    mmsghdr headers[Batch];
    for (;;) {
        for (unsigned i = 0; i < Batch; ++i) {
            slots[i].iov = {slots[i].data, sizeof(slots[i].data)};
            headers[i] = {};
            headers[i].msg_hdr.msg_iov = &slots[i].iov;
            headers[i].msg_hdr.msg_iovlen = 1;
            headers[i].msg_hdr.msg_control = slots[i].control;
            headers[i].msg_hdr.msg_controllen = sizeof(slots[i].control);
        }
        const int n = ::recvmmsg(e.fd, headers, Batch, MSG_DONTWAIT, nullptr);
        if (n <= 0)
            break;  // EAGAIN: nothing more for now
        for (int i = 0; i < n; ++i) {
            const msghdr &mh = headers[i].msg_hdr;
            bool sameUser = false;
            for (cmsghdr *c = CMSG_FIRSTHDR(&mh); c; c = CMSG_NXTHDR(const_cast<msghdr *>(&mh), c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                    ucred cred{};
                    std::memcpy(&cred, CMSG_DATA(c), sizeof(cred));
                    sameUser = cred.uid == e.uid;
                }
            }
            Frame f{};
            if (headers[i].msg_len != FrameSize || (mh.msg_flags & MSG_TRUNC) || !sameUser) {
                ++e.stats.dropped;
                continue;
            }
            std::memcpy(&f, slots[i].data, sizeof(f));
            if (f.magic != FrameMagic || !findWindow(f.target)) {
                ++e.stats.dropped;
                continue;
            }
            e.inbox.append(f);
        }
        if (unsigned(n) < Batch)
            break;
    }
    // A handler may run the event loop and so read again: frames are taken
    // from the front of one inbox, so they are delivered in the order sent.
    while (e.inboxHead < e.inbox.size()) {
        const Frame f = e.inbox[e.inboxHead++];
        ++e.stats.received;
        deliver(f.target, f.msg, f.wParam, f.lParam);
    }
    e.inbox.clear();
    e.inboxHead = 0;
}

}  // namespace

QString EndpointPath(qint64 pid)
{
    const QString dir = RuntimeDir();
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/msg-%1").arg(pid);
}

void RemoveStaleEndpoints()
{
    const QString dir = RuntimeDir();
    if (dir.isEmpty())
        return;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("msg-*")}, QDir::System | QDir::Files)) {
        bool ok = false;
        const qint64 pid = name.mid(4).toLongLong(&ok);
        if (ok && pid > 0 && pid != ::getpid() && !ProcessAlive(pid))
            QFile::remove(QDir(dir).filePath(name));
    }
}

bool OpenEndpoint()
{
    auto &e = endpoint();
    if (e.fd >= 0)
        return true;
    if (!QCoreApplication::instance()) {
        e.error = QStringLiteral("The message endpoint needs the application object.");
        return false;
    }
    const QString path = EndpointPath(::getpid());
    sockaddr_un addr{};
    if (path.isEmpty() || !fillAddress(path, &addr)) {
        e.error = path.isEmpty() ? RuntimeDirError()
                                 : QStringLiteral("The message endpoint path is too long: %1").arg(path);
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        e.error = QStringLiteral("Cannot open a message socket: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A socket of this name belongs to an earlier process with our id, which
    // has gone: remove it.
    ::unlink(addr.sun_path);
    const int on = 1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0) {
        e.error = QStringLiteral("Cannot open the message endpoint %1: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    ::chmod(addr.sun_path, 0600);
    RemoveStaleEndpoints();
    e.fd = fd;
    e.path = path;
    e.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(e.notifier, &QSocketNotifier::activated, [] { readFrames(); });
    return true;
}

QString LastEndpointError() { return endpoint().error; }

void SetWindowDirectory(WindowDirectory *directory)
{
    auto &e = endpoint();
    e.directory = directory ? directory : &e.local;
}

HWND RegisterWindow(QObject *owner, MessageHandler handler)
{
    auto &e = endpoint();
    if (!OpenEndpoint())
        return 0;
    const HWND hwnd = e.directory->AllocateHandle();
    if (hwnd == 0)
        return 0;
    e.windows.insert(hwnd, Window{QPointer<QObject>(owner), owner != nullptr, std::move(handler)});
    if (owner)
        QObject::connect(owner, &QObject::destroyed, [hwnd] { UnregisterWindow(hwnd); });
    return hwnd;
}

void UnregisterWindow(HWND hwnd)
{
    auto &e = endpoint();
    if (e.windows.remove(hwnd))
        e.directory->ReleaseHandle(hwnd);
}

bool IsOwnWindow(HWND hwnd) { return hwnd != 0 && findWindow(hwnd); }

namespace {

enum class SendResult { Sent, Full, Failed };

void flushPeer(qint64 pid);

// A socket connected to the endpoint of process pid; -1 when it has none.
int connectTo(qint64 pid)
{
    sockaddr_un addr{};
    if (!fillAddress(EndpointPath(pid), &addr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int r;
    do {
        r = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void disconnect(Peer &peer)
{
    // The notifier may be the one whose signal runs now.
    if (peer.writable) {
        peer.writable->setEnabled(false);
        peer.writable->deleteLater();
    }
    peer.writable = nullptr;
    if (peer.fd >= 0)
        ::close(peer.fd);
    peer.fd = -1;
}

// One attempt to hand a frame to a peer's socket; never waits for room. A
// peer that has started again since the last post is connected anew.
SendResult sendFrame(qint64 pid, Peer &peer, const Frame &frame)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (peer.fd < 0 && (peer.fd = connectTo(pid)) < 0)
            return SendResult::Failed;
        ssize_t n;
        do {
            n = ::send(peer.fd, &frame, sizeof(frame), MSG_DONTWAIT | MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        if (n == FrameSize) {
            peer.lossLogged = false;
            return SendResult::Sent;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return SendResult::Full;
        disconnect(peer);
    }
    return SendResult::Failed;
}

// Watches the peer's socket for room while frames wait for it.
void watchForRoom(qint64 pid, Peer &peer, bool on)
{
    if (on && !peer.writable && QCoreApplication::instance()) {
        peer.writable = new QSocketNotifier(peer.fd, QSocketNotifier::Write, QCoreApplication::instance());
        QObject::connect(peer.writable, &QSocketNotifier::activated, [pid] { flushPeer(pid); });
    }
    if (peer.writable)
        peer.writable->setEnabled(on);
}

// Sends what waits for a peer, in order, until its queue is full again. A
// peer that has gone loses what waited for it.
void flushPeer(qint64 pid)
{
    auto &e = endpoint();
    const auto it = e.peers.find(pid);
    if (it == e.peers.end())
        return;
    Peer &peer = *it;
    qsizetype sent = 0;
    SendResult r = SendResult::Sent;
    while (sent < peer.waiting.size() && (r = sendFrame(pid, peer, peer.waiting[sent])) == SendResult::Sent)
        ++sent;
    if (r == SendResult::Failed) {
        e.stats.lost += quint64(peer.waiting.size() - sent);
        disconnect(peer);
        e.peers.erase(it);
        return;
    }
    peer.waiting.remove(0, sent);
    watchForRoom(pid, peer, !peer.waiting.isEmpty());
}

// Keeps a frame for a peer whose queue is full; when the outbox is full the
// frame is lost, counted, and logged once per burst.
bool queueFrame(Endpoint &e, qint64 pid, Peer &peer, const Frame &frame)
{
    if (peer.waiting.size() >= MaxWaitingFrames) {
        ++e.stats.lost;
        if (!peer.lossLogged) {
            peer.lossLogged = true;
            qvhooks::Log(QStringLiteral("Message %1 to window %2 lost: the queue of process %3 is full")
                             .arg(QString::number(frame.msg), QString::number(frame.target),
                                  QString::number(pid)));
        }
        return false;
    }
    peer.waiting.append(frame);
    watchForRoom(pid, peer, true);
    return true;
}

qint64 nowMs()
{
    if (const auto &clock = endpoint().holdClock)
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Hands a frame to a peer: to its socket, or behind the frames already
// waiting for it. False when the peer has gone or the outbox is full.
bool postFrame(Endpoint &e, qint64 pid, Peer &peer, const Frame &frame)
{
    // Later frames wait behind earlier ones, so a peer sees them in order.
    if (!peer.waiting.isEmpty())
        return queueFrame(e, pid, peer, frame);
    switch (sendFrame(pid, peer, frame)) {
    case SendResult::Sent: return true;
    case SendResult::Full: return queueFrame(e, pid, peer, frame);
    case SendResult::Failed: break;
    }
    return false;
}

void endHolds();

// Runs endHolds when the earliest hold ends.
void scheduleHolds(Endpoint &e, qint64 now)
{
    qint64 next = -1;
    for (const Peer &peer : std::as_const(e.peers))
        if (peer.held && (next < 0 || peer.noticeAt < next))
            next = peer.noticeAt;
    if (!e.holdTimer && QCoreApplication::instance()) {
        e.holdTimer = new QTimer(QCoreApplication::instance());
        e.holdTimer->setSingleShot(true);
        e.holdTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(e.holdTimer, &QTimer::timeout, [] { endHolds(); });
    }
    if (!e.holdTimer)
        return;
    if (next < 0)
        e.holdTimer->stop();
    else
        e.holdTimer->start(int(std::clamp<qint64>(next + MergeHoldMs - now, 0, MergeHoldMs)));
}

// Posts the frames whose hold has ended once more; a peer that has gone is
// forgotten.
void endHolds()
{
    auto &e = endpoint();
    const qint64 now = nowMs();
    for (auto it = e.peers.begin(); it != e.peers.end();) {
        Peer &peer = *it;
        if (peer.held && now - peer.noticeAt >= MergeHoldMs) {
            peer.held = false;
            peer.noticeAt = now;
            if (!postFrame(e, it.key(), peer, peer.notice) && peer.fd < 0 && peer.waiting.isEmpty()) {
                it = e.peers.erase(it);
                continue;
            }
        }
        ++it;
    }
    scheduleHolds(e, now);
}

}  // namespace

void SetMergeablePost(MergeablePost rule) { endpoint().mergeable = rule; }

void SetMergeHoldClock(MergeHoldClock msNow)
{
    auto &e = endpoint();
    e.holdClock = std::move(msNow);
    // Times of two clocks do not compare.
    const qint64 now = nowMs();
    for (Peer &peer : e.peers)
        peer.noticeAt = now;
    scheduleHolds(e, now);
}

bool PostMessage(HWND hwnd, quint32 msg, qint64 wParam, qint64 lParam)
{
    if (hwnd == 0)
        return false;
    auto &e = endpoint();
    if (findWindow(hwnd)) {
        if (!QCoreApplication::instance())
            return false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [=] { deliver(hwnd, msg, wParam, lParam); },
            Qt::QueuedConnection);
        return true;
    }
    const qint64 pid = e.directory->OwnerProcess(hwnd);
    if (pid <= 0 || pid == ::getpid())
        return false;
    const Frame f{FrameMagic, hwnd, msg, 0, wParam, lParam};
    Peer &peer = e.peers[pid];
    const bool mergeable = e.mergeable && e.mergeable(msg, wParam);
    const qint64 now = mergeable || peer.held ? nowMs() : 0;
    if (mergeable && peer.hasNotice && now - peer.noticeAt < MergeHoldMs &&
        std::memcmp(&peer.notice, &f, sizeof(f)) == 0) {
        // Equal to the last such post, which went out moments ago: it goes
        // once more when the hold ends.
        ++e.stats.merged;
        if (!peer.held) {
            peer.held = true;
            scheduleHolds(e, now);
        }
        return true;
    }
    // A held frame goes before anything else.
    if (peer.held) {
        peer.held = false;
        postFrame(e, pid, peer, peer.notice);
    }
    if (mergeable) {
        peer.notice = f;
        peer.hasNotice = true;
        peer.noticeAt = now;
    }
    if (postFrame(e, pid, peer, f))
        return true;
    if (peer.fd < 0 && peer.waiting.isEmpty())
        e.peers.remove(pid);
    return false;
}

qint64 SendMessage(HWND hwnd, quint32 msg, qint64 wParam, qint64 lParam)
{
    if (findWindow(hwnd))
        return deliver(hwnd, msg, wParam, lParam);
    PostMessage(hwnd, msg, wParam, lParam);
    return 0;
}

QByteArray EncodeFrame(HWND hwnd, quint32 msg, qint64 wParam, qint64 lParam)
{
    const Frame f{FrameMagic, hwnd, msg, 0, wParam, lParam};
    return QByteArray(reinterpret_cast<const char *>(&f), sizeof(f));
}

EndpointStats GetEndpointStats() { return endpoint().stats; }

qsizetype WaitingFrames()
{
    qsizetype n = 0;
    for (const Peer &peer : std::as_const(endpoint().peers))
        n += peer.waiting.size();
    return n;
}

}  // namespace qvplatform
