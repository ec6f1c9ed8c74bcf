#pragma once
// ?record=1: the session written down as the window's PIXANE_RECORD writes it (host_kit::Recorder
// through LiveHost::record_to), and handed to the page as the script it offers as a download.
// Only the programs built for it record (PROGRAM-rec.js and .wasm, which the page loads for
// ?record=1: page_recording.cpp); the others are built with no_recording.cpp, so that the
// recorder's code costs no other visit anything.

#include <string>

#include "host_kit/live_host.h"

namespace web {

// Starts writing down what `live` hands the program: the first line names `program`, the date and
// the page's key list `keys` (nullptr: none). False, with a line for the user in `error`, when it
// cannot.
bool start_recording(host_kit::LiveHost& live, const std::string& program, const char* keys, std::string& error);

// Ends the recording that runs, if one does, and hands the page its script: stopped now while
// the program goes on, or (`program_ended`) after LiveHost::end_recording. `error` is set to why
// it stopped short, if it did.
void end_recording(host_kit::LiveHost& live, bool program_ended, std::string& error);

}  // namespace web
