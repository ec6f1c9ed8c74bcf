#include "host_web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "host_kit/speaker_wave.h"
#include "host_kit/viewport.h"
#include "host_web/page_events.h"
#include "host_web/page_recording.h"
#include "pc/render.h"
#include "pc/timing.h"

// The page's side (site/page.js keeps its object in Module.host). Times are the page's clock,
// performance.now(), in milliseconds.
EM_JS(double, web_clock_ms, (), { return performance.now(); });
EM_JS(int, web_take_events, (std::int32_t* out, int max), { return Module.host.takeEvents(HEAP32, out >> 2, max); });
EM_JS(void, web_draw, (const std::uint8_t* rgba, int w, int h), { Module.host.draw(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h); });
EM_JS(void, web_speaker, (double hz, double at_ms), { Module.host.speaker(hz, at_ms); });
// A screenshot: the 320 x 200 picture as palette indices with its 256 colours, or (no palette)
// the text screen rendered, red, green and blue.
EM_JS(void, web_screenshot, (const char* program, const std::uint8_t* pixels, int w, int h, const std::uint8_t* palette), {
    Module.host.screenshot(UTF8ToString(program), HEAPU8.slice(pixels, pixels + w * h * (palette ? 1 : 3)), w, h,
                           palette ? HEAPU8.slice(palette, palette + 768) : null);
});
EM_JS(void, web_capture_start, (const char* program, int aspect_byte), { Module.host.captureStart(UTF8ToString(program), aspect_byte); });
// A frame of the capture, 0x00RRGGBB pixels: the page's encoder writes the bytes, and says so
// itself when it cannot.
EM_JS(void, web_capture_frame, (const std::uint32_t* pixels, int w, int h, int delay_cs), {
    Module.host.captureFrame(HEAPU32.slice(pixels >> 2, (pixels >> 2) + w * h), w, h, delay_cs);
});
EM_JS(void, web_capture_end, (), { Module.host.captureEnd(); });
EM_JS(void, web_say, (const char* line), { Module.host.say(UTF8ToString(line)); });
EM_JS(int, web_key_list_bytes, (), {
    const list = Module.host.keyList();
    return list === null ? -1 : lengthBytesUTF8(list);
});
EM_JS(void, web_key_list, (char* out, int size), { stringToUTF8(Module.host.keyList(), out, size); });
EM_JS(void, web_keys_read, (const char* error), { Module.host.keysRead(UTF8ToString(error)); });
EM_JS(int, web_wants_recording, (), { return Module.host.recording ? 1 : 0; });
EM_JS(void, web_unsaved, (int unsaved), { Module.host.unsaved(unsaved !== 0); });
EM_JS(void, web_left, (), { Module.host.left(); });
EM_JS(void, web_held_file, (const char* extension, const std::uint8_t* bytes, int size), {
    Module.host.heldFile(UTF8ToString(extension), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, web_held_end, (), { Module.host.heldEnd(); });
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
// The program is asked whether it holds unsaved work at every sleep for this long after the page
// handed over input, and at most this often otherwise (what it holds changes with input; the
// layout screen's animation changes the map by itself).
constexpr std::uint64_t unsaved_check_ns = 100'000'000;
// The page's copy of the held work is made once input has been still for this long: a stroke is
// copied when it ends, not at each of its points.
constexpr std::uint64_t held_quiet_ns = 500'000'000;
// A program ended because its page went away ends as a hang-up ends it in a terminal: 128 + 1.
constexpr int page_left_status = 129;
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

void to_rgba(const pixels::Image& image, std::vector<std::uint8_t>& out) {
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

bool PageGif::frame(std::span<const std::uint32_t> pixels, int delay_cs, std::string&) {
    web_capture_frame(pixels.data(), host_kit::capture_width, host_kit::capture_height, delay_cs);
    return true;
}

bool PageGif::end(std::string&) {
    web_capture_end();
    return true;
}

WebHost::WebHost(std::string program)
    : program_(std::move(program)),
      live_(*this, {.draw_period_ns = draw_period_ns, .wake_early_ns = early_wake_ns}),
      wants_retraces_(web_wants_retraces() != 0) {
    read_key_list();
    if (web_wants_recording() != 0) start_recording();
}

void WebHost::read_key_list() {
    const int bytes = web_key_list_bytes();
    std::string list;
    if (bytes > 0) {
        list.resize(static_cast<std::size_t>(bytes) + 1);
        web_key_list(list.data(), bytes + 1);
        list.resize(static_cast<std::size_t>(bytes));
    }
    host_kit::PageRemaps read;
    std::string error;
    // A bad list is refused whole and the keys stay as they were, as the page keeps its list.
    if (host_kit::page_remaps_from_list(list, read, error)) {
        remaps_ = std::move(read);
        keys_ = bytes >= 0 ? std::optional<std::string>(list) : std::nullopt;
    }
    web_keys_read(error.c_str());
}

void WebHost::start_recording() {
    std::string error;
    if (!web::start_recording(live_, program_, keys_ ? keys_->c_str() : nullptr, error)) web_say((program_ + ": " + error).c_str());
}

void WebHost::stop_recording(bool program_ended) {
    std::string error;
    end_recording(live_, program_ended, error);
    if (!error.empty()) web_say((program_ + ": " + error + "; the recording stops short").c_str());
}

std::uint64_t WebHost::real_ns() { return page_ns(); }

void WebHost::pump() {
    // A program that runs without waiting still hands the thread back now and then, or the page
    // would freeze.
    const std::uint64_t t = page_ns();
    if (t - std::min(t, last_yield_ns_) >= max_run_ns) sleep_page(t, false);
    take_events();
    if (leaving_) leave();
}

void WebHost::sleep(std::uint64_t deadline_ns, bool input_ends_it) {
    sleep_page(deadline_ns, input_ends_it);
    take_events();
    if (leaving_) leave();
}

void WebHost::sleep_page(std::uint64_t wake_ns, bool wake_on_input) {
    tell_unsaved();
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

void WebHost::tell_unsaved() {
    const std::uint64_t t = page_ns();
    if (t - std::min(t, last_input_ns_) >= unsaved_check_ns && t - std::min(t, last_unsaved_ns_) < unsaved_check_ns &&
        unsaved_told_ >= 0)
        return;
    last_unsaved_ns_ = t;
    const int unsaved = live_.machine().holds_unsaved_work() ? 1 : 0;
    if (unsaved == 1 && held_due_ && t - std::min(t, last_input_ns_) >= held_quiet_ns) keep_held_work();
    if (unsaved == unsaved_told_) return;
    // Unsaved from now on: a copy is due, input or not (a map that changed by itself); kept
    // after all: the page drops its copy.
    if (unsaved == 1) held_due_ = true;
    if (unsaved == 0) held_copy_.clear();
    unsaved_told_ = unsaved;
    web_unsaved(unsaved);
}

void WebHost::keep_held_work() {
    held_due_ = false;
    auto files = live_.machine().held_work();
    if (!files) return;  // the copy made before is the best there is
    // A mouse that only moved changes nothing: the page's store is written only for a change.
    if (!held_copy_.empty() && held_copy_ == *files) return;
    for (const auto& file : *files)
        web_held_file(file.extension.c_str(), file.bytes.data(), static_cast<int>(file.bytes.size()));
    web_held_end();
    held_copy_ = std::move(*files);
}

void WebHost::leave() {
    leaving_ = false;
    pc::Machine& machine = live_.machine();
    // The program's own stop handler keeps what it holds (the editor's rescue set), into the
    // page's files; with nothing unsaved, nothing is written and the program is left as it is.
    if (machine.holds_unsaved_work()) machine.stop(page_left_status);
    web_left();
}

void WebHost::handle(const std::int32_t* e) {
    switch (e[0]) {
        case page_event::key_down:
        case page_event::key_up: {
            host_kit::KeyEvent key = key_event(e);
            key.remap = host_kit::page_remap(remaps_, key.usage, key.printed);
            if (e[0] == page_event::key_down)
                live_.key_down(key);
            else
                live_.key_up(key);
            last_input_ns_ = page_ns();
            held_due_ = true;
            break;
        }
        case page_event::mouse: {
            const host_kit::Rect canvas{0, 0, e[4], e[5]};
            const host_kit::DriverPoint p = host_kit::driver_point(canvas, e[1], e[2]);
            live_.mouse({p.x, p.y, e[3]});
            last_input_ns_ = page_ns();
            held_due_ = true;
            break;
        }
        case page_event::focus_lost: live_.focus_lost(); break;
        case page_event::screenshot: host_key(host_kit::HostKey::screenshot); break;
        case page_event::capture: host_key(host_kit::HostKey::capture); break;
        case page_event::keys: read_key_list(); break;
        case page_event::record_stop: stop_recording(false); break;
        case page_event::leave: leaving_ = true; break;
        case page_event::hidden:
            if (live_.machine().holds_unsaved_work()) keep_held_work();
            break;
        default: break;
    }
}

void WebHost::host_key(host_kit::HostKey key) {
    switch (key) {
        // Within the moment a key press lets a page go full screen: the program takes its
        // input at once.
        case host_kit::HostKey::fullscreen: web_fullscreen(); break;
        case host_kit::HostKey::screenshot: {
            if (live_.picture().empty()) break;
            // As the window's: the graphics picture indexed with its palette, the text screen
            // as rendered.
            const pc::Frame frame = live_.picture().latest().frame();
            if (frame.mode == pc::VideoMode::graphics320x200) {
                std::uint8_t palette[768];
                for (int i = 0; i < 256; ++i) {
                    palette[3 * i] = frame.palette[i].r;
                    palette[3 * i + 1] = frame.palette[i].g;
                    palette[3 * i + 2] = frame.palette[i].b;
                }
                web_screenshot(program_.c_str(), frame.pixels.data(), pc::graphics_width, pc::graphics_height, palette);
                break;
            }
            pixels::Image image;
            pc::render(frame, image);
            std::vector<std::uint8_t> rgb;
            for (const std::uint32_t px : image.pixels)
                rgb.insert(rgb.end(), {static_cast<std::uint8_t>(px >> 16), static_cast<std::uint8_t>(px >> 8),
                                       static_cast<std::uint8_t>(px)});
            web_screenshot(program_.c_str(), rgb.data(), image.width, image.height, nullptr);
            break;
        }
        case host_kit::HostKey::capture: toggle_capture(); break;
    }
}

void WebHost::toggle_capture() {
    std::string error;
    if (capture_) {
        const bool ok = capture_->finish(live_.machine_ns(), error);
        capture_.reset();
        if (!ok) capture_failed(error);
        return;
    }
    const host_kit::Picture& picture = live_.picture();
    const pc::Frame frame = picture.empty() ? live_.machine().video().frame() : picture.latest().frame();
    web_capture_start(program_.c_str(), host_kit::capture_gif_aspect_byte);
    capture_ = host_kit::Capture::start_frames(program_ + ".gif", gif_, live_.machine_ns(), frame, error);
    if (!capture_) capture_failed(error);
}

// As in the window, the program goes on, and ends with status 2.
void WebHost::capture_failed(const std::string& error) {
    capture_.reset();
    capture_failed_ = true;
    web_say((program_ + ": " + error).c_str());
}

void WebHost::show(pixels::Image& picture) {
    to_rgba(picture, rgba_);
    web_draw(rgba_.data(), picture.width, picture.height);
}

// A program that shows nothing but black for a while (a player waiting at its message for a key)
// still has its picture on the page, as the window shows its own.
void WebHost::reveal() {
    pixels::Image picture;
    live_.picture().compose(picture);
    show(picture);
}

void WebHost::presented(std::uint64_t frame_index, const pc::Frame& frame) {
    if (wants_retraces_) web_retrace(static_cast<double>(frame_index), web_clock_ms());  // the page's own time
    std::string error;
    if (capture_ && !capture_->add(pc::frame_start_ns(frame_index), frame, error)) capture_failed(error);
}

int WebHost::finish(int status) {
    // What is still waiting to be drawn (the program's last picture) is shown.
    live_.flush();
    if (capture_) {
        std::string error;
        const bool ok = host_kit::end_of_run(*capture_, live_.machine_ns(), live_.machine().video().frame(), error);
        capture_.reset();
        if (!ok) capture_failed(error);
    }
    // The program's own status, which a replay gives again.
    live_.end_recording(status);
    stop_recording(true);
    return capture_failed_ ? 2 : status;
}

void WebHost::speaker(std::uint32_t hz) {
    // On the machine's clock: the page plays the changes a fixed latency behind it, so that a
    // 20 ms click stays 20 ms long whenever the page's timer woke the program.
    web_speaker(hz == 0 ? 0.0 : host_kit::timer_tone_hz(hz), to_page_ms(live_.machine_ns()));
}

int run_web(const char* program_name) {
    // The page has no state directory: its files are the kept directory alone, so the editor's
    // rescue has nowhere else to go than there (a state directory of the page's memory would be
    // gone with the page).
    unsetenv("XDG_STATE_HOME");
    unsetenv("HOME");
    clock_origin_ms = web_clock_ms();
    clock_origin_ns = host_kit::live_clock_start_ns();
    int status = 1;
    {
        WebHost host(program_name);
        pc::Machine machine(host.host());
        // A fault at the top, too, lets the program keep what it holds, as in the window.
        status = pc::run_program(machine, pc::OnFault::stop_handler);
        status = host.finish(status);
    }
    web_ended(status);
    return status;
}

}  // namespace web
