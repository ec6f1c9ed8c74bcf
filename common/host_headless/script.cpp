/*
 * Turns script text into commands stamped with virtual time. ScriptParser::line cuts the comment,
 * splits off the first word, and then yields a command, changes a setting, moves the script's time
 * or reports an error. Three times carry over from line to line: t_ is when the next command
 * falls, done_ns_ when the last one is finished, and end_ns where the script ends. Lines must
 * therefore arrive in order through one parser, which is how parse_script feeds it a whole text.
 */
#include "host_headless/script.h"

#include <algorithm>
#include <charconv>

#include "pc/timing.h"

namespace headless {

namespace {

constexpr std::uint64_t ms_ns = 1'000'000;
// A script may reach this far into virtual time; well short of where the clock's arithmetic
// (nanoseconds times the dot clock's 1007) would overflow.
constexpr std::uint64_t longest_script_ms = 30ull * 24 * 3600 * 1000;
// 30 days are 2,592,000,000 ms or about 2.6e15 ns; times 1007 that is about 2.6e18, under the
// 1.8e19 that 64 bits hold.
constexpr std::uint64_t longest_script_ns = longest_script_ms * ms_ns;

// A carriage return counts as a blank, so a line ending in CR LF reads like one ending in LF.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Splits at the first blank: "mouse 10 20" gives "mouse" and "10 20". A single word leaves the
// second part empty, which the commands take as a missing argument.
std::pair<std::string_view, std::string_view> split_word(std::string_view s) {
    const auto space = s.find_first_of(" \t");
    if (space == std::string_view::npos) return {s, {}};
    return {s.substr(0, space), trim(s.substr(space))};
}

// The number must use up the whole text: "12x", " 5" and the empty text are refused, and so is a
// value that does not fit T.
template <typename T>
std::optional<T> number(std::string_view s) {
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// A screen column 0..319, optionally ending in ".5", as the driver's 0..639.
std::optional<int> driver_x(std::string_view s) {
    bool half = false;
    // "10.5" becomes 21 and "319.5" becomes 639. A bare ".5" is too short for this test and then
    // fails as a number.
    if (s.size() > 2 && s.substr(s.size() - 2) == ".5") {
        half = true;
        s.remove_suffix(2);
    }
    auto v = number<int>(s);
    if (!v || *v < 0 || *v > 319) return std::nullopt;
    return *v * 2 + (half ? 1 : 0);
}

std::optional<pc::MouseButton> button_named(std::string_view s) {
    if (s == "left") return pc::MouseButton::left;
    if (s == "right") return pc::MouseButton::right;
    if (s == "middle") return pc::MouseButton::middle;
    return std::nullopt;
}

// Milliseconds with up to six decimals, as nanoseconds.
std::optional<std::uint64_t> exact_ms(std::string_view s) {
    // With no dot, substr(0, npos) is the whole text. The bound on the whole part keeps the
    // multiplication below from overflowing.
    const auto dot = s.find('.');
    auto whole = number<std::uint64_t>(s.substr(0, dot));
    if (!whole || *whole > longest_script_ms) return std::nullopt;
    std::uint64_t ns = *whole * ms_ns;
    if (dot != std::string_view::npos) {
        const std::string_view decimals = s.substr(dot + 1);
        if (decimals.empty() || decimals.size() > 6) return std::nullopt;
        // Each decimal is worth a tenth of the one before it: "1.25" gives 1,000,000 + 200,000 +
        // 50,000 = 1,250,000 ns. The sixth decimal counts single nanoseconds, so nothing is
        // rounded.
        std::uint64_t scale = ms_ns;
        for (char c : decimals) {
            if (c < '0' || c > '9') return std::nullopt;
            scale /= 10;
            ns += static_cast<std::uint64_t>(c - '0') * scale;
        }
    }
    return ns;
}

Command command(Op op) {
    Command c;
    c.op = op;
    return c;
}

}  // namespace

std::variant<std::monostate, Command, ParseError> ScriptParser::line(std::string_view raw) {
    ScriptSettings& script = settings_;
    std::uint64_t& t = t_;
    // Counted before any return, so that blank and comment lines keep the numbers in messages
    // right.
    const int line_no = ++line_no_;
    auto fail = [&](const std::string& why) { return ParseError{line_no, why}; };
    // A name cut short at a NUL byte would be some other file; no command takes one.
    if (raw.find('\0') != std::string_view::npos) return fail("the line holds a NUL byte");
    if (const auto hash = raw.find('#'); hash != std::string_view::npos) {
        // `key #` and `type` lines may carry a '#' as the character they type.
        auto [word, rest] = split_word(trim(raw));
        // For `key` the '#' stays only when it is the whole argument: "key # note" is cut to "key"
        // and is left without a name.
        if (word != "type" && !(word == "key" && trim(rest) == "#")) raw = raw.substr(0, hash);
    }
    const std::string_view line = trim(raw);
    if (line.empty()) return std::monostate{};
    auto [word, rest] = split_word(line);

    // A command at the script's time; the next one comes a millisecond later.
    auto add = [&](Command c) {
        // Runs only after a line has passed its checks, so a refused line leaves the times alone.
        // The script ends at the command itself, not after the millisecond that follows it. `type`
        // and `click` last longer and overwrite these times afterwards.
        c.time_ns = t;
        c.line = line_no;
        script.end_ns = t;
        done_ns_ = t;
        t += ms_ns;
        started_ = true;
        return c;
    };

    if (word == "host") {
        // `wait`, `frames` and `at` set started_ too, though they yield no command.
        if (started_) return fail("'host' must come before every other command");
        auto [what, arg] = split_word(rest);
        if (what == "nomouse" && arg.empty()) {
            script.no_mouse = true;
        } else if (what == "heap") {
            auto n = number<std::size_t>(arg);
            if (!n) return fail("'host heap' takes a number of bytes");
            script.heap_bytes = *n;
            script.heap_line = line_no;
        } else if (what == "speakerlog" && !arg.empty()) {
            script.speaker_log = std::string(arg);
            script.speaker_log_line = line_no;
        } else {
            return fail("unknown host option '" + std::string(rest) + "'");
        }
        return std::monostate{};
    }
    if (word == "key") {
        if (rest == "CapsLock" || rest == "NumLock") return add(command(rest == "CapsLock" ? Op::caps_lock : Op::num_lock));
        // "Shift+F1": a named key with Shift held
        constexpr std::string_view shift_prefix = "Shift+";
        // At least two characters must follow the prefix; "Shift+a" is looked up whole, under that
        // very name.
        const bool with_shift = rest.size() > shift_prefix.size() + 1 && rest.starts_with(shift_prefix);
        auto key = pc::key_from_name(with_shift ? rest.substr(shift_prefix.size()) : rest);
        if (!key) return fail("unknown key '" + std::string(rest) + "'");
        Command c = command(Op::key);
        c.key = key->key;
        c.shift = key->shift || with_shift;
        return add(c);
    }
    if (word == "type") {
        // the rest of the line exactly, blanks inside included
        const std::size_t lead = raw.find_first_not_of(" \t");
        // Skips the four letters and one blank, so "type  ab" with two blanks types " ab". It
        // works on raw because the trimmed line has lost its trailing blanks.
        const std::string_view typed = raw.size() > lead + 5 ? raw.substr(lead + 5) : std::string_view{};
        Command c = command(Op::type);
        c.text.reserve(typed.size());
        for (char ch : typed) {
            if (ch == '\r') continue;
            if (!pc::key_from_char(ch)) return fail(std::string("cannot type '") + ch + "'");
            c.text += ch;
        }
        // A line with nothing to type takes no time and does not set started_.
        if (c.text.empty()) return std::monostate{};
        const std::uint64_t chars = c.text.size();
        // The count is tested first, so that the multiplication after it cannot overflow.
        if (chars > longest_script_ms || t + chars * ms_ns > longest_script_ns)
            return fail("the script would run past 30 days of virtual time");
        const std::uint64_t first_ns = t;
        c = add(std::move(c));
        // Three characters from 5 ms fall at 5, 6 and 7 ms: the script then ends at 7 ms and the
        // next command comes at 8 ms.
        t = first_ns + chars * ms_ns;
        script.end_ns = t - ms_ns;  // the last character's time
        done_ns_ = script.end_ns;
        return c;
    }
    if (word == "mouse" || word == "click") {
        auto [xs, more] = split_word(rest);
        auto [ys, bs] = split_word(more);
        auto x = driver_x(xs);
        auto y = number<int>(ys);
        if (word == "mouse") {
            if (!x || !y || *y < 0 || *y > 199 || !bs.empty())
                return fail("'mouse' takes X 0..319 (or X.5) and Y 0..199");
        } else if (!x || !y || *y < 0 || *y > 199 || !(bs.empty() || bs == "left" || bs == "right")) {
            return fail("'click' takes X 0..319 (or X.5), Y 0..199 and left (the default) or right");
        }
        Command c = command(word == "mouse" ? Op::mouse : Op::click);
        c.x = *x;
        c.y = *y;
        c.button = bs == "right" ? pc::MouseButton::right : pc::MouseButton::left;
        if (c.op == Op::click) {
            if (t + click_hold_ns > longest_script_ns) return fail("the script would run past 30 days of virtual time");
            c = add(c);
            // The button is up again by then at the latest; the next command comes after.
            script.end_ns = done_ns_ = c.time_ns + click_hold_ns;
            // A click at 10 ms is done at 70 ms and the next command comes at 71 ms, in place of
            // the 11 ms that add had set.
            t = done_ns_ + ms_ns;
            return c;
        }
        return add(c);
    }
    if (word == "press" || word == "release") {
        auto b = button_named(rest);
        if (!b) return fail("'" + std::string(word) + "' takes left, right or middle");
        Command c = command(word == "press" ? Op::press : Op::release);
        c.button = *b;
        return add(c);
    }
    if (word == "wait") {
        auto ms = number<std::uint64_t>(rest);
        if (!ms) return fail("'wait' takes a number of milliseconds");
        if (*ms > longest_script_ms || t + *ms * ms_ns > longest_script_ns)
            return fail("the script would run past 30 days of virtual time");
        // The wait comes on top of the millisecond left after a command: after a key at 0 ms,
        // `wait 10` puts the next command at 11 ms. done_ns_ stays as it is, so a later `at` may
        // go back into the wait.
        t += *ms * ms_ns;
        script.end_ns = t;  // a trailing wait keeps the run going
        started_ = true;
        return std::monostate{};
    }
    if (word == "frames") {
        auto n = number<std::uint64_t>(rest);
        if (!n || *n == 0) return fail("'frames' takes a number of frames, 1 or more");
        // Counts frame starts after the present time: from inside frame 4, `frames 1` leads to the
        // start of frame 5 and `frames 3` to that of frame 7.
        const std::uint64_t f = pc::frame_at(t) + 1;
        // Bounding the count first keeps f + *n - 1 from wrapping round to a small frame number.
        if (*n > pc::frame_at(longest_script_ns) || pc::frame_start_ns(f + *n - 1) > longest_script_ns)
            return fail("the script would run past 30 days of virtual time");
        t = pc::frame_start_ns(f + *n - 1);
        script.end_ns = t;
        started_ = true;
        return std::monostate{};
    }
    if (word == "at") {
        auto at = exact_ms(rest);
        if (!at) return fail("'at' takes a time in milliseconds, with up to six decimals");
        if (*at > longest_script_ns) return fail("the script would run past 30 days of virtual time");
        // A `type` line is done at its last character, a `click` when its button is up.
        if (*at < done_ns_) return fail("'at' goes back before the command above it");
        t = *at;
        // A time equal to done_ns_ is allowed, so two commands can share one instant. When `at`
        // goes back into a wait, max keeps the end that the wait had set.
        script.end_ns = std::max(script.end_ns, t);
        started_ = true;
        return std::monostate{};
    }
    if (word == "capture") {
        if (rest.empty()) return fail("'capture' takes a file name (.gif or .webp) or 'stop'");
        Command c = command(rest == "stop" ? Op::capture_stop : Op::capture);
        if (c.op == Op::capture) {
            c.path = std::string(rest);
            // The endings are matched in lower case only, and a wrong one is refused while parsing
            // rather than when the capture starts.
            if (!c.path.ends_with(".gif") && !c.path.ends_with(".webp"))
                return fail("'capture' writes a .gif or a .webp file");
        }
        return add(c);
    }
    if (word == "dump" || word == "shot") {
        if (rest.empty()) return fail("'" + std::string(word) + "' takes a file name");
        Command c = command(word == "dump" ? Op::dump : Op::shot);
        c.path = std::string(rest);
        return add(c);
    }
    return fail("unknown command '" + std::string(word) + "'");
}

std::variant<Script, ParseError> parse_script(std::string_view text) {
    ScriptParser parser;
    std::vector<Command> commands;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view raw = text.substr(0, nl);
        // A line end closes its line, so a text that ends in one gives no empty line after it.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        auto read = parser.line(raw);
        if (auto* error = std::get_if<ParseError>(&read)) return std::move(*error);
        if (auto* c = std::get_if<Command>(&read)) commands.push_back(std::move(*c));
    }
    Script script;
    // Copied after the last line, since end_ns moves on as lines are read.
    static_cast<ScriptSettings&>(script) = parser.settings();
    script.commands = std::move(commands);
    return script;
}

}  // namespace headless
