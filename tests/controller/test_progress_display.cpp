// The Progress tab: what each kind of record shows, the speed and time
// figures, and a flood of reports from a real tool process.

#include "../framework/testtool/testtool_harness.h"

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "progress_display.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <gtest/gtest.h>

using namespace progress_display;
using namespace qvane_minimal;

namespace {

Wdef_mini::tProgressParams record(quint8 kind, qint32 thisPercent, qint32 overall, qint32 number,
                                  const QString &message, quint16 kinds = 0)
{
    Wdef_mini::tProgressParams r{};
    r.kind = kind;
    r.kinds = kinds;
    r.this_percent = thisPercent;
    r.overall_percent = overall;
    r.number = number;
    r.SetMessage(message);
    return r;
}

struct Display {
    QStatusBar status;
    TProgressDisplay display{&status};
    int ramShown = 0, tabShown = 0, halted = 0;
    Display()
    {
        display.OnShowRam = [this] { ++ramShown; };
        display.OnShowTab = [this] { ++tabShown; };
        display.OnHalt = [this] { ++halted; };
    }
    // One report, shown at once.
    void Report(const Wdef_mini::tProgressParams &r, quint16 code)
    {
        VEDRIX5::SetProgressParams(r);
        display.ShowProgress(code);
        display.Refresh();
    }
};

class ProgressDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) << VEDRIX5::LastError().toStdString();
    }
};

}  // namespace

TEST_F(ProgressDisplay, EachKindShowsItsPart)
{
    QString box;
    Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &caption, unsigned) {
        box = caption + u':' + text;
        return Mykpsmall::mrOK;
    };
    Display d;
    d.display.PCProgressBarThis->setValue(10);
    d.display.PCProgressBarOverall->setValue(20);
    d.display.LabelMensagem->setText(QStringLiteral("old"));
    d.Report(record(0, 33, 0, 0, {}), cmdProgressThisPercent);
    EXPECT_EQ(d.display.PCProgressBarThis->value(), 33);
    d.Report(record(1, 0, 55, 0, {}), cmdProgressOverallPercent);
    EXPECT_EQ(d.display.PCProgressBarOverall->value(), 55);
    EXPECT_EQ(d.display.last_overall_progress_pos, 20);
    d.Report(record(2, 0, 0, 0, QStringLiteral("reading")), cmdProgressMessage);
    EXPECT_EQ(d.display.LabelMensagem->text(), QStringLiteral("reading"));
    d.Report(record(7, 0, 0, 1234567, {}), cmdProgressOtherNumber);
    EXPECT_EQ(d.display.LabelMensagem->text(), QStringLiteral("1,234,567"));
    d.Report(record(4, 0, 0, 0, {}), cmdProgressMemory);
    EXPECT_EQ(d.ramShown, 1);
    // 6108: every flagged kind, overall bar then message.
    d.Report(record(0, 0, 80, 0, QStringLiteral("both"), (1u << 1) | (1u << 2)), cmdProgressShowAll);
    EXPECT_EQ(d.display.PCProgressBarOverall->value(), 80);
    EXPECT_EQ(d.display.LabelMensagem->text(), QStringLiteral("both"));
    d.Report(record(8, 0, 0, 0, QStringLiteral("bad file")), 0);  // a code naming no kind: the record's
    EXPECT_EQ(box, QStringLiteral("Error:bad file"));
    EXPECT_EQ(d.halted, 0);
    d.Report(record(9, 0, 0, 0, QStringLiteral("out of memory")), 0);
    EXPECT_EQ(box, QStringLiteral("HALTING:out of memory"));
    EXPECT_EQ(d.halted, 1);
    // Clearing: bars and message always, speed and time only with kind 5.
    d.display.LabelSpeed->setText(QStringLiteral("fast"));
    d.Report(record(6, 0, 0, 0, {}), cmdProgressClearBarsOnly);
    EXPECT_EQ(d.display.PCProgressBarThis->value(), 0);
    EXPECT_EQ(d.display.PCProgressBarOverall->value(), 0);
    EXPECT_TRUE(d.display.LabelMensagem->text().isEmpty());
    EXPECT_EQ(d.display.LabelSpeed->text(), QStringLiteral("fast"));
    d.Report(record(5, 0, 0, 0, {}), cmdProgressClearAll);
    EXPECT_TRUE(d.display.LabelSpeed->text().isEmpty());
    EXPECT_GE(d.tabShown, 2);
    Mykpsmall::MsgDlgHook = nullptr;
}

TEST(ProgressFigures, SpeedAndTimeToGo)
{
    const struct { qint64 words, seconds, perMinute; } speeds[] = {
        {5, 0, -1}, {0, 60, -1}, {300000, 60, 300000}, {7000, 60, 10000}, {4000, 60, 0},
    };
    for (const auto &c : speeds)
        EXPECT_EQ(WordsPerMinute(c.words, c.seconds), c.perMinute) << c.words << " in " << c.seconds;
    const struct { qint64 seconds; int position, maximum; qint64 toGo; } estimates[] = {
        {120, 50, 100, 120}, {60, 50, 100, -1}, {120, 0, 100, -1}, {90, 25, 100, 270},
    };
    for (const auto &c : estimates)
        EXPECT_EQ(SecondsToGo(c.seconds, c.position, c.maximum), c.toGo) << c.seconds;
    EXPECT_EQ(TimeToStr(3725), QStringLiteral("1:02:05"));
}

// A real tool's reports, of every kind and then as a flood: the display is
// refreshed far less often than reports arrive and ends on the last value.
TEST_F(ProgressDisplay, ToolReportsAndFlood)
{
    Display d;
    testtool::Harness harness;
    int refreshes = 0;
    QObject::connect(d.display.PCProgressBarThis, &QProgressBar::valueChanged, [&] { ++refreshes; });
    QObject relay;
    const HWND shell = qvplatform::RegisterWindow(&relay, [&](TMessage &m) {
        harness.received.append(m);
        if (m.Msg == WM_TOOL_WINDOW_OPENED)
            ToolWindowOpened(quint8(m.WParam & 0xFF));
        if (m.Msg == WM_TOOL_COMMAND)
            d.display.ShowProgress(quint16(m.WParam & 0xFFFF));
    });
    own_main_window = shell;
    VEDRIX5::SetShellWnd(shell);

    ASSERT_NE(harness.Launch(My_types_mini::tt_glyphtally, QStringLiteral("progress")), 0u);
    EXPECT_TRUE(testtool::Harness::WaitFor([&] { return d.display.LabelMensagem->text() == QLatin1String("halfway"); }));
    EXPECT_EQ(d.display.PCProgressBarThis->value(), 40);
    EXPECT_EQ(d.display.PCProgressBarOverall->value(), 70);
    EXPECT_GE(d.ramShown, 1);

    refreshes = 0;
    const int reports = 5000;
    QElapsedTimer clock;
    clock.start();
    ASSERT_NE(harness.Launch(My_types_mini::tt_glyphtally, QStringLiteral("flood:%1").arg(reports)), 0u);
    EXPECT_TRUE(testtool::Harness::WaitFor([&] { return d.display.LabelMensagem->text() == QLatin1String("flood done"); }));
    // The message may come with the last refresh: wait for the one after it.
    testtool::Harness::WaitFor([] { return false; }, 3 * RefreshIntervalMs);
    EXPECT_EQ(d.display.PCProgressBarThis->value(), reports % 101);
    EXPECT_LE(refreshes, clock.elapsed() / RefreshIntervalMs + 3) << "in " << clock.elapsed() << " ms";
    VEDRIX5::SetShellWnd(harness.shell);
    own_main_window = harness.shell;
}
