#include "host_window/window_host.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "file_commit/output_file.h"
#include "host_window/sdl_keys.h"
#include "host_window/sdl_screen.h"
#include "host_window/sdl_speaker.h"
#include "host_window/stop_signals.h"
#include "host_kit/screenshot.h"
#include "host_kit/viewport.h"
#include "pc/timing.h"

namespace window {

namespace {

// Events are taken at least this often while the program runs without waiting.
constexpr std::uint64_t pump_interval_ns = 1'000'000;
// SDL waits for events in whole milliseconds; the rest of a wait is slept on the clock.
constexpr std::uint64_t ms_ns = 1'000'000;
// After a change of size (or a request for one) the window's real size is asked again this
// often for this long: a window manager carries out a request when it likes, and SDL does not
// always say so.
constexpr std::uint64_t size_check_interval_ns = 25'000'000;
constexpr std::uint64_t size_watch_ns = 1'000'000'000;

}  // namespace

WindowHost::WindowHost(std::string program, SdlScreen& screen, SdlSpeaker& speaker, const host_kit::RealClock& clock,
                       SdlRemaps remaps)
    : program_(std::move(program)), screen_(screen), speaker_(speaker), clock_(clock), remaps_(std::move(remaps)),
      live_(*this, {.draw_period_ns = 1'000'000'000ull / static_cast<std::uint64_t>(screen.refresh_hz())}) {
    std::string why;
    // For measurements: the real time of every frame boundary handed over, one line each.
    if (const char* path = std::getenv("PIXANE_RETRACE_LOG"); path && *path) {
        retrace_log_ = file_commit::fopen_output(path, why);
        if (!retrace_log_) start_error_ = std::string(path) + ": cannot write the retrace log (" + why + ")";
    }
    // For comparisons with the headless host: the speaker's changes on the machine's clock.
    if (const char* path = std::getenv("PIXANE_SPEAKERLOG"); path && *path && !speaker_log_.open(path, why))
        start_error_ = std::string(path) + ": cannot write the speaker log (" + why + ")";
}

WindowHost::~WindowHost() {
    if (retrace_log_) std::fclose(retrace_log_);
}

void WindowHost::pump() {
    const std::uint64_t t = clock_.now_ns();
    // Nothing can come before the window is there; the first look at SDL's events (its setting
    // up of the keyboard and the window's first events) waits until the first picture is up.
    if (screen_.shown() && t >= next_pump_ns_) take_events(t);
    if (t < size_watch_until_ns_ && t >= next_size_check_ns_) {
        next_size_check_ns_ = t + size_check_interval_ns;
        screen_.check_size();
    }
}

void WindowHost::take_events(std::uint64_t t_ns) {
    // Told to stop: the program's stop handler runs, then the program ends with 128 + the signal.
    if (const int signal_number = stop_signal()) live_.machine().stop(128 + signal_number);
    next_pump_ns_ = t_ns + pump_interval_ns;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, t_ns);
}

void WindowHost::watch_size(std::uint64_t t_ns) {
    screen_.invalidate();
    size_watch_until_ns_ = t_ns + size_watch_ns;
    next_size_check_ns_ = t_ns + size_check_interval_ns;
}

void WindowHost::handle_key(const SDL_KeyboardEvent& e) {
    if (e.repeat) return;  // the typematic repeats at the PC's own rate
    const host_kit::KeyEvent key = key_event(e.keysym, remaps_);
    if (e.type == SDL_KEYUP)
        live_.key_up(key);
    else
        live_.key_down(key);
}

void WindowHost::host_key(host_kit::HostKey key) {
    switch (key) {
        case host_kit::HostKey::fullscreen:
            screen_.toggle_fullscreen();
            watch_size(clock_.now_ns());
            break;
        case host_kit::HostKey::screenshot: {
            const host_kit::Picture& picture = live_.picture();
            if (!picture.empty() && !host_kit::save_screenshot({}, program_, picture.latest().frame()))
                std::fprintf(stderr, "%s: cannot write a screenshot here\n", program_.c_str());
            break;
        }
        case host_kit::HostKey::capture: toggle_capture(); break;
    }
}

void WindowHost::handle(const SDL_Event& e, std::uint64_t t_ns) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.windowID == screen_.id()) handle_key(e.key);
            break;
        case SDL_MOUSEMOTION: {
            screen_.pointer_at(e.motion.x, e.motion.y);
            const host_kit::DriverPoint p = host_kit::driver_point(screen_.graphics_rect(), e.motion.x, e.motion.y);
            live_.mouse({p.x, p.y, host_buttons_});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int bit = mouse_button_bit(e.button.button);
            if (bit == 0) break;
            host_buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? (host_buttons_ | bit) : (host_buttons_ & ~bit);
            const host_kit::DriverPoint p = host_kit::driver_point(screen_.graphics_rect(), e.button.x, e.button.y);
            live_.mouse({p.x, p.y, host_buttons_});
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED: watch_size(t_ns); break;
                case SDL_WINDOWEVENT_EXPOSED: screen_.invalidate(); break;
                // The close button is the Esc key: the editor asks its question, a player ends.
                case SDL_WINDOWEVENT_CLOSE: live_.press(pc::Key::escape); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: live_.focus_lost(); break;
                case SDL_WINDOWEVENT_LEAVE: screen_.pointer_left(); break;
                default: break;
            }
            break;
        default: break;
    }
}

void WindowHost::show(pixels::Image& picture) { screen_.show(picture); }
bool WindowHost::needs_redraw() const { return screen_.needs_redraw(); }
void WindowHost::redraw() { screen_.redraw(); }
void WindowHost::reveal() { screen_.show_now(); }

void WindowHost::sleep(std::uint64_t deadline_ns, bool) {
    std::uint64_t t = clock_.now_ns();
    if (t >= deadline_ns) return;
    if (!screen_.shown()) {
        clock_.sleep_until(deadline_ns);
        return;
    }
    // On an X server one sleep does it, to the microsecond: at rest the editor waits about a
    // hundred times a second, and each sleep and wake-up costs more than the waiting program.
    if (const auto events = screen_.wait_for_events(deadline_ns - t)) {
        t = clock_.now_ns();
        if (*events)
            take_events(t);
        else
            next_pump_ns_ = t + pump_interval_ns;  // nothing came: the look was just taken
        return;
    }
    if (deadline_ns - t >= 2 * ms_ns) {
        SDL_Event e;
        const int ms = static_cast<int>((deadline_ns - t - ms_ns) / ms_ns);
        if (SDL_WaitEventTimeout(&e, ms)) {
            t = clock_.now_ns();
            handle(e, t);
            take_events(t);
            return;
        }
        t = clock_.now_ns();
        if (t >= deadline_ns) return;
    }
    clock_.sleep_until(deadline_ns);
}

void WindowHost::presented(std::uint64_t frame_index, const pc::Frame& frame) {
    const std::uint64_t t = clock_.now_ns();
    if (retrace_log_) {
        std::fprintf(retrace_log_, "%llu %llu\n", static_cast<unsigned long long>(frame_index),
                     static_cast<unsigned long long>(t));
        // Read while it runs, but written about once a second: a write a frame would cost a good
        // part of what a program at rest costs, and the measurement would measure itself.
        if (frame_index % 64 == 0) std::fflush(retrace_log_);
    }
    std::string error;
    if (capture_ && !capture_->add(pc::frame_start_ns(frame_index), frame, error)) capture_failed(error);
}

void WindowHost::speaker(std::uint32_t hz) {
    // The device is opened at the first tone: looking for one can take a tenth of a second, which
    // a program that never sounds should not wait for.
    if (hz != 0) speaker_.open();
    speaker_.set(clock_.now_ns(), hz);
    speaker_log_.set(live_.machine_ns(), hz);
}

void WindowHost::toggle_capture() {
    std::string error;
    if (capture_) {
        const bool ok = capture_->finish(live_.machine_ns(), error);
        capture_.reset();
        if (!ok) capture_failed(error);
        return;
    }
    // Named relative to the current directory, which may have been removed under the program.
    const auto path = host_kit::first_free_name({}, program_, ".gif");
    if (!path) {
        std::fprintf(stderr, "%s: no free capture name here\n", program_.c_str());
        return;
    }
    const host_kit::Picture& picture = live_.picture();
    const pc::Frame frame = picture.empty() ? live_.machine().video().frame() : picture.latest().frame();
    capture_ = host_kit::Capture::start(*path, live_.machine_ns(), frame, error);
    if (!capture_) capture_failed(error);
}

// The program goes on: what the user has not saved yet must not go with the capture. The run
// still ends with status 2, so that the failure is not taken for a good capture.
void WindowHost::capture_failed(const std::string& error) {
    capture_.reset();
    capture_failed_ = true;
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), error.c_str());
}

int WindowHost::finish(int status) {
    if (capture_) {
        std::string error;
        const bool ok = host_kit::end_of_run(*capture_, live_.machine_ns(), live_.machine().video().frame(), error);
        capture_.reset();
        if (!ok) capture_failed(error);
    }
    // The program's own status, which a replay gives again.
    live_.end_recording(status);
    // Said once, at the end: the session itself went on.
    if (recorder_ && !recorder_->error().empty())
        std::fprintf(stderr, "%s: %s; the recording stops short\n", program_.c_str(), recorder_->error().c_str());
    return capture_failed_ ? 2 : status;
}

}  // namespace window
