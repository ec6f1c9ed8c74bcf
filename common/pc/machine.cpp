#include "pc/machine.h"

#include <cctype>
#include <initializer_list>
#include <utility>

#include "pc/timing.h"

namespace pc {

namespace {
Machine* current = nullptr;
constexpr std::size_t line_input_limit = 127;  // DOS's buffered input holds 127 characters
}  // namespace

Machine& machine() { return *current; }
void install_machine(Machine* m) { current = m; }

Machine::Machine(Host& host, std::size_t heap_bytes) : host_(host), heap_(heap_bytes) { host_.attach(*this); }

void Machine::stop(int status) {
    run_stop_handler();
    throw ProgramExit{status, true};
}

void Machine::run_stop_handler() {
    const auto handler = std::exchange(stop_handler_, nullptr);
    if (handler == nullptr) return;
    try {
        handler();
    } catch (...) {
        // The handler could not finish (a dos::exit inside it, no memory left): the end it was
        // called for comes all the same.
    }
}

bool Machine::holds_unsaved_work() {
    if (unsaved_query_ == nullptr) return false;
    try {
        return unsaved_query_();
    } catch (...) {
        return true;
    }
}

std::optional<std::vector<Machine::HeldFile>> Machine::held_work() {
    if (!held_work_) return std::nullopt;
    try {
        return held_work_();
    } catch (...) {
        return std::nullopt;
    }
}

bool Machine::press(Key key, bool shift) {
    KeyState state = key_state_;
    state.shift = shift;
    auto word = stored_word(key, state);
    return word && keyboard_.push(*word);
}

void Machine::catch_up_frames() {
    const std::uint64_t t = host_.now_ns();
    if (frame_start_ns(next_frame_) > t) return;
    // Frames that went by while the program ran without waiting all showed the same picture;
    // the latest one is the one to present.
    const std::uint64_t latest = frame_at(t);
    next_frame_ = latest + 1;
    host_.present(latest, video_.frame());
}

std::uint64_t Machine::now() {
    catch_up_frames();
    return host_.now_ns();
}

void Machine::poll_cost(PollKind kind, std::uint64_t ns) {
    host_.idle_poll(kind, ns, frame_start_ns(next_frame_));
    catch_up_frames();
}

void Machine::wait_until(std::uint64_t t_ns) {
    catch_up_frames();
    // Wait frame by frame, so that each frame is presented as it stands at its start.
    for (std::uint64_t boundary = frame_start_ns(next_frame_); boundary <= t_ns;
         boundary = frame_start_ns(next_frame_)) {
        host_.wait_until(boundary);
        catch_up_frames();
    }
    host_.wait_until(t_ns);
    catch_up_frames();
}

void Machine::delay_ms(unsigned ms) { wait_until(now() + std::uint64_t{ms} * 1'000'000); }

std::uint8_t Machine::read_status_register() {
    const std::uint64_t t = now();
    const std::uint64_t dot = dots_at(t) % dots_per_frame;
    // The frame starts at the vertical sync pulse; the picture's 400 lines start 37 lines later.
    const std::uint64_t line = dot / dots_per_line;
    const bool picture_line = line >= 37 && line < 437;
    const bool horizontal_blank = dot % dots_per_line >= 640;
    // A real-time host may wake a little after the retrace it was asked for began; the program
    // still sees that retrace, once.
    const bool woke_for_retrace = retrace_armed_ && frame_at(t) >= retrace_frame_;
    retrace_armed_ = false;
    const bool retrace = dot < retrace_dots || woke_for_retrace;
    const std::uint8_t status = static_cast<std::uint8_t>((retrace ? 8 : 0) | (!picture_line || horizontal_blank ? 1 : 0));
    if (retrace) {
        poll_cost(PollKind::port, port_read_ns);
    } else {
        // Nothing the programs read here changes before the next retrace begins: the read that
        // saw no retrace lasts until the next one starts.
        retrace_frame_ = frame_at(t) + 1;
        retrace_armed_ = true;
        wait_until(frame_start_ns(retrace_frame_));
    }
    return status;
}

std::uint16_t Machine::wait_key_word() {
    for (;;) {
        catch_up_frames();
        if (auto word = keyboard_.take()) return *word;
        host_.wait_input(frame_start_ns(next_frame_));
    }
}

void Machine::speaker(std::uint32_t hz) { host_.speaker(hz); }

void Machine::set_mode(VideoMode mode) {
    video_.set_mode(mode);
    last_graphics_output_.clear();
}

void Machine::write_text_stream(std::string_view s, bool to_terminal_stdout) {
    for (char c : s) {
        if (c == '\n') video_.teletype('\r');
        video_.teletype(c);
    }
    if (to_terminal_stdout) {
        if (video_.mode() == VideoMode::text80x25) {
            std::fwrite(s.data(), 1, s.size(), terminal_out);
            std::fflush(terminal_out);
        } else {
            last_graphics_output_.assign(s);
        }
    }
}

void Machine::write_stdout(std::string_view s) { write_text_stream(s, true); }

void Machine::write_stderr(std::string_view s) {
    write_text_stream(s, false);
    std::fwrite(s.data(), 1, s.size(), terminal_err);
    std::fflush(terminal_err);
}

void Machine::write_console(std::string_view s) {
    for (char c : s) video_.put_with_attribute(c, text_attribute);
}

LineResult Machine::read_line() {
    std::string line;
    reading_line_ = true;
    // Whichever way the line ends (a host's stop comes as an exception), the wait is over.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{reading_line_};
    for (;;) {
        const std::uint16_t word = wait_key_word();
        const char c = static_cast<char>(word & 0xFF);
        if (c == '\r') {
            video_.teletype('\r');
            video_.teletype('\n');
            pending_input_ += line;
            pending_input_ += '\n';
            return LineResult::ok;
        }
        if (c == 0x1B) return LineResult::escaped;
        if (c == '\b') {
            if (!line.empty()) {
                line.pop_back();
                for (char e : {'\b', ' ', '\b'}) video_.teletype(e);
            }
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || line.size() >= line_input_limit) continue;
        line += c;
        video_.teletype(c);
    }
}

LineResult Machine::read_word(std::string& word, std::size_t max_chars) {
    word.clear();
    auto is_blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (;;) {
        std::size_t start = 0;
        while (start < pending_input_.size() && is_blank(pending_input_[start])) ++start;
        pending_input_.erase(0, start);
        if (!pending_input_.empty()) break;
        if (read_line() == LineResult::escaped) return LineResult::escaped;
    }
    std::size_t n = 0;
    while (n < pending_input_.size() && n < max_chars && !is_blank(pending_input_[n])) ++n;
    word = pending_input_.substr(0, n);
    pending_input_.erase(0, n);
    return LineResult::ok;
}

}  // namespace pc
