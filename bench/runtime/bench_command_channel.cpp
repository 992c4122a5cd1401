// Median round trip of a command between two processes: this program plays
// the controller, posts a command to a tool program (the stand-in tool of the
// tests, started with LaunchTool) and waits for the tool's reply. A round
// trip is: post, dispatch in the tool, the tool's announcement and reply,
// dispatch here.
//
// Peer: a plain datagram round trip over the same kind of socket (Unix
// datagram sockets bound to names in a folder) between this program and a
// child process that sends each frame of the same size straight back. The
// two take turns, a batch of round trips each, and the medians per round
// trip are compared (bench_peer.h).
//
// The stand-in is looked for in $QV_TEST_BIN_DIR, else in ../tests beside
// this program. The benchmark runs in a private run-time folder of its own,
// so that it never meets a suite the user is running.

#include "My_types.h"
#include "VEDRIX5.h"
#include "bench_peer.h"
#include "qvane_minimal.h"
#include "qvruntimedir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvane_minimal;

namespace {

QString standInTool()
{
    QString dir = qEnvironmentVariable("QV_TEST_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../tests");
    return QDir::cleanPath(dir + QStringLiteral("/qvtesttool"));
}

struct Controller {
    QObject owner;
    HWND shell = 0;
    HWND tool = 0;
    quint64 replies = 0;
    QTemporaryDir programs;

    bool Start(QString *error)
    {
        My_types::SetCurrentTool(My_types_mini::tt_controller);
        if (!VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) {
            *error = VEDRIX5::LastError();
            return false;
        }
        shell = qvplatform::RegisterWindow(&owner, [this](TMessage &m) {
            if (m.Msg == WM_TOOL_WINDOW_OPENED) {
                tool = HWND(m.LParam);
                ToolWindowOpened(quint8(m.WParam & 0xFF));
            } else if (m.Msg == WM_TOOL_COMMAND) {
                ++replies;
            }
        });
        own_main_window = shell;
        VEDRIX5::SetShellWnd(shell);
        qputenv("QUORVANE_PROGRAM_DIR", programs.path().toLocal8Bit());
        const QString link = My_types::GetFullToolFilename(My_types_mini::tt_tallyset);
        if (!QFile::link(standInTool(), link)) {
            *error = QStringLiteral("cannot link %1").arg(standInTool());
            return false;
        }
        if (!LaunchTool(My_types_mini::tt_tallyset, {}, false) || tool == 0) {
            *error = QStringLiteral("the stand-in tool %1 did not start").arg(standInTool());
            return false;
        }
        return true;
    }

    void Stop()
    {
        PostToolCommand(tool, cmdClose);
        QElapsedTimer t;
        t.start();
        while (VEDRIX5::WindowAlive(tool) && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // One command there and its reply back.
    void RoundTrip()
    {
        const quint64 before = replies;
        PostToolCommand(tool, cmdWindowHasData);
        while (replies == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
};

// The peer: a child process echoing 32-byte datagrams (the size of a
// frame of the suite's channel) from one bound socket to another.
struct DatagramEcho {
    QTemporaryDir dir;
    int fd = -1;
    pid_t child = -1;
    sockaddr_un here{}, there{};

    static sockaddr_un address(const QString &path)
    {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(a.sun_path, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), sizeof a.sun_path - 1)));
        return a;
    }

    bool Start()
    {
        here = address(dir.filePath(QStringLiteral("a")));
        there = address(dir.filePath(QStringLiteral("b")));
        fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&here), sizeof here) != 0)
            return false;
        child = ::fork();
        if (child == 0) {
            const int c = ::socket(AF_UNIX, SOCK_DGRAM, 0);
            if (c < 0 || ::bind(c, reinterpret_cast<sockaddr *>(&there), sizeof there) != 0)
                ::_exit(1);
            char frame[32];
            for (;;) {
                const ssize_t n = ::recv(c, frame, sizeof frame, 0);
                if (n <= 0 || frame[0] == 'q')
                    ::_exit(0);
                ::sendto(c, frame, size_t(n), 0, reinterpret_cast<sockaddr *>(&here), sizeof here);
            }
        }
        if (child < 0)
            return false;
        // The child's socket is there once a frame can be sent to it.
        char frame[32] = {'p'};
        for (int tries = 0; ::sendto(fd, frame, sizeof frame, 0, reinterpret_cast<sockaddr *>(&there),
                                     sizeof there) != sizeof frame;
             ++tries) {
            if (tries > 1000000)
                return false;
            ::sched_yield();
        }
        return ::recv(fd, frame, sizeof frame, 0) == sizeof frame;
    }

    bool RoundTrip()
    {
        char frame[32] = {'p'};
        return ::sendto(fd, frame, sizeof frame, 0, reinterpret_cast<sockaddr *>(&there), sizeof there) ==
                   sizeof frame &&
               ::recv(fd, frame, sizeof frame, 0) == sizeof frame;
    }

    ~DatagramEcho()
    {
        if (child > 0) {
            const char quit[32] = {'q'};
            ::sendto(fd, quit, sizeof quit, 0, reinterpret_cast<sockaddr *>(&there), sizeof there);
            ::waitpid(child, nullptr, 0);
        }
        if (fd >= 0)
            ::close(fd);
    }
};

constexpr int Batch = 1000;

void BM_CommandRoundTrip(benchmark::State &state)
{
    Controller c;
    QString error;
    if (!c.Start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    DatagramEcho echo;
    if (!echo.Start()) {
        state.SkipWithError("the datagram echo process did not start");
        return;
    }
    for (int i = 0; i < 100; ++i) {  // warm up both sides
        c.RoundTrip();
        echo.RoundTrip();
    }
    // Both sides time every round trip the same way, so that the clock's
    // own cost weighs on both.
    std::vector<double> micros, peerMicros;
    micros.reserve(size_t(state.max_iterations) * Batch);
    peerMicros.reserve(size_t(state.max_iterations) * Batch);
    auto ours = [&] {
        return benchpeer::timed([&] {
            for (int i = 0; i < Batch; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                c.RoundTrip();
                micros.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
            return true;
        });
    };
    auto peer = [&] {
        return benchpeer::timed([&] {
            for (int i = 0; i < Batch; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                if (!echo.RoundTrip())
                    return false;
                peerMicros.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
            return true;
        });
    };
    benchpeer::takeTurns(state, ours, peer, "the datagram round trip failed");
    c.Stop();
    std::sort(micros.begin(), micros.end());
    std::sort(peerMicros.begin(), peerMicros.end());
    state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
    state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
    // The peer's median round trip taken as ours is, from its own round trips.
    state.counters["reference_median_us"] = peerMicros.empty() ? 0 : peerMicros[peerMicros.size() / 2];
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_CommandRoundTrip)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VEDRIX5::CloseVedrixSharing();
    return 0;
}
