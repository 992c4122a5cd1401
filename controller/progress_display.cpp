/*
 * Shows a running tool's progress: two percentage bars, a message, elapsed time, speed, an
 * estimate of time left, and a stop choice sent back to the tool. ShowProgress turns each command
 * code into record-kind bits gathered in pendingKinds. Refresh then reads the shared record once
 * and shows each pending kind in ascending order. Refresh runs at once for clearing and box kinds,
 * or when RefreshIntervalMs has passed, and otherwise through a single-shot timer. start_time,
 * reset by ProgressInit, is what elapsed time and speed are measured from.
 */
#include "progress_display.h"

#include "My_types.h"
#include "Mykpsmall.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "Wingenok.h"
#include "qvane_minimal.h"
#include "qvresourcestrings.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace progress_display {

using namespace qvane_minimal;

namespace {
// Kinds that act at once rather than at the next refresh: clearing, and
// the error and fatal boxes.
constexpr quint16 ImmediateKinds = (1u << 5) | (1u << 6) | (1u << 8) | (1u << 9);
// Kinds are 0 to 9; record bits at or above this are dropped.
constexpr int KindCount = 10;
constexpr int HelpContextProgress = 1470;

// The record kind a progress command announces; -1 for other codes.
int KindOfCommand(quint16 code)
{
    // Kinds 8 and 9 have no code here: they arrive only through the record's kind byte or a
    // show-all record.
    switch (code) {
    case cmdProgressThisPercent: return 0;
    case cmdProgressOverallPercent: return 1;
    case cmdProgressMessage: return 2;
    case cmdProgressSpeed: return 3;
    case cmdProgressMemory: return 4;
    case cmdProgressClearAll: return 5;
    case cmdProgressClearBarsOnly: return 6;
    case cmdProgressOtherNumber: return 7;
    default: return -1;
    }
}
}  // namespace

qint64 WordsPerMinute(qint64 words, qint64 seconds)
{
    // -1 means no speed to show: no whole second has passed yet, or no words are counted.
    if (seconds < 1 || words <= 0)
        return -1;
    const float rate = float(words) / float(seconds);
    // Rounded to ten thousands per minute: 50000 words in 30 s gives 1666.67 per second, times 60
    // over 10000 is 10, so 100000.
    return std::llround(rate / 10000.0f * 60.0f) * 10000;
}

qint64 SecondsToGo(qint64 seconds, int position, int maximum)
{
    // No estimate in the first minute, or before the bar has moved.
    if (seconds <= 60 || position <= 0 || maximum <= 0)
        return -1;
    const float factor = float(maximum) / float(position);
    // Elapsed time scaled by maximum over position, less elapsed: 120 s at 40 of 100 gives 120 ×
    // 2.5 − 120 = 180 s left.
    return std::llround(float(seconds) * factor) - seconds;
}

QString TimeToStr(qint64 seconds)
{
    // Hours do not wrap: 90061 s gives "25:01:01".
    return QStringLiteral("%1:%2:%3")
        .arg(QString::number(seconds / 3600),
             QString::number(seconds / 60 % 60).rightJustified(2, QLatin1Char('0')),
             QString::number(seconds % 60).rightJustified(2, QLatin1Char('0')));
}

TProgressDisplay::TProgressDisplay(QStatusBar *statusBar, QWidget *parent)
    : QWidget(parent), StatusBar1(statusBar)
{
    setObjectName(QStringLiteral("ProgressDisplay"));
    auto *layout = new QVBoxLayout(this);
    auto bar = [&](QProgressBar *&b, const char *name) {
        b = new QProgressBar(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setRange(0, 100);
        b->setValue(0);
        layout->addWidget(b);
    };
    auto label = [&](QLabel *&l, const char *name) {
        l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        layout->addWidget(l);
    };
    bar(PCProgressBarThis, "PCProgressBarThis");
    bar(PCProgressBarOverall, "PCProgressBarOverall");
    label(LabelMensagem, "LabelMensagem");
    label(LabelTime, "LabelTime");
    label(LabelSpeed, "LabelSpeed");

    RadioGroupSuspend = new QGroupBox(QStringLiteral("Stop"), this);
    RadioGroupSuspend->setObjectName(QStringLiteral("RadioGroupSuspend"));
    SuspendChoice = new QButtonGroup(RadioGroupSuspend);
    auto *choices = new QVBoxLayout(RadioGroupSuspend);
    // The ids 0 to 3 are the values ButtonSuspendClick stores in panic_mode and offsets from
    // cmdStopAtEndOfFile; id 0 carries on.
    const char *captions[] = {"carry on", "stop at end of file", "stop as soon as possible", "panic stop"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(captions[i]), RadioGroupSuspend);
        SuspendChoice->addButton(b, i);
        choices->addWidget(b);
    }
    RadioGroupSuspend->hide();
    layout->addWidget(RadioGroupSuspend);
    auto *buttons = new QHBoxLayout;
    ButtonSuspend = new QPushButton(QStringLiteral("St&op"), this);
    ButtonSuspend->setObjectName(QStringLiteral("ButtonSuspend"));
    ButtonProgressHelp = new QPushButton(QStringLiteral("He&lp"), this);
    ButtonProgressHelp->setObjectName(QStringLiteral("ButtonProgressHelp"));
    buttons->addWidget(ButtonSuspend);
    buttons->addWidget(ButtonProgressHelp);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(ButtonSuspend, &QPushButton::clicked, this, &TProgressDisplay::ButtonSuspendClick);
    connect(ButtonProgressHelp, &QPushButton::clicked, this, [] {
        if (Mykpsmall::ShowHelpContextProc)
            Mykpsmall::ShowHelpContextProc(HelpContextProgress);
    });

    // Single-shot: ShowProgress starts it with just the rest of the interval.
    refreshTimer.setSingleShot(true);
    connect(&refreshTimer, &QTimer::timeout, this, &TProgressDisplay::Refresh);
    // Counting from construction, a command in the first interval waits for the timer rather than
    // refreshing at once.
    sinceRefresh.start();
    start_time = QDateTime::currentDateTime();
}

bool TProgressDisplay::BusyWithProgress() const { return busy.busy(); }

void TProgressDisplay::ShowProgress(quint16 code)
{
    // The code names the kind: the tool may already have changed the
    // record's kind byte by the time its command is taken here.
    const int kind = KindOfCommand(code);
    // The shared record is read here only when the code does not say it all.
    quint16 kinds = kind >= 0 ? quint16(1u << kind) : 0;
    if (code == cmdProgressShowAll || kind < 0) {
        const Wdef_mini::tProgressParams record = VEDRIX5::GetProgressParams();
        // Show-all takes every kind bit set in record.kinds. An unknown code takes the record's
        // single kind byte, or nothing when it is out of range; for example, kind 8 gives bit 256,
        // an immediate kind.
        kinds = code == cmdProgressShowAll ? quint16(record.kinds & ((1u << KindCount) - 1))
                                           : quint16(record.kind < KindCount ? 1u << record.kind : 0);
    }
    // A message and a number share the message label: the later one wins.
    if (kinds & (1u << 2))
        pendingKinds &= quint16(~(1u << 7));
    if (kinds & (1u << 7))
        pendingKinds &= quint16(~(1u << 2));
    // Bits accumulate until Refresh clears them, so several commands between refreshes cost one
    // redraw.
    pendingKinds |= kinds;
    if ((kinds & ImmediateKinds) || sinceRefresh.elapsed() >= RefreshIntervalMs)
        Refresh();
    else if (!refreshTimer.isActive())
        refreshTimer.start(int(RefreshIntervalMs - sinceRefresh.elapsed()));
}

void TProgressDisplay::Refresh()
{
    Mykpsmall::TReentryGuard guard(busy);
    if (!guard.entered()) {
        // A box is open further up: what came meanwhile is shown after it.
        refreshTimer.start(RefreshIntervalMs);
        return;
    }
    refreshTimer.stop();
    // Bits are taken and cleared before any kind is shown, so commands arriving while a box is
    // open are kept for the next refresh.
    const Wdef_mini::tProgressParams record = VEDRIX5::GetProgressParams();
    const quint16 kinds = pendingKinds;
    pendingKinds = 0;
    // Ascending order: bars and labels first, clearing (5, 6) next, boxes (8, 9) last.
    for (quint8 k = 0; k < KindCount; ++k)
        if (kinds & (1u << k))
            ShowProgressKind(k, record);
    sinceRefresh.restart();
}

void TProgressDisplay::ShowProgressKind(quint8 kind, const Wdef_mini::tProgressParams &record)
{
    switch (kind) {
    case 0:
        if (PCProgressBarThis->value() != record.this_percent)
            PCProgressBarThis->setValue(record.this_percent);
        break;
    case 1:
        if (PCProgressBarOverall->value() != record.overall_percent) {
            // Keeps the value before the latest change, which kind 3 compares with the bar to
            // decide whether to show an estimate.
            last_overall_progress_pos = PCProgressBarOverall->value();
            PCProgressBarOverall->setValue(record.overall_percent);
        }
        break;
    case 2: LabelMensagem->setText(record.Message()); break;
    case 3: {
        // Can be negative if the clock moved back: the label clamps it, and WordsPerMinute then
        // answers -1.
        const qint64 seconds = start_time.secsTo(QDateTime::currentDateTime());
        LabelTime->setText(TimeToStr(std::max<qint64>(seconds, 0)));
        // record.number is taken as the count of words done.
        const qint64 perMinute = WordsPerMinute(record.number, seconds);
        if (perMinute < 0) {
            // With no speed to show, the estimate in the status bar and the speed label are both
            // cleared.
            StatusBar1->clearMessage();
            LabelSpeed->clear();
            break;
        }
        LabelSpeed->setText(Text(RS::_QVNWordsPerMinute).arg(Wingenok::IntToDecStr(perMinute)));
        const int position = PCProgressBarOverall->value();
        if (position != last_overall_progress_pos) {
            const qint64 toGo = SecondsToGo(seconds, position, PCProgressBarOverall->maximum());
            if (toGo >= 0)
                StatusBar1->showMessage(Text(RS::_QVApproxXTimeToGo).arg(TimeToStr(toGo)));
        }
        break;
    }
    case 4:
        if (OnShowRam)
            OnShowRam();
        break;
    case 5: ProgressInit(); break;
    case 6: ProgressClearBars(); break;
    case 7: LabelMensagem->setText(Wingenok::IntToDecStr(record.number)); break;
    case 8:
        Mykpsmall::MyPMsgDlg(record.Message(), Text(RS::_QVError), Mykpsmall::MB_ICONEXCLAMATION);
        break;
    case 9:
        Mykpsmall::MyPMsgDlg(record.Message(), Text(RS::_QVHalting), Mykpsmall::MB_ICONEXCLAMATION);
        // The fatal kind shows its box first, then calls OnHalt when set.
        if (OnHalt)
            OnHalt();
        break;
    default: break;
    }
}

void TProgressDisplay::ProgressClearBars()
{
    if (OnShowTab)
        OnShowTab();
    LabelMensagem->clear();
    PCProgressBarThis->setValue(0);
    PCProgressBarOverall->setValue(0);
    if (OnShowRam)
        OnShowRam();
    RadioGroupSuspend->hide();
}

void TProgressDisplay::ProgressInit()
{
    ProgressClearBars();
    LabelSpeed->clear();
    LabelTime->clear();
    start_time = QDateTime::currentDateTime();
}

void TProgressDisplay::ButtonSuspendClick()
{
    // Reset at every click, so "carry on", or a click that only opens the choices, leaves it 0.
    Mykpsmall::panic_mode = 0;
    // A first click, or one with no valid active tool, only shows the choices with "carry on"
    // checked; the next click acts on the choice.
    if (active_tool >= My_types_mini::ToolCount || RadioGroupSuspend->isHidden()) {
        RadioGroupSuspend->show();
        SuspendChoice->button(0)->setChecked(true);
        return;
    }
    const int choice = SuspendChoice->checkedId();
    if (choice >= 1 && choice <= 3) {
        // Choice 3 (panic stop) stores 3 and sends cmdStopAtEndOfFile + 2.
        Mykpsmall::panic_mode = quint8(choice);
        // The command goes only to a tool that has a window list, to its active window.
        if (const auto &list = Shellvar::program_tool_windows[active_tool])
            PostToolCommand(list->ActiveWindow(), quint32(cmdStopAtEndOfFile + choice - 1));
        LabelMensagem->setText(Text(RS::_QVStoppingATool).arg(My_types::Tool_Name(active_tool)));
    }
    RadioGroupSuspend->hide();
}

}  // namespace progress_display
