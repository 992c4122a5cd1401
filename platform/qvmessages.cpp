#include "qvmessages.h"

#include "qvhooks.h"
#include "qvruntimedir.h"

#include <QCoreApplication>
#include <QFile>
#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <algorithm>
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

struct Endpoint {
    LocalDirectory local;
    WindowDirectory *directory = &local;
    QHash<HWND, Window> windows;
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QString path;
    QString error;
    EndpointStats stats;
    // Sending socket, shared by every post to another process.
    int sendFd = -1;
    // Peers whose full queue has been logged since their last accepted frame.
    QSet<qint64> lossLogged;
    // Frames a peer's full queue could not take yet, oldest first, sent from
    // the event loop as soon as it reads again. Keeps a busy program (or a
    // burst of posts larger than the socket queue) from losing messages,
    // without ever making this program wait.
    QHash<qint64, QList<QByteArray>> outbox;
    QTimer *retry = nullptr;

    ~Endpoint()
    {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
        }
        if (sendFd >= 0)
            ::close(sendFd);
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

void readFrames()
{
    auto &e = endpoint();
    for (;;) {
        alignas(Frame) char buffer[FrameSize * 2];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec iov{buffer, sizeof(buffer)};
        msghdr mh{};
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        mh.msg_control = control;
        mh.msg_controllen = sizeof(control);
        const ssize_t n = ::recvmsg(e.fd, &mh, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0)
            return;  // EAGAIN: nothing more for now
        bool sameUser = false;
        for (cmsghdr *c = CMSG_FIRSTHDR(&mh); c; c = CMSG_NXTHDR(&mh, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred cred{};
                std::memcpy(&cred, CMSG_DATA(c), sizeof(cred));
                sameUser = cred.uid == ::getuid();
            }
        }
        Frame f{};
        if (n != FrameSize || (mh.msg_flags & MSG_TRUNC) || !sameUser) {
            ++e.stats.dropped;
            continue;
        }
        std::memcpy(&f, buffer, sizeof(f));
        if (f.magic != FrameMagic || !findWindow(f.target)) {
            ++e.stats.dropped;
            continue;
        }
        ++e.stats.received;
        deliver(f.target, f.msg, f.wParam, f.lParam);
    }
}

}  // namespace

QString EndpointPath(qint64 pid)
{
    const QString dir = RuntimeDir();
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/msg-%1").arg(pid);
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

// One attempt to hand a frame to a peer's socket; never waits for room.
SendResult sendFrame(Endpoint &e, qint64 pid, const QByteArray &frame)
{
    sockaddr_un addr{};
    if (!fillAddress(EndpointPath(pid), &addr))
        return SendResult::Failed;
    if (e.sendFd < 0) {
        e.sendFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (e.sendFd < 0)
            return SendResult::Failed;
    }
    ssize_t n;
    do {
        n = ::sendto(e.sendFd, frame.constData(), size_t(frame.size()), MSG_DONTWAIT,
                     reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    } while (n < 0 && errno == EINTR);
    if (n == FrameSize) {
        e.lossLogged.remove(pid);
        return SendResult::Sent;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return SendResult::Full;
    return SendResult::Failed;
}

// Sends what waits in the outboxes, in order, until a queue is full again.
// A peer that has gone loses what waited for it.
void flushOutboxes()
{
    auto &e = endpoint();
    for (auto it = e.outbox.begin(); it != e.outbox.end();) {
        QList<QByteArray> &frames = it.value();
        SendResult r = SendResult::Sent;
        while (!frames.isEmpty() && (r = sendFrame(e, it.key(), frames.first())) == SendResult::Sent)
            frames.removeFirst();
        if (r == SendResult::Failed)
            e.stats.lost += quint64(frames.size());
        if (frames.isEmpty() || r == SendResult::Failed)
            it = e.outbox.erase(it);
        else
            ++it;
    }
    if (e.outbox.isEmpty() && e.retry)
        e.retry->stop();
}

// Keeps a frame for a peer whose queue is full; when even its outbox is
// full the frame is lost, counted, and logged once per burst.
bool queueFrame(Endpoint &e, qint64 pid, const QByteArray &frame, HWND hwnd, quint32 msg)
{
    QList<QByteArray> &frames = e.outbox[pid];
    if (frames.size() >= MaxWaitingFrames) {
        ++e.stats.lost;
        if (!e.lossLogged.contains(pid)) {
            e.lossLogged.insert(pid);
            qvhooks::Log(QStringLiteral("Message %1 to window %2 lost: the queue of process %3 is full")
                             .arg(msg)
                             .arg(hwnd)
                             .arg(pid));
        }
        return false;
    }
    frames.append(frame);
    if (!e.retry && QCoreApplication::instance()) {
        e.retry = new QTimer(QCoreApplication::instance());
        e.retry->setInterval(5);
        QObject::connect(e.retry, &QTimer::timeout, [] { flushOutboxes(); });
    }
    if (e.retry && !e.retry->isActive())
        e.retry->start();
    return true;
}

}  // namespace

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
    const QByteArray f = EncodeFrame(hwnd, msg, wParam, lParam);
    // Later frames wait behind earlier ones, so a peer sees them in order.
    if (e.outbox.contains(pid))
        return queueFrame(e, pid, f, hwnd, msg);
    switch (sendFrame(e, pid, f)) {
    case SendResult::Sent: return true;
    case SendResult::Full: return queueFrame(e, pid, f, hwnd, msg);
    case SendResult::Failed: break;
    }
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
    for (const QList<QByteArray> &frames : std::as_const(endpoint().outbox))
        n += frames.size();
    return n;
}

}  // namespace qvplatform
