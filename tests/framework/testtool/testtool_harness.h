#pragma once
// Test fixture playing the controller for real tool processes: attaches to
// the shared state as tool 3, owns the shell window (recording every message
// it receives) and a temporary program folder in which the stand-in tool
// program appears under tools' program file names.

#include "My_types.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvprocess.h"
#include "qvtest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>

namespace testtool {

using qvplatform::HWND;
using qvplatform::TMessage;

class Harness {
public:
    Harness()
    {
        My_types::SetCurrentTool(My_types_mini::tt_controller);
        EXPECT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller))
            << qPrintable(VEDRIX5::LastError());
        shell = qvplatform::RegisterWindow(&shellOwner, [this](TMessage &m) {
            received.append(m);
            if (m.Msg == qvane_minimal::WM_TOOL_WINDOW_OPENED)
                qvane_minimal::ToolWindowOpened(quint8(m.WParam & 0xFF));
        });
        qvane_minimal::own_main_window = shell;
        VEDRIX5::SetShellWnd(shell);
        qputenv("QUORVANE_PROGRAM_DIR", programDir.path().toLocal8Bit());
    }

    ~Harness()
    {
        // Close every stand-in that is still running.
        for (HWND w : launched)
            if (VEDRIX5::WindowAlive(w))
                qvplatform::PostMessage(w, qvane_minimal::WM_TOOL_COMMAND,
                                        (3 << 16) | qvane_minimal::cmdClose, 3);
        const bool allClosed = WaitFor([this] {
            for (HWND w : launched)
                if (VEDRIX5::WindowAlive(w))
                    return false;
            return true;
        });
        // A stand-in that did not obey is not left running past the test.
        if (!allClosed)
            for (HWND w : launched)
                if (const qint64 pid = VEDRIX5::WindowProcess(w);
                    pid > 0 && VEDRIX5::WindowAlive(w) && qvplatform::ProcessAlive(pid))
                    ::kill(pid_t(pid), SIGKILL);
        VEDRIX5::SetShellWnd(0);
        qvane_minimal::own_main_window = 0;
        qunsetenv("QUORVANE_PROGRAM_DIR");
    }

    // Makes the stand-in answer to tool's program file name.
    void LinkTool(quint8 tool)
    {
        const QString target = programDir.path() + u'/' + My_types::GetShortToolFilename(tool);
        QFile::remove(target);
        ASSERT_TRUE(QFile::link(qvtest::testBinDir() + QStringLiteral("/qvtesttool"), target));
    }

    // Runs the message loop until done() or the time is up.
    static bool WaitFor(const std::function<bool()> &done, int ms = 15000) { return qvtest::waitFor(done, ms); }

    QList<TMessage> Received(quint32 msg) const
    {
        QList<TMessage> result;
        for (const TMessage &m : received)
            if (m.Msg == msg)
                result.append(m);
        return result;
    }

    QList<HWND> OpenedWindows() const
    {
        QList<HWND> result;
        for (const TMessage &m : Received(qvane_minimal::WM_TOOL_WINDOW_OPENED))
            result.append(HWND(m.LParam));
        return result;
    }

    // Launches tool (the stand-in) and returns its window, 0 on failure.
    HWND Launch(quint8 tool, const QString &params = {}, bool flag = false)
    {
        LinkTool(tool);
        const int before = int(OpenedWindows().size());
        if (!qvane_minimal::LaunchTool(tool, params, flag))
            return 0;
        const QList<HWND> opened = OpenedWindows();
        if (opened.size() <= before)
            return 0;
        launched.append(opened.last());
        return opened.last();
    }

    QTemporaryDir programDir;
    QObject shellOwner;
    HWND shell = 0;
    QList<TMessage> received;
    QList<HWND> launched;  // every stand-in started, closed at the end
};

}  // namespace testtool
