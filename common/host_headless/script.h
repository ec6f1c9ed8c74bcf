#pragma once
// The headless host's input scripts: one command a line, each at a time on a virtual clock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/keys.h"
#include "pc/mouse.h"

namespace headless {

enum class Op { key, caps_lock, num_lock, mouse, press, release, type, dump, shot, capture, capture_stop };

struct Command {
    Op op = Op::key;
    std::uint64_t time_ns = 0;
    int line = 0;             // for messages
    pc::Key key{};            // key
    bool shift = false;       // key
    int x = 0, y = 0;         // mouse, in driver units (x 0..639)
    pc::MouseButton button{}; // press, release
    std::string path;         // dump, shot, capture
    // type: the characters, the first at time_ns and each next one a millisecond later. One
    // command for the whole line keeps a long line as small as its text.
    std::string text;
};

// When the `typed`-th character of a type command is due (for other commands: their time).
inline std::uint64_t due_ns(const Command& c, std::size_t typed) { return c.time_ns + typed * 1'000'000; }

struct Script {
    std::vector<Command> commands;  // in time order
    std::uint64_t end_ns = 0;       // the script time after its last command
    bool no_mouse = false;
    std::optional<std::size_t> heap_bytes;
    std::string speaker_log;
    std::string source = "script";  // the script's file name, for messages
};

struct ParseError {
    int line;
    std::string message;
};

// Parses a whole script; `name` is used in nothing but error messages.
std::variant<Script, ParseError> parse_script(std::string_view text);

}  // namespace headless
