#pragma once
// What the runtime units lend to the stand-ins below them: the step of a wait
// on the GUI thread, the stop question and the suite's log. The runtime units
// install theirs when they are loaded (MyWaitProcess, panic_mode,
// LogIfKeeping); a program without them gets a plain event-loop pass, never
// a stop and no log.

#include <QString>

#include <functional>

namespace qvhooks {

// One step of a wait: runs the event loop once, sleeping at most a moment
// when nothing happens.
extern std::function<void()> WaitStep;
// True when the user asked the running work to stop as soon as possible.
extern std::function<bool()> StopRequested;
// One line for the suite's log (dropped while no log is kept).
extern std::function<void(const QString &line)> Log;
// The user folder the suite's programs share (empty while there is none):
// every file saved in it, or in a folder in it, is its owner's alone.
extern std::function<QString()> UserFolder;

}  // namespace qvhooks
