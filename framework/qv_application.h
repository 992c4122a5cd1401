#pragma once
// The application object of every program: the event-loop boundary where an
// error no handler caught is reported to the user instead of ending the
// program. Libraries throw their own errors (all std::exception) and show
// no dialogs; an error that leaves an event handler lands here.

#include <QApplication>

#include <functional>

namespace qv_application {

// Runs deliver; an error it raises is reported in a message box (caption:
// the program's display name) naming the error and in the log when logging
// is on, and false is returned.
bool DeliverReportingErrors(const std::function<bool()> &deliver);

// Gives every window of the program the suite's icon and ties them to its
// launcher entry (quorvane.desktop), so that the desktop shows them as the
// suite's.
void TieToLauncherEntry();

class TQvApplication : public QApplication
{
public:
    // Also installs the hint splitter (hint_text): tool tips show the short
    // part of a "short|long" hint, status bars the long part; and ties the
    // program to the launcher entry (TieToLauncherEntry).
    TQvApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

}  // namespace qv_application
