// A window is brought forward by a message to its owner, which restores,
// raises and activates it itself; the window's own handler never
// sees that message. Checked here for a message posted in this process and
// for a frame arriving on the endpoint as from another program.

#include "qvmessages.h"
#include "qvtest.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace qvplatform;

namespace {

// Window-manager changes arrive asynchronously, so each check polls for up to ten seconds.
bool waitFor(const std::function<bool()> &condition) { return qvtest::waitFor(condition, 10000); }

// Sends the frame to this process's endpoint through a socket of its own,
// as another program of the suite does.
bool sendFrameToSelf(const QByteArray &frame)
{
    // The endpoint of this very process: the frame leaves through a socket and comes back in just
    // as one from another program would.
    const QByteArray path = QFile::encodeName(EndpointPath(::getpid()));
    sockaddr_un addr{};
    // addr{} zero-fills, so the copied path keeps a terminating NUL when it is shorter than
    // sun_path.
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    // A datagram socket carries one frame per datagram and needs no bind, since no reply is
    // expected.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const ssize_t n = ::sendto(fd, frame.constData(), size_t(frame.size()), 0,
                               reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    ::close(fd);
    // Success only when the whole frame went out in one datagram.
    return n == frame.size();
}

// How the target window is left before the message arrives.
enum class Start { Minimized, MaximizedThenMinimized, MaximizedBehind, Hidden, Behind, DialogOpen };
enum class Route { Posted, Frame };

struct Case {
    const char *name;
    Start start;
    Route route;
    // The state expected after the restore: a window minimised from maximised comes back
    // maximised.
    bool maximized;  // how it comes back
};

const Case kCases[] = {
    {"minimised, posted", Start::Minimized, Route::Posted, false},
    {"minimised from maximised, posted", Start::MaximizedThenMinimized, Route::Posted, true},
    {"maximised behind another window, posted", Start::MaximizedBehind, Route::Posted, true},
    {"hidden, posted", Start::Hidden, Route::Posted, false},
    {"behind another window, posted", Start::Behind, Route::Posted, false},
    {"own dialog in front, posted", Start::DialogOpen, Route::Posted, false},
    {"minimised, from another program", Start::Minimized, Route::Frame, false},
    {"behind another window, from another program", Start::Behind, Route::Frame, false},
};

}  // namespace

TEST(BringToFront, OwnerShowsRaisesAndActivatesTheWindow)
{
    ASSERT_TRUE(OpenEndpoint()) << LastEndpointError().toStdString();
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        QMainWindow target;
        target.setWindowTitle(QStringLiteral("target"));
        int handled = 0;
        // The handler only counts; a bring-to-front must never reach it, so handled has to stay 0.
        const HWND hwnd = RegisterWindow(&target, [&](TMessage &) { ++handled; });
        ASSERT_NE(hwnd, 0u);

        // other holds activation, so the target starts out inactive.
        QMainWindow other;
        std::unique_ptr<QDialog> dialog;
        switch (c.start) {
        case Start::Minimized: target.showMinimized(); break;
        case Start::MaximizedThenMinimized:
            target.showMaximized();
            // The minimised flag is added on top of the maximised one, and the restore should
            // bring back the maximised state.
            target.setWindowState(target.windowState() | Qt::WindowMinimized);
            break;
        // Never shown, so the message itself has to show the window.
        case Start::Hidden: break;
        case Start::MaximizedBehind:
        case Start::Behind:
            if (c.start == Start::MaximizedBehind)
                target.showMaximized();
            target.show();
            other.show();
            other.activateWindow();
            // Activation is asynchronous; the test waits until it has really moved to other.
            ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }));
            break;
        case Start::DialogOpen:
            target.show();
            dialog = std::make_unique<QDialog>(&target);
            dialog->show();
            dialog->activateWindow();
            ASSERT_TRUE(waitFor([&] { return dialog->isActiveWindow(); }));
            // The dialog is hidden while other takes activation and shown again afterwards without
            // being activated, so the target's own dialog sits in front while the target is not
            // active.
            dialog->hide();
            other.show();
            other.activateWindow();
            ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }));
            dialog->show();
            break;
        }
        // Without this precondition, the activation check at the end could pass without the
        // message doing anything.
        ASSERT_FALSE(target.isActiveWindow());

        // Posted goes through the in-process queue; Frame is encoded and goes through the socket
        // endpoint.
        if (c.route == Route::Posted)
            ASSERT_TRUE(PostMessage(hwnd, WM_BRING_TO_FRONT, 0, 0));
        else
            ASSERT_TRUE(sendFrameToSelf(EncodeFrame(hwnd, WM_BRING_TO_FRONT, 0, 0)));

        EXPECT_TRUE(waitFor([&] { return target.isVisible() && !target.isMinimized(); }));
        // The target itself must end up active, also in the case where its dialog was open.
        EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &target; }));
        EXPECT_EQ(target.isMaximized(), c.maximized);
        EXPECT_EQ(handled, 0);
    }
}

TEST(BringToFront, OtherMessagesStillReachTheHandler)
{
    ASSERT_TRUE(OpenEndpoint()) << LastEndpointError().toStdString();
    QMainWindow target;
    quint32 seen = 0;
    const HWND hwnd = RegisterWindow(&target, [&](TMessage &m) { seen = m.Msg; });
    ASSERT_NE(hwnd, 0u);
    // SendMessage runs the handler before it returns: seen is checked right after it, with no
    // event processing in between.
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(seen, WM_USER + 1);
    // A window that is no widget is left alone, without a crash.
    QObject plain;
    // A plain QObject registered as a window: a bring-to-front for it has no widget to show.
    const HWND plainHwnd = RegisterWindow(&plain, [](TMessage &) {});
    EXPECT_TRUE(PostMessage(plainHwnd, WM_BRING_TO_FRONT, 0, 0));
    QApplication::processEvents();
    // The target was never shown, and the plain object's message must not show it either.
    EXPECT_FALSE(target.isVisible());
}
