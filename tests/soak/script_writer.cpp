/*
 * Appends commands to the script text, one per line, and keeps the event count beside it. The
 * other methods reach the text through line(), whose flag says whether the command counts as one
 * event.
 */
#include "script_writer.h"

namespace soak {

void ScriptWriter::line(std::string_view l, bool event) {
    text_.append(l);
    text_.push_back('\n');
    if (event) ++events_;
}

void ScriptWriter::key(std::string_view name) { line("key " + std::string(name), true); }

void ScriptWriter::escape_declined() {
    key("Esc");
    key("n");
}

// A single line but one event per character, so the length is added here and line() gets false:
// "abc" adds 3.
void ScriptWriter::type(std::string_view text) {
    line("type " + std::string(text), false);
    events_ += static_cast<long>(text.size());
}

void ScriptWriter::mouse(int x, int y, bool half) {
    line("mouse " + std::to_string(x) + (half ? ".5 " : " ") + std::to_string(y), true);
}

void ScriptWriter::press(std::string_view button) { line("press " + std::string(button), true); }
void ScriptWriter::release(std::string_view button) { line("release " + std::string(button), true); }
void ScriptWriter::wait(int ms) {
    if (ms > 0) line("wait " + std::to_string(ms), false);
}
void ScriptWriter::dump(std::string_view file) { line("dump " + std::string(file), false); }
void ScriptWriter::comment(std::string_view text) { line("# " + std::string(text), false); }

}  // namespace soak
