#include "host_window/window_loop.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host_window/sdl_keys.h"
#include "host_window/stop_signals.h"
#include "host_kit/screenshot.h"
#include "host_kit/viewport.h"

namespace window {

namespace {

// Events are taken at least this often while the program runs without waiting.
constexpr std::uint64_t pump_interval_ns = 1'000'000;
// A keyboard or mouse poll loop that has found nothing this many times in a row is waiting for
// input: from then on each poll sleeps until the next event or the next frame. What the program
// sees does not change (a key or a move still arrives at the next poll, and nothing else it
// polls changes without input); only the emptiness costs less.
constexpr int polls_before_sleeping = 64;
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
    // For measurements: the real time of every frame boundary handed over, one line each.
    if (const char* path = std::getenv("PIXANE_RETRACE_LOG"); path && *path) retrace_log_ = std::fopen(path, "w");
}

WindowHost::~WindowHost() {
    if (retrace_log_) std::fclose(retrace_log_);
}

// The machine asks the time right after every wait, before it hands over the frame boundary
// it waited for: only events are taken here, the drawing waits for a poll or a wait.
std::uint64_t WindowHost::now_ns() {
    const std::uint64_t t = clock_.now_ns();
    pump_if_due(t);
    return t;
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
        const bool shift = repeat_shift_forced_ || (SDL_GetModState() & KMOD_SHIFT) != 0;
        for (int n = typematic_.take_due(t_ns); n > 0; --n) press(*key, shift);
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

void WindowHost::press(pc::Key key, bool shift) {
    machine_->press(key, shift);
    ++keys_pressed_;
    idle_polls_ = 0;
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
            if (!picture_.empty() && !host_kit::save_screenshot(std::filesystem::current_path(), program_, picture_.latest().frame()))
                std::fprintf(stderr, "%s: cannot write a screenshot here\n", program_.c_str());
            break;
        case KeyAction::Kind::program: {
            pc::KeyState& state = machine_->key_state();
            state.caps_lock = a.caps_lock;
            state.num_lock = a.num_lock;
            press(a.key, a.shift);
            typematic_.key_down(a.key, t_ns);
            repeat_shift_forced_ = a.shift_forced;
            break;
        }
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
                case SDL_WINDOWEVENT_CLOSE: press(pc::Key::escape, false); break;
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

void WindowHost::idle_poll(pc::PollKind kind, std::uint64_t, std::uint64_t next_frame_ns) {
    std::uint64_t t = clock_.now_ns();
    pump_if_due(t);
    service(t);
    // The retrace bit changes with the time inside a frame (its pulse lasts 64 us): a program
    // that watches it must never be put to sleep until the next frame, or it misses a retrace.
    if (kind == pc::PollKind::port) return;
    if (kind == pc::PollKind::mouse) {
        if (const auto s = feed_.next()) {
            machine_->mouse().move_to(s->x, s->y);
            machine_->mouse().buttons = s->buttons;
            idle_polls_ = 0;
            return;
        }
        // A stroke is being painted: its polls must see every move as it comes.
        if (machine_->mouse().buttons != 0) return;
    }
    if (++idle_polls_ < polls_before_sleeping) return;
    idle_polls_ = polls_before_sleeping;
    sleep_or_event(next_wake(next_frame_ns));
    t = clock_.now_ns();
    pump_if_due(t);
    service(t);
}

// The waits return the moment their deadline is reached: the frame boundary behind it is handed
// over at once, and whatever else there is to do waits for the program's next call.
void WindowHost::wait_until(std::uint64_t deadline_ns) {
    idle_polls_ = 0;
    for (;;) {
        const std::uint64_t t = clock_.now_ns();
        if (t >= deadline_ns) return;
        pump_if_due(t);
        service(t);
        sleep_or_event(next_wake(deadline_ns));
    }
}

void WindowHost::wait_input(std::uint64_t deadline_ns) {
    idle_polls_ = 0;
    const std::uint64_t before = keys_pressed_;
    for (;;) {
        const std::uint64_t t = clock_.now_ns();
        if (keys_pressed_ != before || t >= deadline_ns) return;
        pump_if_due(t);
        service(t);
        if (keys_pressed_ != before) return;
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
}

void WindowHost::speaker(std::uint32_t hz) {
    // The device is opened at the first tone: looking for one can take a tenth of a second, which
    // a program that never sounds should not wait for.
    if (hz != 0) speaker_.open();
    speaker_.set(clock_.now_ns(), hz);
}

}  // namespace window
