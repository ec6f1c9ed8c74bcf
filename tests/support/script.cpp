/*
 * Builds script text while tracking how long it runs and how many events it holds. line() advances
 * all three together, then() adds those of another script, and returning *this lets the calls
 * chain.
 */
#include "support/script.h"

namespace testing_support {

Script& Script::line(std::string_view l, int ms, long events) {
    text_.append(l);
    text_.push_back('\n');
    now_ms_ += ms;
    events_ += events;
    return *this;
}

Script& Script::key(std::string_view name) { return line("key " + std::string(name), 1, 1); }

// One millisecond and one event a character: "cat" adds 3 to both.
Script& Script::type(std::string_view text) {
    const int n = static_cast<int>(text.size());
    return line("type " + std::string(text), n, n);
}

Script& Script::mouse(int x, int y, bool half) {
    return line("mouse " + std::to_string(x) + (half ? ".5 " : " ") + std::to_string(y), 1, 1);
}

Script& Script::press(std::string_view button) { return line("press " + std::string(button), 1, 1); }
Script& Script::release(std::string_view button) { return line("release " + std::string(button), 1, 1); }

Script& Script::wait(int ms) { return ms > 0 ? line("wait " + std::to_string(ms), ms, 0) : *this; }

// With the clock at 30, until(100) waits 70; once the time is reached or passed, nothing is
// written.
Script& Script::until(int ms) { return wait(ms - now_ms_); }

Script& Script::dump(std::string_view file) { return line("dump " + std::string(file), 1, 0); }
Script& Script::shot(std::string_view file) { return line("shot " + std::string(file), 1, 0); }
Script& Script::comment(std::string_view text) { return line("# " + std::string(text), 0, 0); }

// An until() inside more is already a fixed wait, so it keeps its length, not its moment, when
// joined here.
Script& Script::then(const Script& more) {
    text_ += more.text_;
    now_ms_ += more.now_ms_;
    events_ += more.events_;
    return *this;
}

Script& Script::file_command(std::string_view command, std::string_view name, int prompt_ms, int done_ms) {
    return key(command).wait(prompt_ms).type(name).key("Enter").wait(done_ms);
}

}  // namespace testing_support
