#pragma once
// The Progress tab of the main window: the bars, message, speed and time
// that tools drive through the shared progress record, and the stop choice
// that the user sends back to the active tool.
//
// Tools may report thousands of times a second. Each report only marks the
// kinds it changed; the display is refreshed from the latest record at most
// every 50 ms (one single-shot timer catches the last report), so the newest
// value is always shown and the controller keeps answering.

#include "Mykpsmall.h"
#include "Wdef_mini.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QGroupBox;
class QStatusBar;

namespace progress_display {

// The display is refreshed at most this often.
constexpr int RefreshIntervalMs = 50;

// Words per minute shown for words done in whole seconds, to the nearest
// 10,000; -1 when nothing is to be shown (under a second or no words).
qint64 WordsPerMinute(qint64 words, qint64 seconds);
// Seconds still to go when the bar stands at position of maximum after
// seconds; -1 when no estimate can be made.
qint64 SecondsToGo(qint64 seconds, int position, int maximum);
// Seconds as h:mm:ss.
QString TimeToStr(qint64 seconds);

class TProgressDisplay : public QWidget {
    Q_OBJECT
public:
    TProgressDisplay(QStatusBar *statusBar, QWidget *parent = nullptr);

    // A progress command (6100, 6104, 6105, 6106, 6108, 6110) arrived: the
    // kind it announces (6108: every kind flagged in the record; another
    // code: the record's kind) is shown from the shared record, now or at
    // the next refresh.
    void ShowProgress(quint16 code);
    // Shows one kind of record now.
    void ShowProgressKind(quint8 kind, const Wdef_mini::tProgressParams &record);
    // Shows every pending kind from the latest shared record.
    void Refresh();
    void ProgressInit();
    void ProgressClearBars();
    void ButtonSuspendClick();

    QProgressBar *PCProgressBarThis = nullptr, *PCProgressBarOverall = nullptr;
    QLabel *LabelMensagem = nullptr, *LabelTime = nullptr, *LabelSpeed = nullptr;
    QGroupBox *RadioGroupSuspend = nullptr;
    QButtonGroup *SuspendChoice = nullptr;
    QPushButton *ButtonSuspend = nullptr, *ButtonProgressHelp = nullptr;

    QDateTime start_time;
    int last_overall_progress_pos = -1;
    // Set while a refresh is being shown.
    bool BusyWithProgress() const;

    // Memory figures to be read again (kind 4); the tab to be shown
    // (clearing); the controller to end after a fatal box (kind 9).
    std::function<void()> OnShowRam, OnShowTab, OnHalt;

private:
    quint16 pendingKinds = 0;
    QElapsedTimer sinceRefresh;
    QTimer refreshTimer;
    QStatusBar *StatusBar1;
    Mykpsmall::TReentryFlag busy;
};

}  // namespace progress_display
