#include "host_headless/headless_host.h"

#include <fstream>

#include "png/png_writer.h"

namespace headless {

namespace {
// The run ends this long after the script's last command, if the program has not ended first.
constexpr std::uint64_t run_out_ns = 1'000'000'000;
}  // namespace

HeadlessHost::HeadlessHost(Script script)
    : script_(std::move(script)), end_of_run_ns_(script_.end_ns + run_out_ns) {
    if (!script_.speaker_log.empty()) speaker_log_ = std::fopen(script_.speaker_log.c_str(), "w");
}

HeadlessHost::~HeadlessHost() {
    if (speaker_log_) std::fclose(speaker_log_);
}

void HeadlessHost::attach(pc::Machine& machine) {
    machine_ = &machine;
    machine.mouse().installed = !script_.no_mouse;
}

void HeadlessHost::check_end() {
    if (next_ == script_.commands.size() && clock_ns_ >= end_of_run_ns_) {
        std::fputs("script ended\n", stderr);
        throw pc::ProgramExit{3, true};
    }
}

void HeadlessHost::advance_to(std::uint64_t t_ns) {
    while (next_ < script_.commands.size() && script_.commands[next_].time_ns <= t_ns) {
        const Command& c = script_.commands[next_++];
        if (c.time_ns > clock_ns_) clock_ns_ = c.time_ns;
        apply(c);
    }
    if (t_ns > clock_ns_) clock_ns_ = t_ns;
    if (clock_ns_ > end_of_run_ns_) clock_ns_ = end_of_run_ns_;
    check_end();
}

void HeadlessHost::idle_poll(pc::PollKind, std::uint64_t ns, std::uint64_t) { advance_to(clock_ns_ + ns); }

void HeadlessHost::wait_until(std::uint64_t deadline_ns) { advance_to(deadline_ns); }

void HeadlessHost::wait_input(std::uint64_t deadline_ns) {
    std::uint64_t target = deadline_ns;
    if (next_ < script_.commands.size()) target = std::min(target, script_.commands[next_].time_ns);
    advance_to(target);
}

void HeadlessHost::speaker(std::uint32_t hz) {
    if (hz == speaker_hz_) return;
    speaker_hz_ = hz;
    if (speaker_log_) {
        std::fprintf(speaker_log_, "%.3f %u\n", static_cast<double>(clock_ns_) / 1e6, hz);
        std::fflush(speaker_log_);
    }
}

void HeadlessHost::apply(const Command& c) {
    pc::Machine& m = *machine_;
    switch (c.op) {
        case Op::key: m.press(c.key, c.shift); break;
        case Op::caps_lock: m.key_state().caps_lock = !m.key_state().caps_lock; break;
        case Op::mouse: m.mouse().move_to(c.x, c.y); break;
        case Op::press: m.mouse().set_button(c.button, true); break;
        case Op::release: m.mouse().set_button(c.button, false); break;
        case Op::dump: {
            std::ofstream out(c.path, std::ios::binary);
            const pc::Video& v = m.video();
            if (v.mode() == pc::VideoMode::graphics320x200)
                out.write(reinterpret_cast<const char*>(v.pixels().data()), pc::frame_bytes);
            else
                out.write(reinterpret_cast<const char*>(v.text().data()), pc::text_bytes);
            if (!out) std::fprintf(stderr, "script line %d: cannot write %s\n", c.line, c.path.c_str());
            break;
        }
        case Op::shot:
            if (!pngio::write_frame(c.path, m.video().frame(), true))
                std::fprintf(stderr, "script line %d: cannot write %s\n", c.line, c.path.c_str());
            break;
    }
}

}  // namespace headless
