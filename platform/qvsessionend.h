#pragma once
// The end of the desktop session, or a request to end the program (SIGTERM,
// SIGHUP: a logout without a session manager, `kill`, a closed terminal),
// told to the program on its event loop as the system's end-of-session
// message would be, so that it can end as its own Exit does.
//
// The signal handler only writes the signal's number into a pipe; a socket
// notifier on the pipe's other end calls the program back on the GUI thread.

#include <functional>

namespace qvplatform {

// From now on SIGTERM and SIGHUP call onEnd(signal) from the event loop
// instead of ending the process at once. Call once, on the GUI thread, after
// the application object was made; false (the signals left as they were)
// when the pipe cannot be made.
bool WatchSessionEnd(std::function<void(int signal)> onEnd);

}  // namespace qvplatform
