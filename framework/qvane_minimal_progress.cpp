#include "qvane_minimal_progress.h"

#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvresourcestrings.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qvane_minimal_progress {

using namespace qvane_minimal;

quint16 CommandForKind(quint8 kind)
{
    static constexpr quint16 commands[] = {cmdProgressThisPercent,  cmdProgressOverallPercent,
                                           cmdProgressMessage,      cmdProgressSpeed,
                                           cmdProgressMemory,       cmdProgressClearAll,
                                           cmdProgressClearBarsOnly, cmdProgressOtherNumber};
    return kind < std::size(commands) ? commands[kind] : 0;
}

namespace {
// Kinds that only show the latest value: they may be held back.
constexpr quint16 HeldKinds =
    (1u << pkThisPercent) | (1u << pkOverallPercent) | (1u << pkMessage) | (1u << pkSpeed) | (1u << pkNumber);
// The message and the number share the controller's message label: the
// later one replaces a held earlier one.
constexpr quint16 LabelKinds = (1u << pkMessage) | (1u << pkNumber);

// The unit's end (the program's end) is noted in the log.
struct TUnitEnd {
    ~TUnitEnd() { Logging_utilities::LogIfKeeping(QStringLiteral("quit qvane_minimal_progress, ")); }
} unitEnd;
}  // namespace

TProgressClass::TProgressClass()
{
    clock.start();
    postedAt.fill(-1);
}

TProgressClass::~TProgressClass() { delete heldTimer; }

void TProgressClass::Report(quint8 kind)
{
    const quint16 bit = quint16(1u << kind);
    if (!(HeldKinds & bit)) {
        FlushHeld();
        MainProgress(kind);
        return;
    }
    const qint64 now = Now();
    if (!(held & bit) && (postedAt[kind] < 0 || now - postedAt[kind] >= PostIntervalMs)) {
        // Nothing held may go after this report, whose value is newer.
        if (bit & LabelKinds)
            held &= quint16(~LabelKinds);
        FlushHeld();
        postedAt[kind] = now;
        MainProgress(kind);
        return;
    }
    if (bit & LabelKinds)
        held &= quint16(~LabelKinds);
    held |= bit;
    // The record holds the value at once; only the post waits.
    fparams.kind = kind;
    VEDRIX5::SetProgressParams(fparams);
    ScheduleHeld();
    // A report is a yield point of the tool's long loops, held or not.
    Mykpsmall::MyYieldProcess();
}

void TProgressClass::FlushHeld()
{
    const quint16 kinds = std::exchange(held, 0);
    for (quint8 k = 0; k < ProgressKindCount; ++k)
        if (kinds & (1u << k)) {
            postedAt[k] = Now();
            MainProgress(k);
        }
    if (heldTimer && !held)
        heldTimer->stop();
}

void TProgressClass::PostDueHeld()
{
    const qint64 now = Now();
    quint16 due = 0;
    for (quint8 k = 0; k < ProgressKindCount; ++k)
        if ((held & (1u << k)) && now - postedAt[k] >= PostIntervalMs)
            due |= quint16(1u << k);
    held &= quint16(~due);
    for (quint8 k = 0; k < ProgressKindCount; ++k)
        if (due & (1u << k)) {
            postedAt[k] = Now();
            MainProgress(k);
        }
    ScheduleHeld();
}

void TProgressClass::ScheduleHeld()
{
    if (!held) {
        if (heldTimer)
            heldTimer->stop();
        return;
    }
    if (!heldTimer) {
        if (!QCoreApplication::instance())
            return;
        heldTimer = new QTimer(QCoreApplication::instance());
        heldTimer->setSingleShot(true);
        QObject::connect(heldTimer, &QTimer::timeout, heldTimer, [this] { PostDueHeld(); });
    }
    qint64 wait = PostIntervalMs;
    const qint64 now = Now();
    for (quint8 k = 0; k < ProgressKindCount; ++k)
        if (held & (1u << k))
            wait = std::min(wait, std::max<qint64>(postedAt[k] + PostIntervalMs - now, 0));
    if (!heldTimer->isActive() || heldTimer->remainingTime() > wait)
        heldTimer->start(int(wait));
}

void TProgressClass::ThisPercent(int value)
{
    if (value == fparams.this_percent)
        return;
    fparams.this_percent = value;
    Report(pkThisPercent);
}

void TProgressClass::OverallPercent(int value)
{
    if (value == fparams.overall_percent)
        return;
    fparams.overall_percent = value;
    Report(pkOverallPercent);
}

void TProgressClass::ProgressMessage(const QString &text)
{
    fparams.SetMessage(text);
    Report(pkMessage);
}

void TProgressClass::Speed(int words)
{
    fparams.number = words;
    Report(pkSpeed);
}

void TProgressClass::Memory() { Report(pkMemory); }
void TProgressClass::ClearAll() { Report(pkClearAll); }
void TProgressClass::ClearBarsOnly() { Report(pkClearBars); }

void TProgressClass::OtherNumber(int n)
{
    fparams.number = n;
    Report(pkNumber);
}

void TProgressClass::ShowError(const QString &text)
{
    fparams.SetMessage(text);
    Report(pkError);
}

void TProgressClass::FatalError(const QString &text)
{
    fparams.SetMessage(text);
    Report(pkFatal);
}

void TProgressClass::ClearProgressParams() { fparams = tProgressParams{}; }

void TProgressClass::ShowAllProgress(const tProgressParams &record)
{
    FlushHeld();
    fparams = record;
    MainProgress(fparams.kind);
    RequestMainController(cmdProgressShowAll);
    for (quint8 k = 0; k < ProgressKindCount; ++k)
        if (fparams.kinds & (1u << k))
            SendProgress(k);
}

void TProgressClass::MainProgress(quint8 kind)
{
    fparams.kind = kind;
    VEDRIX5::SetProgressParams(fparams);
    SendProgress(kind);
}

void TProgressClass::SendProgress(quint8 kind)
{
    Mykpsmall::MyYieldProcess();
    if (const quint16 command = CommandForKind(kind)) {
        RequestMainController(command);
    } else if (kind == pkError) {
        Mykpsmall::MyPMsgDlg(fparams.Message(), qvlocalizer::Text(qvresourcestrings::_QVError),
                             Mykpsmall::MB_ICONEXCLAMATION);
    } else if (kind == pkFatal) {
        Mykpsmall::MyPMsgDlg(fparams.Message(), qvlocalizer::Text(qvresourcestrings::_QVHalting),
                             Mykpsmall::MB_ICONEXCLAMATION);
        // Each log line is written through at once: the log is complete here.
        Logging_utilities::LogIfKeeping(QStringLiteral("halting: ") + fparams.Message());
        std::_Exit(1);
    }
    Mykpsmall::MyYieldProcess();
}

TProgressClass &Progress()
{
    static TProgressClass instance;
    return instance;
}

}  // namespace qvane_minimal_progress
