#pragma once
// Termination signals (SIGTERM, SIGINT, SIGHUP: a kill, Ctrl+C, the end of a desktop session)
// delivered as calls on the user-interface thread instead of ending the program at once, so that
// a recording can be finished first.
#include <functional>

// From now on each of the three signals calls `handler` with the signal's number from the event
// loop of the calling (user-interface) thread. Needs a QCoreApplication. Calling it again
// replaces the handler.
void OnTerminationSignal(std::function<void(int signal)> handler);
