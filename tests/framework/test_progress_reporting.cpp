// A tool's progress reports: what reaches the shared record and which
// commands the controller is sent, in what order.

#include "testtool/testtool_harness.h"

#include "My_types.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvane_minimal_progress.h"

#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

using namespace qvane_minimal;
using namespace qvane_minimal_progress;

namespace {

// This process as a tool, with a controller window of its own recording the
// commands it is sent.
class ProgressReporting : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_glyphtally)) << VEDRIX5::LastError().toStdString();
    }
    void SetUp() override
    {
        My_types::SetCurrentTool(My_types_mini::tt_glyphtally);
        own_main_window = qvplatform::RegisterWindow(&tool, [](TMessage &) {});
        shell = qvplatform::RegisterWindow(&controller, [this](TMessage &m) {
            if (m.Msg == WM_TOOL_COMMAND)
                codes.append(quint16(m.WParam & 0xFFFF));
        });
        VEDRIX5::SetShellWnd(shell);
        Mykpsmall::MsgDlgHook = [this](const QString &text, const QString &caption, unsigned) {
            boxes.append(caption + u':' + text);
            return Mykpsmall::mrOK;
        };
    }
    void TearDown() override
    {
        Mykpsmall::MsgDlgHook = nullptr;
        VEDRIX5::SetShellWnd(0);
        own_main_window = 0;
    }
    // The commands posted so far (they arrive as queued calls).
    QList<quint16> Sent()
    {
        for (int i = 0; i < 5; ++i)
            Mykpsmall::MyWaitProcess(5);
        return std::exchange(codes, {});
    }

    QObject tool, controller;
    HWND shell = 0;
    QList<quint16> codes;
    QStringList boxes;
};

}  // namespace

TEST_F(ProgressReporting, EachCallPostsItsCommand)
{
    TProgressClass p;
    const struct {
        std::function<void()> call;
        QList<quint16> codes;
    } cases[] = {
        {[&] { p.ThisPercent(5); }, {cmdProgressThisPercent}},
        {[&] { p.ThisPercent(5); }, {}},  // unchanged: nothing posted
        {[&] { p.OverallPercent(9); }, {cmdProgressOverallPercent}},
        {[&] { p.OverallPercent(9); }, {}},
        {[&] { p.ProgressMessage(QStringLiteral("m")); }, {cmdProgressMessage}},
        {[&] { p.Speed(10); }, {cmdProgressSpeed}},
        {[&] { p.Memory(); }, {cmdProgressMemory}},
        {[&] { p.ClearAll(); }, {cmdProgressClearAll}},
        {[&] { p.ClearBarsOnly(); }, {cmdProgressClearBarsOnly}},
        {[&] { p.OtherNumber(3); }, {cmdProgressOtherNumber}},
        {[&] { p.ShowError(QStringLiteral("bad")); }, {}},  // shown by the tool itself
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].call();
        EXPECT_EQ(Sent(), cases[i].codes) << "case " << i;
        EXPECT_EQ(VEDRIX5::GetProgressParams().kind, p.Params().kind) << "case " << i;
    }
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Error:bad")});
}

TEST_F(ProgressReporting, MessageIsCutAt200UnitsNeverInsideAPair)
{
    TProgressClass p;
    p.ProgressMessage(QString(300, u'x'));
    EXPECT_EQ(VEDRIX5::GetProgressParams().Message(), QString(200, u'x'));
    // A pair straddling the cut is dropped whole.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    p.ProgressMessage(QString(199, u'y') + pair + QStringLiteral("z"));
    EXPECT_EQ(VEDRIX5::GetProgressParams().Message(), QString(199, u'y'));
}

TEST_F(ProgressReporting, ShowAllPostsKindThenAllThenEachFlagged)
{
    TProgressClass p;
    Wdef_mini::tProgressParams r{};
    r.kind = pkMessage;
    r.kinds = (1u << pkThisPercent) | (1u << pkOverallPercent);
    r.SetMessage(QStringLiteral("all"));
    p.ShowAllProgress(r);
    EXPECT_EQ(Sent(), (QList<quint16>{cmdProgressMessage, cmdProgressShowAll, cmdProgressThisPercent,
                                      cmdProgressOverallPercent}));
    EXPECT_EQ(VEDRIX5::GetProgressParams().Message(), QStringLiteral("all"));
}

// A tool reporting in a tight loop: each kind is posted at most once per
// interval, and the last values always reach the controller.
TEST_F(ProgressReporting, AFloodIsHeldBackAndEndsWithTheLastValues)
{
    TProgressClass p;
    QElapsedTimer clock;
    clock.start();
    constexpr int Reports = 3000;
    for (int i = 1; i <= Reports; ++i) {
        p.ThisPercent(i % 100);
        p.OtherNumber(i);
    }
    const qint64 took = clock.elapsed();
    EXPECT_TRUE(testtool::Harness::WaitFor([&] {
        const auto r = VEDRIX5::GetProgressParams();
        return r.number == Reports && r.this_percent == Reports % 100;
    }));
    const QList<quint16> sent = Sent();
    // At most one post per kind and interval, plus the one that ends a hold.
    const qsizetype bound = took / PostIntervalMs + 2;
    EXPECT_LE(sent.count(cmdProgressThisPercent), bound) << "over " << took << " ms";
    EXPECT_LE(sent.count(cmdProgressOtherNumber), bound) << "over " << took << " ms";
    EXPECT_EQ(VEDRIX5::GetProgressParams().number, Reports);
    EXPECT_EQ(VEDRIX5::GetProgressParams().this_percent, Reports % 100);
}

// A held report goes before any later one, so the controller sees them in
// order: a bar value before a clearing, the later of message and number.
// The clock stands still until the test moves it, so "within the interval"
// holds however slowly the calls run.
TEST_F(ProgressReporting, HeldReportsKeepTheirOrder)
{
    TProgressClass p;
    qint64 now = 0;
    p.SetClock([&now] { return now; });
    p.ThisPercent(1);
    p.ThisPercent(2);  // held
    p.ClearAll();
    EXPECT_EQ(Sent(), (QList<quint16>{cmdProgressThisPercent, cmdProgressThisPercent, cmdProgressClearAll}));

    p.ProgressMessage(QStringLiteral("a"));
    p.OtherNumber(5);
    p.OtherNumber(6);                         // held
    p.ProgressMessage(QStringLiteral("b"));  // held, replaces the held number
    EXPECT_EQ(Sent(), (QList<quint16>{cmdProgressMessage, cmdProgressOtherNumber}));
    now = PostIntervalMs;  // the interval ends: the held message follows
    EXPECT_TRUE(testtool::Harness::WaitFor([&] { return !codes.isEmpty(); }));
    EXPECT_EQ(Sent(), (QList<quint16>{cmdProgressMessage}));
    EXPECT_EQ(VEDRIX5::GetProgressParams().Message(), QStringLiteral("b"));
}
