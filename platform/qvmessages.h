#pragma once
// Window handles and window messages between the programs of the suite.
//
// A window handle is a 32-bit value, never below 0x10000, handed out by the
// window directory (the shared state once a program has attached to it;
// before that, a local counter). Every process owns one message endpoint: a
// Unix datagram socket in the private run-time folder. A frame names the
// target handle, the message and its two parameters; the receiver checks the
// sender's user id and the frame size and drops what does not fit. Received
// frames are dispatched on the GUI thread to the handler registered for the
// target handle.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace qvplatform {

using HWND = quint32;

// The Windows message a handler receives.
struct TMessage {
    quint32 Msg = 0;
    qint64 WParam = 0;
    qint64 LParam = 0;
    qint64 Result = 0;
};

constexpr quint32 WM_USER = 1024;
constexpr HWND FirstWindowHandle = 0x10000;

// Messages private to the suite, above every code the programs define.
constexpr quint32 WM_APP = 0x8000;
// Asks the owner of a window to bring it forward: a widget window is shown
// (restored to its normal or maximised size when minimised), raised and
// activated. The endpoint of
// the owning process does this itself; the window's handler never sees it.
// Another program's window is moved only this way.
constexpr quint32 WM_BRING_TO_FRONT = WM_APP + 1;
// Asks the owner of a window to move and size it (its frame, in screen
// pixels): wParam and lParam as MoveWindowParams packs them. Handled by the
// endpoint like WM_BRING_TO_FRONT; a desktop may refuse and nothing is said.
constexpr quint32 WM_MOVE_WINDOW = WM_APP + 2;
struct TWindowPlace {
    qint32 x = 0, y = 0, width = 0, height = 0;
};
// wParam: x in the high 32 bits, y in the low; lParam: width and height.
inline void MoveWindowParams(const TWindowPlace &p, qint64 &wParam, qint64 &lParam)
{
    wParam = qint64((quint64(quint32(p.x)) << 32) | quint32(p.y));
    lParam = qint64((quint64(quint32(p.width)) << 32) | quint32(p.height));
}
inline TWindowPlace WindowPlaceFromParams(qint64 wParam, qint64 lParam)
{
    return {qint32(quint64(wParam) >> 32), qint32(quint32(wParam)), qint32(quint64(lParam) >> 32),
            qint32(quint32(lParam))};
}

using MessageHandler = std::function<void(TMessage &)>;

// Where handles come from and which process owns one. The shared state
// installs its own directory when a program attaches; the default directory
// knows only this process's windows.
class WindowDirectory {
public:
    virtual ~WindowDirectory() = default;
    // A new handle owned by this process.
    virtual HWND AllocateHandle() = 0;
    // Forgets a handle of this process.
    virtual void ReleaseHandle(HWND hwnd) = 0;
    // The process id owning hwnd, or 0 when the handle is unknown.
    virtual qint64 OwnerProcess(HWND hwnd) = 0;
};

// Replaces the directory (nullptr restores the local one). The directory
// must outlive its use.
void SetWindowDirectory(WindowDirectory *directory);

// Registers a window of this process: a new handle whose messages go to
// handler. When owner is destroyed the handle is released. 0 when the
// endpoint cannot be opened (LastEndpointError) or no handle is left.
HWND RegisterWindow(QObject *owner, MessageHandler handler);
// Releases a handle of this process; its messages are dropped from now on.
void UnregisterWindow(HWND hwnd);
// True when hwnd is a live window of this process.
bool IsOwnWindow(HWND hwnd);

// Queues a message for hwnd: a queued call for this process's windows, a
// frame to the owner's endpoint otherwise, sent without waiting. False when
// the handle is 0 or unknown, its owner has gone (no endpoint, or the send
// failed), or the owner's queue is full: that frame is lost, counted and
// logged (once per owner until it takes a frame again).
bool PostMessage(HWND hwnd, quint32 msg, qint64 wParam, qint64 lParam);
// In this process: calls the handler at once and returns its result.
// For another process's window: posts and returns 0.
qint64 SendMessage(HWND hwnd, quint32 msg, qint64 wParam, qint64 lParam);

// The path of the message endpoint of a process (in the run-time folder).
QString EndpointPath(qint64 pid);
// Opens this process's endpoint when not yet open (also done by the first
// RegisterWindow). False, with a message in LastEndpointError, when the
// run-time folder or the socket cannot be had.
bool OpenEndpoint();
// Removes the sockets of programs that have ended without closing them (a
// start killed on its way); OpenEndpoint does this each time a program
// opens its own.
void RemoveStaleEndpoints();
QString LastEndpointError();

// Size in bytes of one frame on the wire.
constexpr int FrameSize = 32;

// The frame that posts msg to hwnd, as it goes on the wire: magic "QVM1",
// target, message, 0 (32-bit each), then wParam and lParam (64-bit), all
// little-endian.
QByteArray EncodeFrame(HWND hwnd, quint32 msg, qint64 wParam, qint64 lParam);

// Counters of the endpoint, for diagnostics and tests.
struct EndpointStats {
    quint64 received = 0;        // frames dispatched
    quint64 dropped = 0;         // wrong size, wrong user, unknown target
    quint64 lost = 0;            // posts lost to a receiver's full queue
    quint64 merged = 0;          // posts merged into an equal waiting one
};
EndpointStats GetEndpointStats();

// A post to a program whose socket queue is full waits in an outbox of this
// program, sent from the event loop as soon as the peer reads again; only
// beyond this many waiting frames per peer is a post lost (and logged).
constexpr qsizetype MaxWaitingFrames = 4096;

// Which posts only tell the receiver to look at something again (say, a
// record in the shared state). Such a post, equal to the last post to the
// same program, adds nothing while that one still waits in the outbox, and
// within MergeHoldMs of it is held: the frame goes once more when the hold
// ends, or at once before any other post to that program, so the receiver
// always learns of the last one and sees every post in order. A flood of
// them thus costs the receiver a frame every MergeHoldMs. Set by the
// program's runtime; nullptr (the default) merges nothing.
using MergeablePost = bool (*)(quint32 msg, qint64 wParam);
void SetMergeablePost(MergeablePost rule);
constexpr int MergeHoldMs = 20;
// The clock the holds are measured with, in ms (by default a steady clock).
// A test gives one that moves on as it says, so that a post falls within a
// hold or after it whatever the speed of the machine; an empty one brings
// the steady clock back. What is held then is held anew from that clock's
// present time.
using MergeHoldClock = std::function<qint64()>;
void SetMergeHoldClock(MergeHoldClock msNow);
// Frames waiting in the outboxes.
qsizetype WaitingFrames();

}  // namespace qvplatform
