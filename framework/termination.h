#pragma once

namespace framework {

// The end of a desktop session, kill and Ctrl+C (SIGTERM, SIGHUP, SIGINT) end the program as
// "Quitter" does, through its own shutdown, instead of killing it on the spot. From this call
// on, such a signal is noted at once and handled by the event loop, nested loops included: it
// asks the application to quit. Call it once, after the application object exists.
void QuitOnTerminationSignals();

// True once one of those signals has arrived. A signal during start-up, before the event loop
// runs, cannot quit a loop yet: the start-up asks this before it enters the loop.
bool TerminationRequested();

} // namespace framework
