// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace framework {

// The end of a desktop session, kill and Ctrl+C (SIGTERM, SIGHUP, SIGINT) end the program as
// "Quitter" does, through its own shutdown, instead of killing it on the spot. From this call
// on, such a signal is noted at once and handled by the event loop, nested loops included: it
// ends every event loop, a dialog's too, also before the program's own loop has started. Call
// it after the application object exists.
void QuitOnTerminationSignals();

// True once one of those signals has arrived. The start-up asks this before it enters the
// program's loop: a signal during start-up ends its dialogs, not the start-up itself.
bool TerminationRequested();

// Under the address sanitizer, the leak check at exit waits (up to two seconds) for the
// program's other threads to end. Qt's D-Bus thread is told to end only as the process exits;
// a check that ran while it was still ending found its thread data unreachable and reported
// it. Call it first thing in main, so that it runs after every exit handler Qt registers. In
// other builds it does nothing.
void LetThreadsEndBeforeTheLeakCheck();

} // namespace framework
