/*
 * Turns SIGTERM and SIGHUP into event-loop callbacks through a pipe: the handler writes the
 * signal's number, and a socket notifier on the read end drains it and calls onEnd once per
 * number.
 */
#include "qvsessionend.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace qvplatform {

namespace {

int signalPipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept for the code it interrupted.
void onSignal(int sig)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &number, 1);
    errno = saved;
}

}  // namespace

bool WatchSessionEnd(std::function<void(int signal)> onEnd)
{
    // A pipe that already exists means a watch is in place, so a second call returns false.
    if (signalPipe[0] >= 0 || !QCoreApplication::instance())
        return false;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return false;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onEnd = std::move(onEnd)] {
        unsigned char numbers[16];
        // Reads at most sixteen queued numbers per activation; the notifier fires again while more
        // remain.
        const ssize_t n = ::read(signalPipe[0], numbers, sizeof numbers);
        for (ssize_t i = 0; i < n; ++i)
            if (onEnd)
                onEnd(numbers[i]);
    });
    struct sigaction action{};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    return true;
}

}  // namespace qvplatform
