#pragma once
// The window host: the program in a real window with sound, on the real clock.

namespace window {

// Runs the program (named for the title and screenshots) in a window; the exit status.
int run_window(const char* program_name);

}  // namespace window
