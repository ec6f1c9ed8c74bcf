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

enum class Op { key, caps_lock, num_lock, mouse, press, release, click, type, dump, shot, capture, capture_stop };

// How long a click may hold its button at most, and how far it moves the script's time on: the
// longest pass of the editor's loop with no button down (two frames, 28.5 ms), then a frame for
// the pass that reads the press, with room to spare.
inline constexpr std::uint64_t click_hold_ns = 60'000'000;

struct Command {
    Op op = Op::key;
    std::uint64_t time_ns = 0;
    int line = 0;             // for messages
    pc::Key key{};            // key
    bool shift = false;       // key
    int x = 0, y = 0;         // mouse, click: in driver units (x 0..639)
    pc::MouseButton button{}; // press, release, click
    std::string path;         // dump, shot, capture
    // type: the characters, the first at time_ns and each next one a millisecond later. One
    // command for the whole line keeps a long line as small as its text.
    std::string text;
};

// When the `typed`-th character of a type command is due (for other commands: their time).
inline std::uint64_t due_ns(const Command& c, std::size_t typed) { return c.time_ns + typed * 1'000'000; }

// What a script says besides its commands.
struct ScriptSettings {
    std::uint64_t end_ns = 0;  // the script time after its last command
    bool no_mouse = false;
    std::optional<std::size_t> heap_bytes;
    std::string speaker_log;
    int heap_line = 0, speaker_log_line = 0;  // the `host` lines, for messages
    std::string source = "script";            // the script's file name, for messages
};

struct Script : ScriptSettings {
    std::vector<Command> commands;  // in time order
};

struct ParseError {
    int line;
    std::string message;
};

// Reads a script a line at a time and keeps nothing of the lines it has read: what a line
// means depends on the lines above it only through the script's time.
class ScriptParser {
public:
    // The next line, without its line end: a command, nothing (a blank or comment line, `host`,
    // `wait`, `frames`, `at`), or what is wrong with it.
    std::variant<std::monostate, Command, ParseError> line(std::string_view raw);
    // The `host` settings and the script's end, as far as the lines read so far go.
    const ScriptSettings& settings() const { return settings_; }

private:
    ScriptSettings settings_;
    std::uint64_t t_ = 0;     // the script time of the next command
    bool started_ = false;    // a command other than `host` has been seen
    int line_no_ = 0;
    std::uint64_t done_ns_ = 0;  // when the command above is done: `at` may not go back before it
};

// Parses a whole script held in memory.
std::variant<Script, ParseError> parse_script(std::string_view text);

// Commands one at a time, in time order: from a Script, or read from a file as the run goes.
class CommandSource {
public:
    virtual ~CommandSource() = default;
    // The next command, or nullptr when there is none (or a line cannot be read: error()).
    virtual const Command* next() = 0;
    // The next command has been played.
    virtual void pop() = 0;
    // Why the commands stopped early, as a line for the user; empty when they did not.
    virtual std::string error() const { return {}; }
};

}  // namespace headless
