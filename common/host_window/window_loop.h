#pragma once
// The window host's side of the contract with the emulated PC: the real clock, SDL's events turned
// into key presses and mouse states, frames shown at the display's pace, the speaker.

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "host.h"
#include "host_kit/capture.h"
#include "host_kit/clock.h"
#include "host_kit/idle_polls.h"
#include "host_kit/mouse_feed.h"
#include "host_kit/picture.h"
#include "host_kit/recorder.h"
#include "host_kit/speaker_log.h"
#include "host_window/sdl_keys.h"
#include "host_window/sdl_screen.h"
#include "host_window/sdl_speaker.h"
#include "host_kit/typematic.h"
#include "pc/machine.h"

namespace window {

class WindowHost final : public pc::Host {
public:
    WindowHost(std::string program, SdlScreen& screen, SdlSpeaker& speaker, const host_kit::RealClock& clock,
               SdlRemaps remaps);
    ~WindowHost() override;

    void attach(pc::Machine& machine) override { machine_ = &machine; }

    std::uint64_t now_ns() override;
    void idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) override;
    void wait_until(std::uint64_t deadline_ns) override;
    void wait_input(std::uint64_t deadline_ns) override;
    void present(std::uint64_t frame_index, const pc::Frame& frame) override;
    void speaker(std::uint32_t hz) override;

    // PIXANE_RECORD: the input the program takes is written here (kept by the caller).
    void record_to(host_kit::Recorder* recorder) { recorder_ = recorder; }
    // Why PIXANE_RETRACE_LOG or PIXANE_SPEAKERLOG cannot be written, in a line; empty when both
    // can (or are not asked for). The program is not to start then.
    const std::string& start_error() const { return start_error_; }
    // The program has ended with `status`: a capture still running ends, the recording is
    // closed. The status to end with: 2 when a capture could not be written.
    int finish(int status);

private:
    // Takes every event that is waiting (at most once a millisecond unless asked).
    void pump(std::uint64_t t_ns);
    void pump_if_due(std::uint64_t t_ns);
    // Sends the key repeats that are due, and draws when a new picture is waiting and the
    // display can take it.
    void service(std::uint64_t t_ns);
    void handle(const SDL_Event& e, std::uint64_t t_ns);
    void handle_key(const SDL_KeyboardEvent& e, std::uint64_t t_ns);
    // A key for the program: it waits until the program's next poll or wait takes it.
    void press(pc::Key key, bool shift, bool caps_lock, bool num_lock);
    // Hands the waiting keys to the machine at the machine's time `t_ns`.
    void hand_over_keys(std::uint64_t t_ns);
    // Holds the machine's clock to the real one: sleeps while it runs ahead, pulls it up when it
    // has fallen far behind.
    void keep_pace();
    // A poll loop waiting for input (host_kit/idle_polls.h): sleeps until input the poll can
    // take or the frame boundary, and moves the machine's clock there.
    void wait_at_poll(pc::PollKind kind, std::uint64_t next_frame_ns);
    // The next mouse state, if any, to the machine (read by a poll at `t_ns`).
    bool hand_over_mouse(std::uint64_t t_ns);
    void pull_up(std::uint64_t real_ns);
    // Shift+F12: a capture starts, or the one running ends.
    void toggle_capture();
    // A capture that cannot be written ends with its message.
    void capture_failed(const std::string& error);
    // Sleeps until `deadline_ns` or the next event, whichever is first; the event is handled.
    void sleep_or_event(std::uint64_t deadline_ns);
    // The deadline brought forward to the next key repeat.
    std::uint64_t next_wake(std::uint64_t deadline_ns) const;
    bool draw_waiting() const;
    void draw_if_due(std::uint64_t t_ns);
    // The window's size has changed or been asked to: draw it all again, and keep asking its
    // real size for a while.
    void watch_size(std::uint64_t t_ns);

    const std::string program_;
    SdlScreen& screen_;
    SdlSpeaker& speaker_;
    const host_kit::RealClock& clock_;
    const SdlRemaps remaps_;  // PIXANE_KEYS
    pc::Machine* machine_ = nullptr;

    host_kit::Picture picture_;
    pc::Image composed_;
    host_kit::Picture::Key shown_{};
    bool shown_any_ = false;
    std::uint64_t next_draw_ns_ = 0;
    std::uint64_t draw_period_ns_;
    std::uint64_t show_by_ns_;  // the window shows by then even if the picture is black
    std::uint64_t size_watch_until_ns_ = 0;
    std::uint64_t next_size_check_ns_ = 0;

    host_kit::MouseFeed feed_;
    int host_buttons_ = 0;
    host_kit::Typematic typematic_;
    bool repeat_shift_forced_ = false;  // the repeating key came from PIXANE_KEYS with Shift

    std::uint64_t next_pump_ns_ = 0;

    // The machine's clock, kept as the headless host keeps its own: a wait ends at its deadline,
    // a poll costs its fixed time, the time the host itself spends counts for nothing. That is
    // what lets a recorded session play again exactly; the real clock only paces it.
    std::uint64_t machine_ns_ = 0;
    struct WaitingKey {
        pc::Key key;
        bool shift, caps_lock, num_lock;
    };
    std::deque<WaitingKey> keys_waiting_;
    host_kit::IdlePolls idle_polls_;

    host_kit::Recorder* recorder_ = nullptr;
    std::unique_ptr<host_kit::Capture> capture_;
    bool capture_failed_ = false;  // a capture of this run could not be written
    host_kit::SpeakerLog speaker_log_;

    std::FILE* retrace_log_ = nullptr;
    std::string start_error_;
};

}  // namespace window
