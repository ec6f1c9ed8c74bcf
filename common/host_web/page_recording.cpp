#include "host_web/page_recording.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>

#include "host_kit/recorder.h"

// Now, in UTC, as the first line of a recording tells it (the page's clock knows the rest).
EM_JS(void, web_date, (char* out, int size), {
    stringToUTF8(new Date().toISOString().slice(0, 19).replace('T', ' ') + ' UTC', out, size);
});
EM_JS(void, web_recorded, (const char* path), { Module.host.recorded(FS.readFile(UTF8ToString(path))); });

namespace web {

namespace {

// Where the recording is written down before the page offers it (the page's own memory, not its
// kept files).
constexpr char recording_path[] = "/tmp/session.script";

std::unique_ptr<host_kit::Recorder> recorder;  // the page's one program's recording

}  // namespace

bool start_recording(host_kit::LiveHost& live, const std::string& program, const char* keys, std::string& error) {
    error = std::string(recording_path) + ": cannot record here";
    char date[32] = "";
    web_date(date, sizeof date);
    if (std::FILE* file = std::fopen(recording_path, "w"))
        recorder = host_kit::Recorder::on(file, recording_path,
                                          host_kit::recording_comment(program, "the browser page", date, keys), error);
    if (!recorder) return false;
    live.record_to(recorder.get());
    return true;
}

void end_recording(host_kit::LiveHost& live, bool program_ended, std::string& error) {
    if (!recorder) return;
    if (!program_ended) {
        live.record_to(nullptr);
        recorder->stop(live.machine_ns());
    }
    web_recorded(recording_path);
    if (!recorder->error().empty()) error = recorder->error();
    recorder.reset();
}

}  // namespace web
