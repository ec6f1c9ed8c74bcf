#pragma once
// The window host: the program in a real window with sound, on the real clock. The rules of a
// live host are the host kit's (host_kit/live_host.h); this is the platform under them: SDL's
// events turned into keys and mouse states, the window and its size, sleeping until the next
// event, the host's own keys, the speaker, captures.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host_kit/capture.h"
#include "host_kit/clock.h"
#include "host_kit/live_host.h"
#include "host_kit/recorder.h"
#include "host_kit/speaker_log.h"

// SDL's own types stay in the window host's .cpp files: this header is the runtime's way in.
union SDL_Event;
struct SDL_KeyboardEvent;

namespace window {

class SdlScreen;
class SdlSpeaker;
struct SdlRemap;
using SdlRemaps = std::vector<SdlRemap>;

class WindowHost final : public host_kit::LivePlatform {
public:
    WindowHost(std::string program, SdlScreen& screen, SdlSpeaker& speaker, const host_kit::RealClock& clock,
               SdlRemaps remaps);
    ~WindowHost() override;

    // What the machine is built on.
    pc::Host& host() { return live_; }

    // PIXANE_RECORD: the input the program takes is written here (kept by the caller).
    void record_to(host_kit::Recorder* recorder) {
        recorder_ = recorder;
        live_.record_to(recorder);
    }
    // Why PIXANE_RETRACE_LOG or PIXANE_SPEAKERLOG cannot be written, in a line; empty when both
    // can (or are not asked for). The program is not to start then.
    const std::string& start_error() const { return start_error_; }
    // The program has ended with `status`: a capture still running ends, the recording is
    // closed. The status to end with: 2 when a capture could not be written.
    int finish(int status);

private:
    // host_kit::LivePlatform
    std::uint64_t real_ns() override { return clock_.now_ns(); }
    void pump() override;
    void sleep(std::uint64_t deadline_ns, bool input_ends_it) override;
    void show(pixels::Image& picture) override;
    bool needs_redraw() const override;
    void redraw() override;
    void reveal() override;
    void host_key(host_kit::HostKey key) override;
    void presented(std::uint64_t frame_index, const pc::Frame& frame) override;
    void speaker(std::uint32_t hz) override;

    // Takes every event that is waiting.
    void take_events(std::uint64_t t_ns);
    void handle(const SDL_Event& e, std::uint64_t t_ns);
    void handle_key(const SDL_KeyboardEvent& e);
    // Shift+F12: a capture starts, or the one running ends.
    void toggle_capture();
    // A capture that cannot be written ends with its message.
    void capture_failed(const std::string& error);
    // The window's size has changed or been asked to: draw it all again, and keep asking its
    // real size for a while.
    void watch_size(std::uint64_t t_ns);

    const std::string program_;
    SdlScreen& screen_;
    SdlSpeaker& speaker_;
    const host_kit::RealClock& clock_;
    const SdlRemaps remaps_;  // PIXANE_KEYS
    host_kit::LiveHost live_;

    int host_buttons_ = 0;
    std::uint64_t next_pump_ns_ = 0;
    std::uint64_t size_watch_until_ns_ = 0;
    std::uint64_t next_size_check_ns_ = 0;

    host_kit::Recorder* recorder_ = nullptr;
    std::unique_ptr<host_kit::Capture> capture_;
    bool capture_failed_ = false;  // a capture of this run could not be written
    host_kit::SpeakerLog speaker_log_;

    std::FILE* retrace_log_ = nullptr;
    std::string start_error_;
};

// Runs the program (named for the title and screenshots) in a window; the exit status.
int run_window(const char* program_name);

}  // namespace window
