/*
 * Runs the machine on a virtual clock, with input from a script's commands. Waits and idle polls
 * all end in advance_to, which moves clock_ns_ from one due command to the next, playing each at
 * its time through apply or type. A failure, or the end of the script, prints a line and throws
 * pc::ProgramExit out of the call the machine made. A capture takes the frames given to present
 * until a command, a failure or finish() ends it.
 */
#include "host_headless/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "file_commit/output_file.h"
#include "host_kit/screenshot.h"
#include "pc/timing.h"

namespace headless {

namespace {
// The run ends this long after the script's last command, if the program has not ended first.
constexpr std::uint64_t run_out_ns = 1'000'000'000;
constexpr std::uint64_t none_due = std::numeric_limits<std::uint64_t>::max();

// pop() only moves the index, so a pointer from next() stays valid after it.
class ScriptCommands final : public CommandSource {
public:
    explicit ScriptCommands(std::vector<Command> commands) : commands_(std::move(commands)) {}
    const Command* next() override { return next_ < commands_.size() ? &commands_[next_] : nullptr; }
    void pop() override { ++next_; }

private:
    std::vector<Command> commands_;
    std::size_t next_ = 0;
};
}  // namespace

HeadlessHost::HeadlessHost(Script script)
    : HeadlessHost(static_cast<const ScriptSettings&>(script), std::make_unique<ScriptCommands>(std::move(script.commands))) {}

HeadlessHost::HeadlessHost(ScriptSettings settings, std::unique_ptr<CommandSource> commands)
    : settings_(std::move(settings)), commands_(std::move(commands)), end_of_run_ns_(settings_.end_ns + run_out_ns) {
    std::string why;
    // A failure here does not throw: the message waits in start_error_ and the host is still
    // built.
    if (!settings_.speaker_log.empty() && !speaker_log_.open(settings_.speaker_log, why))
        start_error_ = settings_.source + ":" + std::to_string(settings_.speaker_log_line) + ": cannot write " +
                       settings_.speaker_log + " (" + why + ")";
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::attach(pc::Machine& machine) {
    machine_ = &machine;
    machine.mouse().installed = !settings_.no_mouse;
}

// A null from the source means either that the script is over or that it failed; error() tells
// which, so callers here read null as the end.
const Command* HeadlessHost::upcoming() {
    const Command* c = commands_->next();
    if (c == nullptr && !commands_->error().empty()) {
        std::fprintf(stderr, "%s\n", commands_->error().c_str());
        throw pc::ProgramExit{2, true};
    }
    return c;
}

void HeadlessHost::check_end() {
    if (upcoming() == nullptr && clock_ns_ >= end_of_run_ns_) {
        std::fputs("script ended\n", stderr);
        throw pc::ProgramExit{3, true};
    }
}

// The earlier of the next command and the release of a held click. typed_ is passed on because a
// type command falls due again for each character.
std::uint64_t HeadlessHost::next_due_ns() {
    const Command* c = upcoming();
    const std::uint64_t due = c != nullptr ? due_ns(*c, typed_) : none_due;
    return click_ ? std::min(due, click_->until_ns) : due;
}

void HeadlessHost::advance_to(std::uint64_t t_ns) {
    for (std::uint64_t due; (due = next_due_ns()) <= t_ns;) {
        if (due > clock_ns_) clock_ns_ = due;
        // At a tie the release goes first: with a click held until 500 and a command due at 500,
        // the button is up before the command is played.
        if (click_ && click_->until_ns <= due) {
            release_click();
            continue;
        }
        const Command& c = *upcoming();
        ++played_;
        if (c.op == Op::type) {
            // One character at a time; the command is done after its last.
            type(c.text[typed_]);
            // The command stays at the head until its text is done: for "ab", the first pass
            // leaves typed_ at 1 and goes round again, the second resets it to 0 and pops.
            if (++typed_ < c.text.size()) continue;
            typed_ = 0;
        } else {
            apply(c);
        }
        // Popped only now, since c refers to the source's own command.
        commands_->pop();
    }
    if (t_ns > clock_ns_) clock_ns_ = t_ns;
    // With end_ns at 2 s the run ends at 3 s: a wait until 10 s stops the clock at 3 s, and
    // check_end then throws if no command is left.
    if (clock_ns_ > end_of_run_ns_) clock_ns_ = end_of_run_ns_;
    check_end();
}

void HeadlessHost::idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) {
    std::uint64_t target = clock_ns_ + ns;
    // A loop waiting for input waits as the window host lets it (host_kit/idle_polls.h).
    if (idle_polls_.idle(kind, machine_->mouse().buttons != 0)) target = std::max(target, std::min(next_frame_ns, next_due_ns()));
    const std::uint64_t before = played_;
    advance_to(target);
    // A click: the mouse poll that read the press, then the next one, which finds the button up.
    // Between them lies one pass of the program's loop with the button down.
    if (kind == pc::PollKind::mouse && click_) {
        // Tested after advance_to, which may have just begun this click or ended it at until_ns.
        // That time limit also frees the button for a program that does not poll the mouse.
        if (click_->read) release_click();
        else click_->read = true;
    }
    // Anything played, a release included, is news to the program, so its run of empty polls
    // starts over.
    if (played_ != before) idle_polls_.reset();
}

void HeadlessHost::wait_until(std::uint64_t deadline_ns) {
    idle_polls_.reset();
    advance_to(deadline_ns);
}

void HeadlessHost::wait_input(std::uint64_t deadline_ns) {
    idle_polls_.reset();
    // Stopping at the next due input makes the wait end with it: with a deadline of 900 and a key
    // due at 400, the clock stops at 400 with the key pressed.
    advance_to(std::min(deadline_ns, next_due_ns()));
}

void HeadlessHost::release_click() {
    machine_->mouse().set_button(click_->button, false);
    click_.reset();
    ++played_;
}

void HeadlessHost::speaker(std::uint32_t hz) { speaker_log_.set(clock_ns_, hz); }

void HeadlessHost::present(std::uint64_t frame_index, const pc::Frame& frame) {
    if (!capture_) return;
    std::string error;
    // Stamped with the frame's own start rather than clock_ns_, which may differ from it.
    if (!capture_->add(pc::frame_start_ns(frame_index), frame, error)) capture_failed(error);
}

void HeadlessHost::capture_failed(const std::string& error) {
    // Dropped before the throw, so that a later finish() finds no capture and does not report the
    // failure again.
    capture_.reset();
    std::fprintf(stderr, "%s\n", error.c_str());
    throw pc::ProgramExit{2, true};
}

// Closes a capture still running, with the picture as it stands. It reports failure by its result
// instead of throwing; a second call finds nothing to do and returns true.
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
void HeadlessHost::cannot_write(const Command& c, const std::string& why) {
    // Never returns, so apply can use its stream after the null check.
    std::fprintf(stderr, "%s:%d: cannot write %s (%s)\n", settings_.source.c_str(), c.line, c.path.c_str(), why.c_str());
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
        case Op::click:
            m.mouse().move_to(c.x, c.y);
            m.mouse().set_button(c.button, true);
            // The hold is counted from the command's scheduled time, not from the clock.
            click_ = HeldClick{c.button, c.time_ns + click_hold_ns};
            break;
        case Op::type: break;  // played by advance_to, a character at a time
        case Op::dump: {
            const pc::Video& v = m.video();
            const bool graphics = v.mode() == pc::VideoMode::graphics320x200;
            const auto* bytes = graphics ? v.pixels().data() : v.text().data();
            const std::size_t size = graphics ? pc::frame_bytes : pc::text_bytes;
            std::string why;
            std::FILE* out = file_commit::fopen_output(c.path, why);
            if (out == nullptr) cannot_write(c, why);
            // Cleared so that a short write that sets no errno is reported as "write failed", not
            // with the words of an older error.
            errno = 0;
            const bool written = std::fwrite(bytes, 1, size, out) == size;
            // Closed even after a failed write. Buffered bytes may reach the disk only here, so a
            // full disk can show up first in fclose.
            const bool closed = std::fclose(out) == 0;
            if (!written || !closed) cannot_write(c, errno != 0 ? std::strerror(errno) : "write failed");
            break;
        }
        case Op::capture: {
            std::string error;
            // A capture already running is finished first, at the current time, before its
            // successor starts.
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
        case Op::shot: {
            std::string why;
            std::FILE* out = file_commit::fopen_output(c.path, why);
            if (out == nullptr) cannot_write(c, why);
            errno = 0;
            const bool written = host_kit::write_frame_png(out, m.video().frame());
            // Kept before fclose, which may change errno; the message then names the step that
            // failed first.
            const int error = errno;
            const bool closed = std::fclose(out) == 0;
            if (!written || !closed) {
                const int cause = !written ? error : errno;
                cannot_write(c, cause != 0 ? std::strerror(cause) : "write failed");
            }
            break;
        }
    }
}

}  // namespace headless
