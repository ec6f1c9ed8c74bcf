#include "host_kit/live_host.h"

#include <algorithm>

namespace host_kit {

void LiveHost::attach(pc::Machine& machine) {
    machine_ = &machine;
    reveal_at_ns_ = platform_.real_ns() + show_black_after_ns;
}

// The machine asks the time right after every wait, before it hands over the frame boundary it
// waited for: only input is taken here, the drawing waits for a poll or a wait.
std::uint64_t LiveHost::now_ns() {
    platform_.pump();
    return machine_ns_;
}

void LiveHost::pump_and_service() {
    const std::uint64_t t = platform_.real_ns();
    platform_.pump();
    service(t);
}

void LiveHost::service(std::uint64_t real_ns) {
    if (const auto key = typematic_.held()) {
        const bool shift = repeat_shift_forced_ || mods_.shift;
        for (int n = typematic_.take_due(real_ns); n > 0; --n) queue_key(*key, shift, mods_.caps_lock, mods_.num_lock);
    }
    draw_if_due(real_ns);
}

void LiveHost::key_down(const KeyEvent& e) {
    mods_ = e.mods;
    const KeyAction a = key_action(e);
    // The keyboard repeats the key that went down last, whichever it is (Shift too).
    if (a.kind != KeyAction::Kind::program) typematic_.release_all();
    switch (a.kind) {
        case KeyAction::Kind::none: break;
        case KeyAction::Kind::host: platform_.host_key(a.host); break;
        case KeyAction::Kind::program:
            queue_key(a.key, a.shift, e.mods.caps_lock, e.mods.num_lock);
            typematic_.key_down(a.key, platform_.real_ns());
            repeat_shift_forced_ = a.shift_forced;
            break;
    }
}

void LiveHost::key_up(const KeyEvent& e) {
    mods_ = e.mods;
    if (const auto key = program_key(e)) typematic_.key_up(*key);
}

void LiveHost::mouse(MouseState state) { feed_.report(state); }

void LiveHost::press(pc::Key key) {
    const pc::KeyState& state = machine_->key_state();
    queue_key(key, false, state.caps_lock, state.num_lock);
}

void LiveHost::queue_key(pc::Key key, bool shift, bool caps_lock, bool num_lock) {
    keys_waiting_.push_back({key, shift, caps_lock, num_lock});
}

bool LiveHost::hand_over_keys(std::uint64_t t_ns) {
    const bool any = !keys_waiting_.empty();
    for (const WaitingKey& k : keys_waiting_) {
        pc::KeyState& state = machine_->key_state();
        state.caps_lock = k.caps_lock;
        state.num_lock = k.num_lock;
        machine_->press(k.key, k.shift);
        if (log_) log_->key(t_ns, k.key, k.shift, k.caps_lock, k.num_lock);
    }
    keys_waiting_.clear();
    return any;
}

bool LiveHost::hand_over_mouse(std::uint64_t t_ns) {
    const auto s = feed_.next();
    if (!s) return false;
    machine_->mouse().move_to(s->x, s->y);
    machine_->mouse().buttons = s->buttons;
    if (log_) log_->mouse(t_ns, *s);
    return true;
}

void LiveHost::idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) {
    machine_ns_ += ns;
    pump_and_service();
    bool got = hand_over_keys(machine_ns_);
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

void LiveHost::wait_at_poll(pc::PollKind kind, std::uint64_t next_frame_ns) {
    for (;;) {
        const std::uint64_t t = platform_.real_ns();
        platform_.pump();
        service(t);
        if (!keys_waiting_.empty() || (kind == pc::PollKind::mouse && feed_.pending())) {
            machine_ns_ = std::max(machine_ns_, std::min(t, next_frame_ns));
            hand_over_keys(machine_ns_);
            if (kind == pc::PollKind::mouse) hand_over_mouse(machine_ns_);
            idle_polls_.reset();
            return;
        }
        if (reached(t, next_frame_ns)) {
            machine_ns_ = std::max(machine_ns_, next_frame_ns);
            return;
        }
        platform_.sleep(next_wake(next_frame_ns), true);
    }
}

void LiveHost::keep_pace() {
    std::uint64_t t = platform_.real_ns();
    if (machine_ns_ <= t + ahead_slack_ns) {
        pull_up(t);
        return;
    }
    while (!reached(t, machine_ns_)) {
        platform_.pump();
        service(t);
        platform_.sleep(next_wake(machine_ns_), false);
        t = platform_.real_ns();
    }
}

void LiveHost::pull_up(std::uint64_t real_ns) {
    if (real_ns <= machine_ns_ + behind_limit_ns) return;
    if (log_) log_->pulled_up(machine_ns_);
    machine_ns_ = real_ns;
}

// The waits return the moment their deadline is reached: the frame boundary behind it is handed
// over at once, and whatever else there is to do waits for the program's next call.
void LiveHost::wait_until(std::uint64_t deadline_ns) {
    idle_polls_.reset();
    std::uint64_t t = platform_.real_ns();
    while (!reached(t, deadline_ns)) {
        platform_.pump();
        service(t);
        platform_.sleep(next_wake(deadline_ns), false);
        t = platform_.real_ns();
    }
    if (deadline_ns <= machine_ns_) return;  // a wait that took no time hands nothing over
    machine_ns_ = deadline_ns;
    hand_over_keys(machine_ns_);
    pull_up(t);
}

void LiveHost::wait_input(std::uint64_t deadline_ns) {
    idle_polls_.reset();
    for (;;) {
        const std::uint64_t t = platform_.real_ns();
        platform_.pump();
        service(t);
        if (!keys_waiting_.empty() && deadline_ns > machine_ns_) {
            machine_ns_ = std::min(deadline_ns, std::max(t, machine_ns_ + 1));
            hand_over_keys(machine_ns_);
            return;
        }
        if (reached(t, deadline_ns)) {
            machine_ns_ = std::max(machine_ns_, deadline_ns);
            pull_up(t);
            return;
        }
        platform_.sleep(next_wake(deadline_ns), true);
    }
}

void LiveHost::present(std::uint64_t frame_index, const pc::Frame& frame) {
    platform_.presented(frame_index, frame);
    // Only kept here: it is shown at the program's next call, so that the program's return from
    // the retrace never waits for the drawing.
    picture_.add(frame_index, frame);
}

// A picture held back by the drawing's pace waits for the program's next call (at the latest the
// next frame boundary): waking for it as well would double the wakes of a program that changes
// its picture at every frame.
std::uint64_t LiveHost::next_wake(std::uint64_t deadline_ns) const {
    std::uint64_t wake = deadline_ns;
    if (const auto repeat = typematic_.next_ns()) wake = std::min(wake, *repeat);
    return wake;
}

bool LiveHost::picture_held_back() const {
    return !picture_.empty() && (!shown_any_ || picture_.identity() != shown_);
}

void LiveHost::draw_if_due(std::uint64_t real_ns) {
    if (!revealed_ && real_ns >= reveal_at_ns_) {
        revealed_ = true;
        platform_.reveal();
    }
    if (!(picture_held_back() || (shown_any_ && platform_.needs_redraw())) || real_ns < next_draw_ns_) return;
    const Picture::Identity now = picture_.identity();
    if (shown_any_ && now == shown_) {
        platform_.redraw();  // the same picture, but the platform lost it
    } else {
        picture_.compose(composed_);
        // Shown from the first picture that is not black: the black screen the machine starts
        // with would only hold up the program's first real picture.
        const auto black = [this] {
            return std::all_of(composed_.pixels.begin(), composed_.pixels.end(), [](std::uint32_t p) { return p == 0; });
        };
        if (shown_any_ || !black()) platform_.show(composed_);
    }
    shown_ = now;
    shown_any_ = true;
    // At most one picture per display refresh on average, without bursts to catch up.
    const std::uint64_t period = settings_.draw_period_ns;
    next_draw_ns_ = std::max(next_draw_ns_, real_ns - std::min(real_ns, period)) + period;
}

void LiveHost::flush() {
    next_draw_ns_ = 0;
    draw_if_due(platform_.real_ns());
}

void LiveHost::end_recording(int status) {
    if (log_) log_->end(machine_ns_, status);
}

}  // namespace host_kit
