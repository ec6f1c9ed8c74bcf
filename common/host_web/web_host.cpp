#include "host_web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "host_kit/speaker_wave.h"
#include "host_kit/viewport.h"
#include "host_web/page_events.h"
#include "pc/render.h"

// The page's side (site/page.js keeps its object in Module.host). Times are the page's clock,
// performance.now(), in milliseconds.
EM_JS(double, web_clock_ms, (), { return performance.now(); });
EM_JS(int, web_take_events, (std::int32_t* out, int max), { return Module.host.takeEvents(HEAP32, out >> 2, max); });
EM_JS(void, web_draw, (const std::uint8_t* rgba, int w, int h), { Module.host.draw(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h); });
EM_JS(void, web_speaker, (double hz, double at_ms), { Module.host.speaker(hz, at_ms); });
EM_JS(void, web_screenshot, (const char* program, const std::uint8_t* rgba, int w, int h), {
    Module.host.screenshot(UTF8ToString(program), HEAPU8.slice(rgba, rgba + w * h * 4), w, h);
});
EM_JS(void, web_fullscreen, (), { Module.host.fullscreen(); });
EM_JS(void, web_retrace, (double frame, double at_ms), { Module.host.retrace(frame, at_ms); });
EM_JS(int, web_wants_retraces, (), { return Module.host.wantsRetraces ? 1 : 0; });
EM_JS(void, web_ended, (int status), { Module.host.ended(status); });
EM_JS(void, web_keys, (int screen, int line), { Module.host.keys(screen, line !== 0); });
EM_ASYNC_JS(void, web_sleep, (double deadline_ms, int wake_on_input, double early_ms), {
    await Module.host.sleep(deadline_ms, wake_on_input, early_ms);
});

namespace web {

namespace {

constexpr int events_per_take = 64;
// The longest the program keeps the thread without giving it to the browser.
constexpr std::uint64_t max_run_ns = 8'000'000;
// The canvas is drawn at most this often: a display refreshes about 60 times a second.
constexpr std::uint64_t draw_period_ns = 16'666'667;
// The page's timers err by a millisecond or so: a sleep may end this much before its deadline,
// so that the errors go either way instead of adding a turn of the page's thread to most waits.
constexpr std::uint64_t early_wake_ns = 1'000'000;

std::uint64_t clock_origin_ns = 0;  // the real clock when the machine came on
double clock_origin_ms = 0;         // the page's clock then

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

host_kit::KeyEvent key_event(const std::int32_t* e) {
    const std::int32_t mods = e[3];
    return {.usage = static_cast<std::uint16_t>(e[1]),
            .printed = static_cast<char32_t>(e[2]),
            .mods = {.shift = (mods & key_mod::shift) != 0,
                     .caps_lock = (mods & key_mod::caps_lock) != 0,
                     .num_lock = (mods & key_mod::num_lock) != 0,
                     .ctrl = (mods & key_mod::ctrl) != 0,
                     .alt = (mods & key_mod::alt) != 0,
                     .gui = (mods & key_mod::meta) != 0},
            .remap = std::nullopt};
}

}  // namespace

WebHost::WebHost(std::string program)
    : program_(std::move(program)),
      live_(*this, {.draw_period_ns = draw_period_ns, .wake_early_ns = early_wake_ns}),
      wants_retraces_(web_wants_retraces() != 0) {}

std::uint64_t WebHost::real_ns() { return page_ns(); }

void WebHost::pump() {
    // A program that runs without waiting still hands the thread back now and then, or the page
    // would freeze.
    const std::uint64_t t = page_ns();
    if (t - std::min(t, last_yield_ns_) >= max_run_ns) sleep_page(t, false);
    take_events();
}

void WebHost::sleep(std::uint64_t deadline_ns, bool input_ends_it) {
    sleep_page(deadline_ns, input_ends_it);
    take_events();
}

void WebHost::sleep_page(std::uint64_t wake_ns, bool wake_on_input) {
    tell_keys();
    web_sleep(to_page_ms(wake_ns), wake_on_input ? 1 : 0, static_cast<double>(early_wake_ns) / 1e6);
    last_yield_ns_ = page_ns();
    slept_ = true;
}

void WebHost::tell_keys() {
    const pc::Machine& machine = live_.machine();
    const int screen = static_cast<int>(machine.key_screen());
    const bool line = machine.reading_line();
    if (screen == told_screen_ && line == told_line_) return;
    told_screen_ = screen;
    told_line_ = line;
    web_keys(screen, line ? 1 : 0);
}

void WebHost::take_events() {
    if (!slept_) return;
    slept_ = false;
    std::int32_t events[events_per_take * page_event_ints];
    for (;;) {
        const int n = web_take_events(events, events_per_take);
        for (int i = 0; i < n; ++i) handle(events + i * page_event_ints);
        if (n < events_per_take) break;
    }
}

void WebHost::handle(const std::int32_t* e) {
    switch (e[0]) {
        case page_event::key_down: live_.key_down(key_event(e)); break;
        case page_event::key_up: live_.key_up(key_event(e)); break;
        case page_event::mouse: {
            const host_kit::Rect canvas{0, 0, e[4], e[5]};
            const host_kit::DriverPoint p = host_kit::driver_point(canvas, e[1], e[2]);
            live_.mouse({p.x, p.y, e[3]});
            break;
        }
        case page_event::focus_lost: live_.focus_lost(); break;
        case page_event::screenshot: host_key(host_kit::HostKey::screenshot); break;
        default: break;
    }
}

void WebHost::host_key(host_kit::HostKey key) {
    switch (key) {
        // Within the moment a key press lets a page go full screen: the program takes its
        // input at once.
        case host_kit::HostKey::fullscreen: web_fullscreen(); break;
        case host_kit::HostKey::screenshot:
            if (!live_.picture().empty()) {
                pc::Image image;
                pc::render(live_.picture().latest().frame(), image);
                std::vector<std::uint8_t> rgba;
                to_rgba(image, rgba);
                web_screenshot(program_.c_str(), rgba.data(), image.width, image.height);
            }
            break;
        // The page makes no captures yet: Shift+F12 stays the host's key all the same, as in the
        // window, and the program never sees it.
        case host_kit::HostKey::capture: break;
    }
}

void WebHost::show(pc::Image& picture) {
    to_rgba(picture, rgba_);
    web_draw(rgba_.data(), picture.width, picture.height);
}

void WebHost::presented(std::uint64_t frame_index, const pc::Frame&) {
    if (wants_retraces_) web_retrace(static_cast<double>(frame_index), web_clock_ms());  // the page's own time
}

void WebHost::speaker(std::uint32_t hz) {
    // On the machine's clock: the page plays the changes a fixed latency behind it, so that a
    // 20 ms click stays 20 ms long whenever the page's timer woke the program.
    web_speaker(hz == 0 ? 0.0 : host_kit::timer_tone_hz(hz), to_page_ms(live_.machine_ns()));
}

int run_web(const char* program_name) {
    clock_origin_ms = web_clock_ms();
    clock_origin_ns = host_kit::live_clock_start_ns();
    int status = 1;
    {
        WebHost host(program_name);
        pc::Machine machine(host.host());
        status = pc::run_program(machine);
        // What is still waiting to be drawn (the program's last picture) is shown.
        host.flush();
    }
    web_ended(status);
    return status;
}

}  // namespace web
