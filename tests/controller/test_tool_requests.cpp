// Requests that start tools, sent by real tool processes (the stand-in tool
// program, which posts each numeric argument to the controller as a command
// once its window is registered) to the main window in this process.

#include "../framework/testtool/testtool_harness.h"

#include "My_types.h"
#include "ShellMainNewest.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvprocess.h"
#include "qvtest.h"
#include "user_folder_utils.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace qvane_minimal;
using namespace My_types_mini;

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    return testtool::Harness::WaitFor(done, ms);
}

int windowsOf(quint8 tool) { return Shellvar::program_tool_windows[tool]->Count(); }
HWND windowOf(quint8 tool, int index) { return Shellvar::ToolWindowAt(*Shellvar::program_tool_windows[tool], index); }

class ToolRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        programs = qvtest::scratchDir() + QStringLiteral("/request-programs");
        argsDir = qvtest::scratchDir() + QStringLiteral("/request-args");
        QDir(argsDir).removeRecursively();
        QDir().mkpath(programs);
        QDir().mkpath(argsDir);
        for (quint8 tool : {tt_tallyset, tt_siftline, tt_prominor, tt_data_converter, tt_twinspell}) {
            const QString link = programs + u'/' + My_types::GetShortToolFilename(tool);
            if (!QFile::exists(link)) {
                ASSERT_TRUE(QFile::link(qvtest::testBinDir() + QStringLiteral("/qvtesttool"), link));
            }
        }
        qputenv("QUORVANE_PROGRAM_DIR", programs.toLocal8Bit());
        qputenv("QV_TESTTOOL_ARGS_DIR", argsDir.toLocal8Bit());
        My_types::SetCurrentTool(tt_controller);
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(tt_controller)) << VEDRIX5::LastError().toStdString();
        user_folder_utils::EstablishUserFolder();
        Shellvar::CreateToolWindowLists();
        form = std::make_unique<ShellMainNewest::TFormMain>();
    }

    void TearDown() override
    {
        // Every tool started closes on 1350; one that does not is killed.
        QList<qint64> pids;
        for (quint8 tool = 0; tool < ToolCount; ++tool)
            if (const auto &list = Shellvar::program_tool_windows[tool])
                for (int i = 0; i < list->Count(); ++i) {
                    const HWND w = Shellvar::ToolWindowAt(*list, i);
                    pids << VEDRIX5::WindowProcess(w);
                    PostToolCommand(w, cmdClose);
                }
        const bool closed = waitFor([&] {
            for (qint64 pid : pids)
                if (pid > 0 && qvplatform::ProcessAlive(pid))
                    return false;
            return true;
        });
        if (!closed)
            for (qint64 pid : pids)
                if (pid > 0 && qvplatform::ProcessAlive(pid))
                    ::kill(pid_t(pid), SIGKILL);
        form.reset();
        Shellvar::FreeToolWindowLists();
        qunsetenv("QUORVANE_PROGRAM_DIR");
        qunsetenv("QV_TESTTOOL_ARGS_DIR");
    }

    // Starts the stand-in as tool, posting codes to the controller in order.
    void startSender(quint8 tool, const QStringList &codes)
    {
        qint64 pid = 0;
        ASSERT_TRUE(QProcess::startDetached(programs + u'/' + My_types::GetShortToolFilename(tool), codes,
                                            QString(), &pid));
    }

    // The arguments the tool of window w was started with.
    QStringList argsOf(HWND w) const
    {
        QFile f(argsDir + QStringLiteral("/%1.args").arg(VEDRIX5::WindowProcess(w)));
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<none>")};
        // One line per argument; a tool started without any writes one
        // empty line.
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        lines.removeLast();
        return lines == QStringList{QString()} ? QStringList{} : lines;
    }

    QString programs, argsDir;
    std::unique_ptr<ShellMainNewest::TFormMain> form;
};

}  // namespace

// 4602 from a tool that is none of the three main tools does nothing; 50
// starts Siftline with the sender's program name; 5030 the Data Converter.
// The codes arrive in the order sent, so once the Data Converter is there,
// the earlier codes have been acted on.
TEST_F(ToolRequests, ConcordanceNewWindowAndDataConverter)
{
    startSender(tt_twinspell, {QStringLiteral("4602"), QStringLiteral("50"), QStringLiteral("5030")});
    ASSERT_TRUE(waitFor([] { return windowsOf(tt_data_converter) == 1; }));
    ASSERT_EQ(windowsOf(tt_siftline), 1);
    EXPECT_EQ(argsOf(windowOf(tt_siftline, 0)),
              QStringList{My_types::GetShortToolFilename(tt_twinspell)});
    EXPECT_EQ(argsOf(windowOf(tt_data_converter, 0)), QStringList{});
    EXPECT_EQ(windowsOf(tt_tallyset), 0);
    EXPECT_EQ(windowsOf(tt_prominor), 0);
    EXPECT_EQ(windowsOf(tt_twinspell), 1);
}

// 4602 from a main tool presses its button: a new window of that tool, or
// the re-use (613) of one the tool has said is empty (4600).
TEST_F(ToolRequests, NewWindowOfTheSendersTool)
{
    startSender(tt_prominor, {QStringLiteral("4602")});
    ASSERT_TRUE(waitFor([] { return windowsOf(tt_prominor) == 2; }));
    // The new window's tool is started without a file.
    QList<QStringList> args{argsOf(windowOf(tt_prominor, 0)), argsOf(windowOf(tt_prominor, 1))};
    std::sort(args.begin(), args.end());
    EXPECT_EQ(args, (QList<QStringList>{{}, {QStringLiteral("4602")}}));

    startSender(tt_prominor, {QStringLiteral("4600"), QStringLiteral("4602"), QStringLiteral("5030")});
    ASSERT_TRUE(waitFor([] { return windowsOf(tt_data_converter) == 1; }));
    EXPECT_EQ(windowsOf(tt_prominor), 3);
    EXPECT_EQ(windowsOf(tt_siftline), 0);
}
