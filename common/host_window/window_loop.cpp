#include "host_window/window_loop.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "file_commit/output_file.h"
#include "host_window/sdl_keys.h"
#include "host_window/stop_signals.h"
#include "host_kit/screenshot.h"
#include "host_kit/viewport.h"
#include "pc/timing.h"

namespace window {

namespace {

// Events are taken at least this often while the program runs without waiting.
constexpr std::uint64_t pump_interval_ns = 1'000'000;
// A program that polls runs its clock on by the polls' cost; when that takes it this far ahead
// of the real clock, the host sleeps until the real clock has caught up. Input still reaches it
// at its next poll.
constexpr std::uint64_t ahead_slack_ns = 1'000'000;
// A program whose work takes longer than the machine's clock grants it falls behind the real
// clock; this far behind, its clock is pulled up to the real one (a replay of the recording then
// no longer matches the run from there on: the recording says so).
constexpr std::uint64_t behind_limit_ns = 250'000'000;
// SDL waits for events in whole milliseconds; the rest of a wait is slept on the clock.
constexpr std::uint64_t ms_ns = 1'000'000;
// A program whose pictures stay black gets its window all the same after this long.
constexpr std::uint64_t show_black_after_ns = 250'000'000;
// After a change of size (or a request for one) the window's real size is asked again this
// often for this long: a window manager carries out a request when it likes, and SDL does not
// always say so.
constexpr std::uint64_t size_check_interval_ns = 25'000'000;
constexpr std::uint64_t size_watch_ns = 1'000'000'000;

}  // namespace

WindowHost::WindowHost(std::string program, SdlScreen& screen, SdlSpeaker& speaker, const host_kit::RealClock& clock,
                       SdlRemaps remaps)
    : program_(std::move(program)), screen_(screen), speaker_(speaker), clock_(clock), remaps_(std::move(remaps)),
      draw_period_ns_(1'000'000'000ull / static_cast<std::uint64_t>(screen.refresh_hz())),
      show_by_ns_(clock.now_ns() + show_black_after_ns) {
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

// The machine asks the time right after every wait, before it hands over the frame boundary
// it waited for: only events are taken here, the drawing waits for a poll or a wait.
std::uint64_t WindowHost::now_ns() {
    pump_if_due(clock_.now_ns());
    return machine_ns_;
}

void WindowHost::pump_if_due(std::uint64_t t_ns) {
    // Nothing can come before the window is there; the first look at SDL's events (its setting
    // up of the keyboard and the window's first events) waits until the first picture is up.
    if (screen_.shown() && t_ns >= next_pump_ns_) pump(t_ns);
}

void WindowHost::pump(std::uint64_t t_ns) {
    // Told to stop: the program's stop handler runs, then the program ends with 128 + the signal.
    if (const int signal_number = stop_signal()) machine_->stop(128 + signal_number);
    next_pump_ns_ = t_ns + pump_interval_ns;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, t_ns);
}

void WindowHost::service(std::uint64_t t_ns) {
    if (const auto key = typematic_.held()) {
        const SDL_Keymod mod = SDL_GetModState();
        const bool shift = repeat_shift_forced_ || (mod & KMOD_SHIFT) != 0;
        for (int n = typematic_.take_due(t_ns); n > 0; --n)
            press(*key, shift, (mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0);
    }
    if (t_ns < size_watch_until_ns_ && t_ns >= next_size_check_ns_) {
        next_size_check_ns_ = t_ns + size_check_interval_ns;
        screen_.check_size();
    }
    draw_if_due(t_ns);
}

void WindowHost::watch_size(std::uint64_t t_ns) {
    screen_.invalidate();
    size_watch_until_ns_ = t_ns + size_watch_ns;
    next_size_check_ns_ = t_ns + size_check_interval_ns;
}

void WindowHost::press(pc::Key key, bool shift, bool caps_lock, bool num_lock) {
    keys_waiting_.push_back({key, shift, caps_lock, num_lock});
}

void WindowHost::hand_over_keys(std::uint64_t t_ns) {
    for (const WaitingKey& k : keys_waiting_) {
        pc::KeyState& state = machine_->key_state();
        state.caps_lock = k.caps_lock;
        state.num_lock = k.num_lock;
        machine_->press(k.key, k.shift);
        if (recorder_) recorder_->key(t_ns, k.key, k.shift, k.caps_lock, k.num_lock);
    }
    keys_waiting_.clear();
}

void WindowHost::handle_key(const SDL_KeyboardEvent& e, std::uint64_t t_ns) {
    if (e.type == SDL_KEYUP) {
        if (const auto key = pc_key(e.keysym, remaps_)) typematic_.key_up(*key);
        return;
    }
    if (e.repeat) return;  // the typematic repeats at the PC's own rate
    const KeyAction a = key_action(e, remaps_);
    // The keyboard repeats the key that went down last, whichever it is (Shift too).
    if (a.kind != KeyAction::Kind::program) typematic_.release_all();
    switch (a.kind) {
        case KeyAction::Kind::none: break;
        case KeyAction::Kind::fullscreen:
            screen_.toggle_fullscreen();
            watch_size(t_ns);
            break;
        case KeyAction::Kind::screenshot:
            if (!picture_.empty() && !host_kit::save_screenshot({}, program_, picture_.latest().frame()))
                std::fprintf(stderr, "%s: cannot write a screenshot here\n", program_.c_str());
            break;
        case KeyAction::Kind::capture: toggle_capture(); break;
        case KeyAction::Kind::program:
            press(a.key, a.shift, a.caps_lock, a.num_lock);
            typematic_.key_down(a.key, t_ns);
            repeat_shift_forced_ = a.shift_forced;
            break;
    }
}

void WindowHost::handle(const SDL_Event& e, std::uint64_t t_ns) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.windowID == screen_.id()) handle_key(e.key, t_ns);
            break;
        case SDL_MOUSEMOTION: {
            screen_.pointer_at(e.motion.x, e.motion.y);
            const host_kit::DriverPoint p = host_kit::driver_point(screen_.graphics_rect(), e.motion.x, e.motion.y);
            feed_.report({p.x, p.y, host_buttons_});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int bit = mouse_button_bit(e.button.button);
            if (bit == 0) break;
            host_buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? (host_buttons_ | bit) : (host_buttons_ & ~bit);
            const host_kit::DriverPoint p = host_kit::driver_point(screen_.graphics_rect(), e.button.x, e.button.y);
            feed_.report({p.x, p.y, host_buttons_});
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED: watch_size(t_ns); break;
                case SDL_WINDOWEVENT_EXPOSED: screen_.invalidate(); break;
                // The close button is the Esc key: the editor asks its question, a player ends.
                case SDL_WINDOWEVENT_CLOSE: {
                    const pc::KeyState& state = machine_->key_state();
                    press(pc::Key::escape, false, state.caps_lock, state.num_lock);
                    break;
                }
                case SDL_WINDOWEVENT_FOCUS_LOST: typematic_.release_all(); break;
                case SDL_WINDOWEVENT_LEAVE: screen_.pointer_left(); break;
                default: break;
            }
            break;
        default: break;
    }
}

bool WindowHost::draw_waiting() const {
    if (picture_.empty()) return false;
    return !shown_any_ || screen_.needs_redraw() || picture_.key() != shown_;
}

void WindowHost::draw_if_due(std::uint64_t t_ns) {
    if (!screen_.shown() && t_ns >= show_by_ns_) screen_.show_now();
    if (!draw_waiting() || t_ns < next_draw_ns_) return;
    const host_kit::Picture::Key key = picture_.key();
    if (shown_any_ && key == shown_) {
        screen_.redraw();  // the same picture, but the window lost it
    } else {
        picture_.compose(composed_);
        // The window shows with the first picture that is not black: the black screen the
        // machine starts with would only hold up the program's first real picture.
        const auto black = [this] {
            return std::all_of(composed_.pixels.begin(), composed_.pixels.end(), [](std::uint32_t p) { return p == 0; });
        };
        if (shown_any_ || !black()) screen_.show(composed_);
    }
    shown_ = key;
    shown_any_ = true;
    // At most one draw per display refresh on average, without bursts to catch up.
    next_draw_ns_ = std::max(next_draw_ns_, t_ns - std::min(t_ns, draw_period_ns_)) + draw_period_ns_;
}

std::uint64_t WindowHost::next_wake(std::uint64_t deadline_ns) const {
    std::uint64_t wake = deadline_ns;
    if (const auto repeat = typematic_.next_ns()) wake = std::min(wake, *repeat);
    return wake;
}

void WindowHost::sleep_or_event(std::uint64_t deadline_ns) {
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
            pump(t);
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
            pump(t);
            return;
        }
        t = clock_.now_ns();
        if (t >= deadline_ns) return;
    }
    clock_.sleep_until(deadline_ns);
}

void WindowHost::idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) {
    machine_ns_ += ns;
    const std::uint64_t t = clock_.now_ns();
    pump_if_due(t);
    service(t);
    bool got = !keys_waiting_.empty();
    hand_over_keys(machine_ns_);
    // Mouse states reach the program only through its polls, one each, and are stamped with the
    // poll that read them.
    if (kind == pc::PollKind::mouse) got = hand_over_mouse(machine_ns_) || got;
    if (got) {
        idle_polls_.reset();
    } else if (idle_polls_.idle(kind, machine_->mouse().buttons != 0)) {
        wait_at_poll(kind, next_frame_ns);
        return;
    }
    keep_pace();
}

bool WindowHost::hand_over_mouse(std::uint64_t t_ns) {
    const auto s = feed_.next();
    if (!s) return false;
    machine_->mouse().move_to(s->x, s->y);
    machine_->mouse().buttons = s->buttons;
    if (recorder_) recorder_->mouse(t_ns, *s);
    return true;
}

void WindowHost::wait_at_poll(pc::PollKind kind, std::uint64_t next_frame_ns) {
    for (;;) {
        const std::uint64_t t = clock_.now_ns();
        pump_if_due(t);
        service(t);
        if (!keys_waiting_.empty() || (kind == pc::PollKind::mouse && feed_.pending())) {
            machine_ns_ = std::max(machine_ns_, std::min(t, next_frame_ns));
            hand_over_keys(machine_ns_);
            if (kind == pc::PollKind::mouse) hand_over_mouse(machine_ns_);
            idle_polls_.reset();
            return;
        }
        if (t >= next_frame_ns) {
            machine_ns_ = std::max(machine_ns_, next_frame_ns);
            return;
        }
        sleep_or_event(next_wake(next_frame_ns));
    }
}

void WindowHost::keep_pace() {
    std::uint64_t t = clock_.now_ns();
    if (machine_ns_ <= t + ahead_slack_ns) {
        pull_up(t);
        return;
    }
    while (t < machine_ns_) {
        pump_if_due(t);
        service(t);
        sleep_or_event(next_wake(machine_ns_));
        t = clock_.now_ns();
    }
}

void WindowHost::pull_up(std::uint64_t real_ns) {
    if (real_ns <= machine_ns_ + behind_limit_ns) return;
    if (recorder_)
        recorder_->note("at " + host_kit::script_time(machine_ns_) +
                        " the program fell behind the real clock and its clock was pulled up: a replay may part from the run here");
    machine_ns_ = real_ns;
}

// The waits return the moment their deadline is reached: the frame boundary behind it is handed
// over at once, and whatever else there is to do waits for the program's next call.
void WindowHost::wait_until(std::uint64_t deadline_ns) {
    idle_polls_.reset();
    std::uint64_t t = clock_.now_ns();
    while (t < deadline_ns) {
        pump_if_due(t);
        service(t);
        sleep_or_event(next_wake(deadline_ns));
        t = clock_.now_ns();
    }
    if (deadline_ns <= machine_ns_) return;  // a wait that took no time hands nothing over
    machine_ns_ = deadline_ns;
    hand_over_keys(machine_ns_);
    pull_up(t);
}

void WindowHost::wait_input(std::uint64_t deadline_ns) {
    idle_polls_.reset();
    for (;;) {
        const std::uint64_t t = clock_.now_ns();
        pump_if_due(t);
        service(t);
        if (!keys_waiting_.empty() && deadline_ns > machine_ns_) {
            machine_ns_ = std::min(deadline_ns, std::max(t, machine_ns_ + 1));
            hand_over_keys(machine_ns_);
            return;
        }
        if (t >= deadline_ns) {
            machine_ns_ = std::max(machine_ns_, deadline_ns);
            pull_up(t);
            return;
        }
        sleep_or_event(next_wake(deadline_ns));
    }
}

void WindowHost::present(std::uint64_t frame_index, const pc::Frame& frame) {
    const std::uint64_t t = clock_.now_ns();
    if (retrace_log_) {
        std::fprintf(retrace_log_, "%llu %llu\n", static_cast<unsigned long long>(frame_index),
                     static_cast<unsigned long long>(t));
        // Read while it runs, but written about once a second: a write a frame would cost a good
        // part of what a program at rest costs, and the measurement would measure itself.
        if (frame_index % 64 == 0) std::fflush(retrace_log_);
    }
    // Only kept here: it is drawn at the program's next call, so that the program's return from
    // the retrace never waits for the drawing.
    picture_.add(frame_index, frame);
    std::string error;
    if (capture_ && !capture_->add(pc::frame_start_ns(frame_index), frame, error)) capture_failed(error);
}

void WindowHost::speaker(std::uint32_t hz) {
    // The device is opened at the first tone: looking for one can take a tenth of a second, which
    // a program that never sounds should not wait for.
    if (hz != 0) speaker_.open();
    speaker_.set(clock_.now_ns(), hz);
    speaker_log_.set(machine_ns_, hz);
}

void WindowHost::toggle_capture() {
    std::string error;
    if (capture_) {
        const bool ok = capture_->finish(machine_ns_, error);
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
    const pc::Frame frame = picture_.empty() ? machine_->video().frame() : picture_.latest().frame();
    capture_ = host_kit::Capture::start(*path, machine_ns_, frame, error);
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
        const bool ok = host_kit::end_of_run(*capture_, machine_ns_, machine_->video().frame(), error);
        capture_.reset();
        if (!ok) capture_failed(error);
    }
    // The program's own status, which a replay gives again.
    if (recorder_) {
        recorder_->end(machine_ns_, status);
        // Said once, at the end: the session itself went on.
        if (!recorder_->error().empty())
            std::fprintf(stderr, "%s: %s; the recording stops short\n", program_.c_str(), recorder_->error().c_str());
    }
    return capture_failed_ ? 2 : status;
}

}  // namespace window
