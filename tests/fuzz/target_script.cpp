// Fuzz target: the headless host's script parser. Whatever the text, it gives a script or a
// message with a line number, and a script it gives can be played in order.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz_machine.h"
#include "host_headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = headless::parse_script(text);
    if (const auto* error = std::get_if<headless::ParseError>(&parsed)) {
        std::size_t lines = 1;
        for (char c : text) lines += c == '\n';
        fuzzing::check(error->line >= 1 && static_cast<std::size_t>(error->line) <= lines,
                       "a parse error names a line of the script");
        fuzzing::check(!error->message.empty(), "a parse error says what is wrong");
        return 0;
    }
    const auto& script = std::get<headless::Script>(parsed);
    std::uint64_t previous = 0;
    for (const headless::Command& c : script.commands) {
        // The host plays commands in the order of their times: a time that went backwards
        // would play a later line first.
        fuzzing::check(c.time_ns >= previous, "command times never go backwards");
        fuzzing::check(c.time_ns <= script.end_ns, "no command comes after the script's end");
        previous = c.time_ns;
        if (c.op == headless::Op::mouse || c.op == headless::Op::click)
            fuzzing::check(c.x >= 0 && c.x <= 639 && c.y >= 0 && c.y <= 199, "mouse positions stay on the screen");
        if (c.op == headless::Op::click) {
            // The next command comes after the click's button is up at the latest.
            fuzzing::check(c.time_ns + headless::click_hold_ns <= script.end_ns, "a click's button is up by the script's end");
            previous = c.time_ns + headless::click_hold_ns;
        }
        if (c.op == headless::Op::type) {
            fuzzing::check(!c.text.empty(), "a type command types something");
            const std::uint64_t last = headless::due_ns(c, c.text.empty() ? 0 : c.text.size() - 1);
            fuzzing::check(last <= script.end_ns, "no typed character comes after the script's end");
            previous = last;  // the next command comes after the last character
        }
        if (c.op == headless::Op::dump || c.op == headless::Op::shot)
            fuzzing::check(!c.path.empty(), "dumps and shots name a file");
    }
    return 0;
}
