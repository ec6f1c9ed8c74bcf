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

enum class Op { key, caps_lock, mouse, press, release, dump, shot };

struct Command {
    Op op = Op::key;
    std::uint64_t time_ns = 0;
    int line = 0;             // for messages
    pc::Key key{};            // key
    bool shift = false;       // key
    int x = 0, y = 0;         // mouse, in driver units (x 0..639)
    pc::MouseButton button{}; // press, release
    std::string path;         // dump, shot
};

struct Script {
    std::vector<Command> commands;  // in time order
    std::uint64_t end_ns = 0;       // the script time after its last command
    bool no_mouse = false;
    std::optional<std::size_t> heap_bytes;
    std::string speaker_log;
};

struct ParseError {
    int line;
    std::string message;
};

// Parses a whole script; `name` is used in nothing but error messages.
std::variant<Script, ParseError> parse_script(std::string_view text);

}  // namespace headless
