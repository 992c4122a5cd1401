#pragma once
// Progress of a tool program's long work, shown by the controller: the tool
// keeps its copy of the shared progress record, hands it over whole and
// posts the command that says which part changed. Error and fatal messages
// are shown by the tool itself.
//
// A tool may report far more often than anyone can watch: the bars, the
// message, the speed and the number are posted at most once per
// PostIntervalMs each; a report within that time is held and posted when it
// ends (the last value always reaches the controller), or at once before
// any other report, so the controller sees them in order.

#include "Wdef_mini.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QTimer;

namespace qvane_minimal_progress {

using Wdef_mini::tProgressParams;

// Kinds of the record and the command that announces each (kinds 8 and 9
// are shown by the tool, not sent).
enum ProgressKind : quint8 {
    pkThisPercent = 0,
    pkOverallPercent = 1,
    pkMessage = 2,
    pkSpeed = 3,
    pkMemory = 4,
    pkClearAll = 5,
    pkClearBars = 6,
    pkNumber = 7,
    pkError = 8,
    pkFatal = 9,
};
constexpr int ProgressKindCount = 10;
// A kind that is held back is posted at most this often.
constexpr int PostIntervalMs = 50;
// The controller's command for a kind, 0 for kinds that are not sent.
quint16 CommandForKind(quint8 kind);

class TProgressClass {
public:
    TProgressClass();
    ~TProgressClass();
    TProgressClass(const TProgressClass &) = delete;
    TProgressClass &operator=(const TProgressClass &) = delete;

    void ThisPercent(int value);
    void OverallPercent(int value);
    // The message is cut to 200 UTF-16 units (never between the two halves
    // of a surrogate pair).
    void ProgressMessage(const QString &text);
    void Speed(int words);
    void Memory();
    void ClearAll();
    void ClearBarsOnly();
    void OtherNumber(int n);
    void ShowError(const QString &text);
    // Shows the box, flushes the log and ends the tool.
    void FatalError(const QString &text);
    void ClearProgressParams();
    // Hands over a whole record: its kind, then 6108 (every kind flagged
    // in its set), then each flagged kind in ascending order.
    void ShowAllProgress(const tProgressParams &record);
    void MainProgress(quint8 kind);
    void SendProgress(quint8 kind);

    const tProgressParams &Params() const { return fparams; }
    // Posts the held reports now.
    void FlushHeld();
    // The clock the post intervals are measured with, in ms (by default the
    // time since this object was made); tests set one they move by hand.
    void SetClock(std::function<qint64()> msNow) { clockNow = std::move(msNow); }

private:
    // Posts kind now, or holds it when it went out less than
    // PostIntervalMs ago.
    void Report(quint8 kind);
    void ScheduleHeld();
    // Posts the held kinds whose interval has ended.
    void PostDueHeld();

    tProgressParams fparams{};
    qint64 Now() const { return clockNow ? clockNow() : clock.elapsed(); }

    QElapsedTimer clock;
    std::function<qint64()> clockNow;
    // When each kind was last posted (ms of clock; -1: never).
    std::array<qint64, ProgressKindCount> postedAt{};
    quint16 held = 0;
    QPointer<QTimer> heldTimer;
};

// The tool's one instance.
TProgressClass &Progress();

}  // namespace qvane_minimal_progress
