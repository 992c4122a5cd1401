#pragma once
// Closing the controller while tool windows are open: the user is asked,
// the tools are told to close (command 1350) and given up to 3 seconds.

#include <QString>

#include <functional>

class QWidget;

namespace controller_close {

// Seconds the controller waits for the tools to close.
constexpr int CloseWaitSeconds = 3;

// The question shown when count tool windows are open (one: names the tool).
QString ToolsOpenText(int count, int firstOpenTool);

// The lowest counted tool index with an open window; 3 when none is open.
int FirstOpenToolIndex();

// True when the controller may close. With tool windows open the user is
// asked; on Yes the tools are told to close and the event loop runs until
// they have, or for at most 3 seconds; showWait gets the whole seconds spent.
// False at once when called again while that question or wait runs. The
// question is centred over window, the window being closed.
bool CloseToolsBeforeExit(const std::function<void(int seconds)> &showWait = {}, QWidget *window = nullptr);

// Ends the controller's event loop (every loop running, as
// QCoreApplication::exit does) with code. Asked for before the event loop
// runs (while the start opens the file it was given and waits for the
// tool's window, say), the end is kept: RunEventLoop then ends at once.
void EndEventLoop(int code);
// Runs the controller's event loop unless its end was asked for before;
// the code it ended with.
int RunEventLoop();

// From now on the end of the session (or SIGTERM, SIGHUP) ends the
// controller as Exit does, without a question: running work is asked to stop
// and the event loop ends, so that the program's end saves the history and
// the downloads list.
void EndWithTheSession();

}  // namespace controller_close
