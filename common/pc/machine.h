#pragma once
// The emulated PC: video, keyboard, mouse, speaker, far heap and the console's line input, on
// the time its host gives it. The programs reach it only through dos.h; hosts and tests reach
// it through this class.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/mouse.h"
#include "pc/video.h"

namespace pc {

// What a poll of the hardware costs the program in time.
inline constexpr std::uint64_t port_read_ns = 1'000;
inline constexpr std::uint64_t bios_poll_ns = 5'000;

// Thrown to end the program with a status (dos::exit, or a host that ends the run).
struct ProgramExit {
    int status;
    bool by_host = false;  // the host ended the run (a script ran out, the window closed)
};

enum class LineResult { ok, escaped };

class Machine {
public:
    explicit Machine(Host& host, std::size_t heap_bytes = FarHeap::default_bytes);

    Host& host() { return host_; }
    Video& video() { return video_; }
    const Video& video() const { return video_; }
    Keyboard& keyboard() { return keyboard_; }
    Mouse& mouse() { return mouse_; }
    FarHeap& heap() { return heap_; }
    KeyState& key_state() { return key_state_; }

    // For hosts: the host was told to stop the program (a signal). Runs the program's stop
    // handler, then ends the program with `status`, as a host's end of the run. Called from
    // inside a host call, where the program is waiting or polling.
    [[noreturn]] void stop(int status);
    // The program's stop handler, once: a later call finds none. A handler that fails ends
    // quietly; the program's end goes on.
    void run_stop_handler();
    void set_stop_handler(void (*handler)()) { stop_handler_ = handler; }
    // For hosts: whether the program holds work that nothing has kept yet (dos::set_unsaved_query);
    // false when it says nothing. A query that fails counts as work held.
    bool holds_unsaved_work();
    void set_unsaved_query(bool (*query)()) { unsaved_query_ = query; }
    // For hosts: what the stop handler would keep now, as files by extension (dos::set_held_work),
    // none when it would keep nothing; nothing at all when the program says nothing or the making
    // fails (a copy kept before is then the best there is).
    struct HeldFile {
        std::string extension;
        std::vector<std::uint8_t> bytes;
        bool operator==(const HeldFile&) const = default;
    };
    using HeldWork = std::function<std::vector<HeldFile>()>;
    std::optional<std::vector<HeldFile>> held_work();
    void set_held_work(HeldWork make) { held_work_ = std::move(make); }

    // For hosts that show the keys to press: the screen of the program's dos::key_screens() that
    // stands now (0 while it has registered no query), and whether the program waits at a line of
    // standard input (a name typed, then Enter).
    std::size_t key_screen() const { return key_screen_query_ ? key_screen_query_() : 0; }
    void set_key_screen_query(std::size_t (*query)()) { key_screen_query_ = query; }
    bool reading_line() const { return reading_line_; }

    // Input side, for hosts: a key as the user pressed it (false if the buffer was full or the
    // key stores nothing). Key repeat is the host's business: it just presses again.
    bool press(Key key, bool shift);

    // Time, for the program side. Each presents every frame boundary it passes.
    std::uint64_t now();
    void poll_cost(PollKind kind, std::uint64_t ns);  // a poll that found nothing new
    void wait_until(std::uint64_t t_ns);
    void delay_ms(unsigned ms);
    std::uint8_t read_status_register();  // port 3DAh
    std::uint16_t wait_key_word();        // INT 16h function 00h
    void speaker(std::uint32_t hz);

    // Program output streams. DOS's text streams turn "\n" into CR LF.
    void write_stdout(std::string_view s);
    void write_stderr(std::string_view s);
    void write_console(std::string_view s);  // conio cprintf: as given, in the current colour
    std::uint8_t text_attribute = 7;

    // Standard input from the console: a line is read with echo, Backspace and Enter when the
    // pending characters run out. read_word skips blanks and line ends and takes at most
    // max_chars characters of one word; the rest stays pending.
    LineResult read_word(std::string& word, std::size_t max_chars);
    void discard_pending_input() { pending_input_.clear(); }

    // What the process's own terminal should get at the end: a graphics-mode message that the
    // program printed last before it ended.
    const std::string& last_graphics_output() const { return last_graphics_output_; }
    void set_mode(VideoMode mode);

    // Where the process's own terminal output goes (tests point these elsewhere).
    std::FILE* terminal_out = stdout;
    std::FILE* terminal_err = stderr;

private:
    void catch_up_frames();
    LineResult read_line();
    void write_text_stream(std::string_view s, bool to_terminal_stdout);

    Host& host_;
    Video video_;
    Keyboard keyboard_;
    Mouse mouse_;
    FarHeap heap_;
    KeyState key_state_;
    std::uint64_t next_frame_ = 0;  // index of the next frame boundary to present
    std::uint64_t retrace_frame_ = 0;  // the frame whose retrace a status read waited for
    bool retrace_armed_ = false;
    std::string pending_input_;
    std::string last_graphics_output_;
    void (*stop_handler_)() = nullptr;
    bool (*unsaved_query_)() = nullptr;
    HeldWork held_work_;
    std::size_t (*key_screen_query_)() = nullptr;
    bool reading_line_ = false;
};

// The one machine the running program talks to.
Machine& machine();
void install_machine(Machine* m);

// Runs the program on this machine and returns its exit status. A program that ends with a
// failure status while still in graphics mode has its last message copied to the terminal, as
// it stayed readable on the DOS screen after the program ended.
//
// A fault that reaches the program's top (an exception, out of memory) goes on out of here; a
// host that passes OnFault::stop_handler first has the program's stop handler run, so that the
// program may keep what it holds before the process ends.
enum class OnFault { end, stop_handler };
int run_program(Machine& m, OnFault on_fault = OnFault::end);

}  // namespace pc
