#include "host_headless/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/timing.h"
#include "png/png_writer.h"

namespace headless {

namespace {
// The run ends this long after the script's last command, if the program has not ended first.
constexpr std::uint64_t run_out_ns = 1'000'000'000;
}  // namespace

HeadlessHost::HeadlessHost(Script script)
    : script_(std::move(script)), end_of_run_ns_(script_.end_ns + run_out_ns) {
    if (!script_.speaker_log.empty()) speaker_log_.open(script_.speaker_log);
}

HeadlessHost::~HeadlessHost() = default;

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

std::uint64_t HeadlessHost::next_due_ns() const { return due_ns(script_.commands[next_], typed_); }

void HeadlessHost::advance_to(std::uint64_t t_ns) {
    while (next_ < script_.commands.size() && next_due_ns() <= t_ns) {
        const Command& c = script_.commands[next_];
        if (next_due_ns() > clock_ns_) clock_ns_ = next_due_ns();
        if (c.op == Op::type) {
            // One character at a time; the command is done after its last.
            type(c.text[typed_]);
            if (++typed_ < c.text.size()) continue;
            typed_ = 0;
        } else {
            apply(c);
        }
        ++next_;
    }
    if (t_ns > clock_ns_) clock_ns_ = t_ns;
    if (clock_ns_ > end_of_run_ns_) clock_ns_ = end_of_run_ns_;
    check_end();
}

void HeadlessHost::idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) {
    std::uint64_t target = clock_ns_ + ns;
    // A loop waiting for input waits as the window host lets it (host_kit/idle_polls.h).
    if (idle_polls_.idle(kind, machine_->mouse().buttons != 0)) {
        std::uint64_t until = next_frame_ns;
        if (next_ < script_.commands.size()) until = std::min(until, next_due_ns());
        target = std::max(target, until);
    }
    const std::size_t before = next_, typed_before = typed_;
    advance_to(target);
    if (next_ != before || typed_ != typed_before) idle_polls_.reset();
}

void HeadlessHost::wait_until(std::uint64_t deadline_ns) {
    idle_polls_.reset();
    advance_to(deadline_ns);
}

void HeadlessHost::wait_input(std::uint64_t deadline_ns) {
    idle_polls_.reset();
    std::uint64_t target = deadline_ns;
    if (next_ < script_.commands.size()) target = std::min(target, next_due_ns());
    advance_to(target);
}

void HeadlessHost::speaker(std::uint32_t hz) { speaker_log_.set(clock_ns_, hz); }

void HeadlessHost::present(std::uint64_t frame_index, const pc::Frame& frame) {
    if (!capture_) return;
    std::string error;
    if (!capture_->add(pc::frame_start_ns(frame_index), frame, error)) capture_failed(error);
}

void HeadlessHost::capture_failed(const std::string& error) {
    capture_.reset();
    std::fprintf(stderr, "%s\n", error.c_str());
    throw pc::ProgramExit{2, true};
}

bool HeadlessHost::finish() {
    if (!capture_) return true;
    std::string error;
    const bool ok = host_kit::end_of_run(*capture_, clock_ns_, machine_->video().frame(), error);
    capture_.reset();
    if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
    return ok;
}

void HeadlessHost::type(char ch) {
    // The parser let only characters through that have a key.
    if (const auto key = pc::key_from_char(ch)) machine_->press(key->key, key->shift);
}

// A harness reads a missing dump as a failure of its own test, not of the run: a file that
// cannot be written ends the run at once.
void HeadlessHost::cannot_write(const Command& c, int error) {
    std::fprintf(stderr, "%s:%d: cannot write %s (%s)\n", script_.source.c_str(), c.line, c.path.c_str(),
                 error != 0 ? std::strerror(error) : "write failed");
    throw pc::ProgramExit{2, true};
}

void HeadlessHost::apply(const Command& c) {
    pc::Machine& m = *machine_;
    switch (c.op) {
        case Op::key: m.press(c.key, c.shift); break;
        case Op::caps_lock: m.key_state().caps_lock = !m.key_state().caps_lock; break;
        case Op::num_lock: m.key_state().num_lock = !m.key_state().num_lock; break;
        case Op::mouse: m.mouse().move_to(c.x, c.y); break;
        case Op::press: m.mouse().set_button(c.button, true); break;
        case Op::release: m.mouse().set_button(c.button, false); break;
        case Op::type: break;  // played by advance_to, a character at a time
        case Op::dump: {
            const pc::Video& v = m.video();
            const bool graphics = v.mode() == pc::VideoMode::graphics320x200;
            const auto* bytes = graphics ? v.pixels().data() : v.text().data();
            const std::size_t size = graphics ? pc::frame_bytes : pc::text_bytes;
            errno = 0;
            std::FILE* out = std::fopen(c.path.c_str(), "wb");
            if (out == nullptr) cannot_write(c, errno);
            const bool written = std::fwrite(bytes, 1, size, out) == size;
            const bool closed = std::fclose(out) == 0;
            if (!written || !closed) cannot_write(c, errno);
            break;
        }
        case Op::capture: {
            std::string error;
            if (capture_ && !capture_->finish(clock_ns_, error)) capture_failed(error);
            capture_ = host_kit::Capture::start(c.path, clock_ns_, m.video().frame(), error);
            if (!capture_) capture_failed(error);
            break;
        }
        case Op::capture_stop: {
            std::string error;
            if (capture_ && !capture_->finish(clock_ns_, error)) capture_failed(error);
            capture_.reset();
            break;
        }
        case Op::shot:
            errno = 0;
            if (!pngio::write_frame(c.path, m.video().frame(), true)) cannot_write(c, errno);
            break;
    }
}

}  // namespace headless
