#pragma once
// SIGTERM (a kill, the end of a session), SIGHUP (the terminal or the login went away) and
// SIGINT (Ctrl+C in the terminal) ask the program in the window to stop. The handler only notes
// the signal: the window's loop sees it at its next turn and stops the program from there, where
// the program may still keep what it holds.

namespace window {

// Installs the handler for the three signals.
void catch_stop_signals();

// The signal that asked the program to stop, or 0.
int stop_signal();

}  // namespace window
