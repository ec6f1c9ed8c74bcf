// The DOS-style services of dos.h over the emulated machine.
#include "dos.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "pc/machine.h"

namespace dos {

namespace {

// The 64 KB of video memory as linear addresses, the end not included: address A0140h is byte 140h
// (320) of the window.
constexpr std::uint32_t vga_window = 0xA0000;
constexpr std::uint32_t vga_window_end = 0xB0000;

// Looked up afresh at each call, so install_machine() has to come before anything that reaches the
// machine.
pc::Machine& m() { return pc::machine(); }

// Formats twice: the first pass only measures, on a copy of the arguments, because vsnprintf uses
// up the list it is given. An empty or failed format gives an empty string.
std::string vformat(const char* format, std::va_list args) {
    std::va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

// Formats and hands the text to one of the machine's output streams; the length written.
int print_to(void (pc::Machine::*stream)(std::string_view), const char* format, std::va_list args) {
    const std::string s = vformat(format, args);
    (m().*stream)(s);
    return static_cast<int>(s.size());
}

}  // namespace

// Leaves by exception, so the stack unwinds; unlike Machine::stop(), this does not run the stop
// handler itself.
[[noreturn]] void exit(int status) { throw pc::ProgramExit{status}; }

void set_stop_handler(stop_handler handler) { m().set_stop_handler(handler); }
void set_unsaved_query(unsaved_query query) { m().set_unsaved_query(query); }
void set_held_work(held_work make) {
    // A null pointer wrapped in the lambda below would count as a maker that is set, and
    // Machine::held_work() would call it.
    if (make == nullptr) return m().set_held_work(nullptr);
    m().set_held_work([make] {
        std::vector<pc::Machine::HeldFile> files;
        for (HeldFile& file : make()) files.push_back({file.extension, std::move(file.bytes)});
        return files;
    });
}
void set_key_screen_query(key_screen_query query) { m().set_key_screen_query(query); }

// Outside the window a read gives 0 and a write is dropped, so a stray address never reaches the
// video memory.
FarByte::operator std::uint8_t() const {
    if (linear_ < vga_window || linear_ >= vga_window_end) return 0;
    return m().video().read(linear_ - vga_window);
}

FarByte& FarByte::operator=(std::uint8_t v) {
    if (linear_ >= vga_window && linear_ < vga_window_end) m().video().write(linear_ - vga_window, v);
    return *this;
}

std::uint8_t inportb(std::uint16_t port) {
    if (port == 0x3DA) return m().read_status_register();
    // Every other port reads FFh at the cost of some time, so that a loop polling it lets frames
    // be presented.
    m().poll_cost(pc::PollKind::port, pc::port_read_ns);
    return 0xFF;
}

void* farmalloc(std::size_t bytes) { return m().heap().allocate(bytes); }
void farfree(void* block) { m().heap().release(block); }

// Works on a copy and stores it last, so `in` and `out` may be the same object. Registers that a
// service does not set, and calls not handled here, come back as passed in.
void int86(int interrupt, const REGS& in, REGS& out) {
    REGS r = in;
    switch (interrupt) {
        case 0x10:
            // The cast holds only for these two values; any other mode is ignored.
            if (in.ah() == 0x00 && (in.al() == 0x03 || in.al() == 0x13))
                m().set_mode(static_cast<pc::VideoMode>(in.al()));
            break;
        case 0x16:
            if (in.ah() == 0x00) r.ax = m().wait_key_word();
            if (in.ah() == 0x01) r.ax = static_cast<std::uint16_t>(bioskey(1));
            break;
        case 0x33: {
            pc::Mouse& mouse = m().mouse();
            if (in.ax == 0x0000) {
                if (mouse.installed) {
                    mouse.reset();
                    r.ax = 0xFFFF;
                    r.bx = 3;
                } else {
                    r.ax = 0;
                }
            } else if (in.ax == 0x0003 && mouse.installed) {
                // The time is charged first, so the buttons and position are those at the end of
                // the poll.
                m().poll_cost(pc::PollKind::mouse, pc::bios_poll_ns);
                r.bx = static_cast<std::uint16_t>(mouse.buttons);
                r.cx = static_cast<std::uint16_t>(mouse.x);
                r.dx = static_cast<std::uint16_t>(mouse.y);
            }
            break;
        }
        default:
            break;
    }
    out = r;
}

// Command 0 waits and takes the key; any other only looks, leaving it in the buffer. Time is
// charged only when no key is there.
int bioskey(int command) {
    if (command == 0) return m().wait_key_word();
    if (auto word = m().keyboard().peek()) return *word;
    m().poll_cost(pc::PollKind::keyboard, pc::bios_poll_ns);
    return 0;
}

int kbhit() {
    if (m().keyboard().holds_scan() || m().keyboard().peek()) return 1;
    m().poll_cost(pc::PollKind::keyboard, pc::bios_poll_ns);
    return 0;
}

// An extended key takes two calls: F1 is the word 3B00h, so the first gives 0 and the second 3Bh.
// The held half must go out before any new word is taken.
int getch() {
    pc::Keyboard& kb = m().keyboard();
    if (kb.holds_scan()) return kb.take_held_scan();
    const std::uint16_t word = m().wait_key_word();
    const int ch = word & 0xFF;
    if (ch == 0) kb.hold_scan(static_cast<std::uint8_t>(word >> 8));
    return ch;
}

void gotoxy(int column, int row) { m().video().gotoxy(column, row); }
void clrscr() { m().video().clear_screen(m().text_attribute); }
// Changes the low four bits only, keeping the background: 1Fh with colour 4 becomes 14h.
void textcolor(int colour) {
    m().text_attribute = static_cast<std::uint8_t>((m().text_attribute & 0xF0) | (colour & 0x0F));
}

// Uses the current text attribute and passes '\n' on alone, where printf() and eprintf() put a
// '\r' before it.
int cprintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = print_to(&pc::Machine::write_console, format, args);
    va_end(args);
    return n;
}

int printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = print_to(&pc::Machine::write_stdout, format, args);
    va_end(args);
    return n;
}

int eprintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = print_to(&pc::Machine::write_stderr, format, args);
    va_end(args);
    return n;
}

void discard_input() { m().discard_pending_input(); }

// `out` needs room for max_chars + 1 bytes and is untouched after Esc. A longer word is split:
// with a limit of 3, "ABCDE" gives "ABC", then "DE" at the next call.
bool scan_word(char* out, std::size_t max_chars) {
    std::string word;
    if (m().read_word(word, max_chars) == pc::LineResult::escaped) return false;
    word.copy(out, word.size());
    out[word.size()] = '\0';
    return true;
}

void sound(unsigned hz) { m().speaker(hz); }
void nosound() { m().speaker(0); }
void delay(unsigned milliseconds) { m().delay_ms(milliseconds); }

}  // namespace dos
