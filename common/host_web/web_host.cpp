#include "host_web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "host_kit/keymap.h"
#include "host_kit/speaker_wave.h"
#include "host_kit/viewport.h"
#include "pc/render.h"
#include "pc/timing.h"

// The page's side (site/page.js keeps its object in Module.host). Times are the page's clock,
// performance.now(), in milliseconds.
EM_JS(double, web_clock_ms, (), { return performance.now(); });
EM_JS(int, web_take_events, (std::int32_t* out, int max), { return Module.host.takeEvents(HEAP32, out >> 2, max); });
EM_JS(void, web_draw, (const std::uint8_t* rgba, int w, int h), { Module.host.draw(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h); });
EM_JS(void, web_speaker, (double hz, double at_ms), { Module.host.speaker(hz, at_ms); });
EM_JS(void, web_screenshot, (const char* program, const std::uint8_t* rgba, int w, int h), {
    Module.host.screenshot(UTF8ToString(program), HEAPU8.slice(rgba, rgba + w * h * 4), w, h);
});
EM_JS(void, web_retrace, (double frame, double at_ms), { Module.host.retrace(frame, at_ms); });
EM_JS(int, web_wants_retraces, (), { return Module.host.wantsRetraces ? 1 : 0; });
EM_JS(void, web_ended, (int status), { Module.host.ended(status); });
EM_ASYNC_JS(void, web_sleep, (double deadline_ms, int wake_on_input, double early_ms), {
    await Module.host.sleep(deadline_ms, wake_on_input, early_ms);
});

namespace web {

namespace {

// The page's event records: a kind and five numbers. A mouse record is the position over the
// canvas and the canvas's size, in sixteenths of a CSS pixel, and the buttons.
enum Event : std::int32_t { key_down = 1, key_up = 2, mouse = 3, focus_lost = 4, screenshot = 5 };
constexpr int event_ints = 6;
constexpr int events_per_take = 64;
// Modifier bits of a key record.
constexpr std::int32_t mod_shift = 1, mod_caps = 2, mod_num = 4, mod_other = 8;

// As the window host: polls that found nothing this many times in a row are a program waiting
// for input, and sleep to the next frame or event.
constexpr int polls_before_sleeping = 64;
// The longest the program keeps the thread without giving it to the browser.
constexpr std::uint64_t max_run_ns = 8'000'000;
// The canvas is drawn at most this often: a display refreshes about 60 times a second.
constexpr std::uint64_t draw_period_ns = 16'666'667;
// The machine comes on most of a frame before the page starts it, so that its first frame ends
// just after the program has drawn its first screen.
constexpr std::uint64_t first_frame_lead_ns = 2'000'000;
// A wait that the program's clock resumes from its deadline may end this much early: the
// page's timers then err as much either way, and the errors cancel out instead of adding up.
constexpr double early_wake_ms = 1.0;
// The program's clock stands at a wait's deadline this long after the wake, while the page gets
// the program going again: num's 560 waits would otherwise add that up.
constexpr std::uint64_t resume_hold_ns = 300'000;

std::uint64_t clock_origin_ns = 0;  // the page's clock when the machine came on, less the lead
double clock_origin_ms = 0;

// The page's clock, on the machine's scale.
std::uint64_t page_ns() {
    const double ms = web_clock_ms() - clock_origin_ms;
    return clock_origin_ns + static_cast<std::uint64_t>(std::max(0.0, ms) * 1e6);
}

double to_page_ms(std::uint64_t t_ns) {
    return clock_origin_ms + static_cast<double>(static_cast<std::int64_t>(t_ns - clock_origin_ns)) / 1e6;
}

void to_rgba(const pc::Image& image, std::vector<std::uint8_t>& out) {
    out.resize(image.pixels.size() * 4);
    std::uint8_t* p = out.data();
    for (const std::uint32_t px : image.pixels) {
        *p++ = static_cast<std::uint8_t>(px >> 16);
        *p++ = static_cast<std::uint8_t>(px >> 8);
        *p++ = static_cast<std::uint8_t>(px);
        *p++ = 255;
    }
}

}  // namespace

WebHost::WebHost(std::string program) : program_(std::move(program)), wants_retraces_(web_wants_retraces() != 0) {}

void WebHost::flush() {
    next_draw_ns_ = 0;
    draw_if_due(clock_ns());
}

std::uint64_t WebHost::clock_ns() {
    last_ns_ = std::max(last_ns_, clock_.program_at(page_ns()));
    return last_ns_;
}

std::uint64_t WebHost::now_ns() {
    const std::uint64_t t = clock_ns();
    yield_if_long(t);
    return clock_ns();
}

void WebHost::yield_if_long(std::uint64_t t_ns) {
    if (t_ns - std::min(t_ns, last_yield_ns_) < max_run_ns) return;
    sleep(t_ns, false, 0);
}

void WebHost::sleep(std::uint64_t wake_ns, bool wake_on_input, std::uint64_t resume_ns) {
    const bool for_resume = resume_ns != 0 && wake_ns == resume_ns;
    web_sleep(to_page_ms(clock_.page_at(wake_ns)), wake_on_input ? 1 : 0, for_resume ? early_wake_ms : 0.0);
    if (resume_ns != 0) {
        const std::uint64_t page = page_ns();
        const std::uint64_t early = for_resume ? static_cast<std::uint64_t>(early_wake_ms * 1e6) : 0;
        if (clock_.program_at(page) + early >= resume_ns) {
            clock_.resume_at(resume_ns, page + resume_hold_ns);
            last_ns_ = std::max(last_ns_, resume_ns);
        }
    }
    last_yield_ns_ = clock_ns();
    pump(last_yield_ns_);
}

void WebHost::pump(std::uint64_t t_ns) {
    std::int32_t events[events_per_take * event_ints];
    for (;;) {
        const int n = web_take_events(events, events_per_take);
        for (int i = 0; i < n; ++i) handle(events + i * event_ints, t_ns);
        if (n < events_per_take) break;
    }
}

void WebHost::press(pc::Key key, bool shift) {
    machine_->press(key, shift);
    ++keys_pressed_;
    idle_polls_ = 0;
}

void WebHost::handle(const std::int32_t* e, std::uint64_t t_ns) {
    switch (e[0]) {
        case key_down:
        case key_up: {
            const auto usage = static_cast<std::uint16_t>(e[1]);
            const auto printed = static_cast<char32_t>(e[2]);
            const std::int32_t mods = e[3];
            shift_held_ = (mods & mod_shift) != 0;
            const auto key = host_kit::translate_key(usage, printed);
            if (e[0] == key_up) {
                if (key) typematic_.key_up(*key);
                return;
            }
            // The keyboard repeats the key that went down last, whichever it is (Shift too).
            if (!key || (mods & mod_other) != 0) {
                typematic_.release_all();
                return;
            }
            pc::KeyState& state = machine_->key_state();
            state.caps_lock = (mods & mod_caps) != 0;
            state.num_lock = (mods & mod_num) != 0;
            press(*key, shift_held_);
            typematic_.key_down(*key, t_ns);
            break;
        }
        case mouse: {
            const host_kit::Rect canvas{0, 0, e[4], e[5]};
            const host_kit::DriverPoint p = host_kit::driver_point(canvas, e[1], e[2]);
            feed_.report({p.x, p.y, e[3]});
            break;
        }
        case focus_lost: typematic_.release_all(); break;
        case screenshot:
            if (!picture_.empty()) {
                pc::Image image;
                pc::render(picture_.latest().frame(), image);
                std::vector<std::uint8_t> rgba;
                to_rgba(image, rgba);
                web_screenshot(program_.c_str(), rgba.data(), image.width, image.height);
            }
            break;
        default: break;
    }
}

void WebHost::service(std::uint64_t t_ns) {
    if (const auto key = typematic_.held())
        for (int n = typematic_.take_due(t_ns); n > 0; --n) press(*key, shift_held_);
    draw_if_due(t_ns);
}

void WebHost::draw_if_due(std::uint64_t t_ns) {
    if (picture_.empty() || t_ns < next_draw_ns_) return;
    const host_kit::Picture::Key key = picture_.key();
    if (shown_any_ && key == shown_) return;
    picture_.compose(composed_);
    // The canvas starts black: drawing the black screen the machine starts with would only hold
    // up the program's first real picture.
    const bool black = std::all_of(composed_.pixels.begin(), composed_.pixels.end(), [](std::uint32_t p) { return p == 0; });
    if (shown_any_ || !black) {
        to_rgba(composed_, rgba_);
        web_draw(rgba_.data(), composed_.width, composed_.height);
    }
    shown_ = key;
    shown_any_ = true;
    next_draw_ns_ = std::max(next_draw_ns_, t_ns - std::min(t_ns, draw_period_ns)) + draw_period_ns;
}

std::uint64_t WebHost::next_wake(std::uint64_t deadline_ns) const {
    std::uint64_t wake = deadline_ns;
    if (const auto repeat = typematic_.next_ns()) wake = std::min(wake, *repeat);
    // A picture held back by the drawing's pace is drawn when its turn comes.
    if (!picture_.empty() && (!shown_any_ || picture_.key() != shown_)) wake = std::min(wake, next_draw_ns_);
    return wake;
}

void WebHost::idle_poll(pc::PollKind kind, std::uint64_t, std::uint64_t next_frame_ns) {
    std::uint64_t t = clock_ns();
    service(t);
    if (kind == pc::PollKind::port) {
        // The retrace bit changes inside a frame: the poll loop must run, but not for ever.
        yield_if_long(t);
        return;
    }
    if (kind == pc::PollKind::mouse) {
        if (const auto s = feed_.next()) {
            machine_->mouse().move_to(s->x, s->y);
            machine_->mouse().buttons = s->buttons;
            idle_polls_ = 0;
            return;
        }
        // A stroke is being painted: its polls must see every move as it comes.
        if (machine_->mouse().buttons != 0) {
            yield_if_long(t);
            return;
        }
    }
    if (++idle_polls_ < polls_before_sleeping) {
        yield_if_long(t);
        return;
    }
    idle_polls_ = polls_before_sleeping;
    if (!feed_.pending()) sleep(next_wake(next_frame_ns), true, 0);
    t = clock_ns();
    service(t);
}

void WebHost::wait_until(std::uint64_t deadline_ns) {
    idle_polls_ = 0;
    std::uint64_t t = clock_ns();
    while (t < deadline_ns) {
        service(t);
        // After a delay the program goes on from its deadline, not from the moment the page's
        // timer woke it (up to a millisecond or two later): a program that times itself by its
        // delays, as num does, would otherwise run slow by the sum of them. A frame boundary is
        // a moment of its own: the machine shows a program that woke late for a retrace that
        // retrace, and the next one is where it always was.
        const bool frame_boundary = pc::frame_start_ns(pc::frame_at(deadline_ns)) == deadline_ns;
        sleep(next_wake(deadline_ns), false, frame_boundary ? 0 : deadline_ns);
        t = clock_ns();
    }
    yield_if_long(t);
}

void WebHost::wait_input(std::uint64_t deadline_ns) {
    idle_polls_ = 0;
    const std::uint64_t before = keys_pressed_;
    for (;;) {
        const std::uint64_t t = clock_ns();
        if (keys_pressed_ != before || t >= deadline_ns) return;
        service(t);
        if (keys_pressed_ != before) return;
        sleep(next_wake(deadline_ns), true, 0);
    }
}

void WebHost::present(std::uint64_t frame_index, const pc::Frame& frame) {
    if (wants_retraces_) web_retrace(static_cast<double>(frame_index), web_clock_ms());  // the page's own time
    picture_.add(frame_index, frame);
}

void WebHost::speaker(std::uint32_t hz) {
    // On the program's clock: the page plays the changes a fixed latency behind it, so that a
    // 20 ms click stays 20 ms long whenever the page's timer woke the program.
    web_speaker(hz == 0 ? 0.0 : host_kit::timer_tone_hz(hz), to_page_ms(clock_ns()));
}

int run_web(const char* program_name) {
    clock_origin_ms = web_clock_ms();
    clock_origin_ns = pc::frame_start_ns(1) - first_frame_lead_ns;
    int status = 1;
    {
        WebHost host(program_name);
        pc::Machine machine(host);
        status = pc::run_program(machine);
        // What is still waiting to be drawn (the program's last picture) is shown.
        host.flush();
    }
    web_ended(status);
    return status;
}

}  // namespace web
