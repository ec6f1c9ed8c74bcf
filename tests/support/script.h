#pragma once
// The one builder of headless scripts: each command a call, the script's own clock kept as the
// host keeps it (a wait moves it on by its length, every other command by 1 ms, a typed text by
// 1 ms a character), the input events counted. The editor's steps (support/editor_steps.h) are
// built on it.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "support/run.h"

namespace testing_support {

class Script {
public:
    // --- the commands -------------------------------------------------------------------------
    Script& key(std::string_view name);
    Script& type(std::string_view text);  // one key event a character
    // With half, the driver position is 2x + 1 rather than 2x.
    Script& mouse(int x, int y, bool half = false);
    Script& press(std::string_view button = "left");
    Script& release(std::string_view button = "left");
    Script& wait(int ms);  // nothing for ms <= 0
    // Waits until the script's clock reads `ms` (nothing when it is past).
    Script& until(int ms);
    Script& dump(std::string_view file);
    Script& shot(std::string_view file);
    Script& comment(std::string_view text);
    // Another script's commands, its clock and events with them.
    Script& then(const Script& more);

    // --- steps made of them -------------------------------------------------------------------
    // A key, then time for the loop to take it.
    Script& key(std::string_view name, int wait_ms) { return key(name).wait(wait_ms); }
    // A button pressed where the mouse is, held for hold_ms, released, then after_ms.
    Script& click(std::string_view button, int hold_ms, int after_ms) {
        return press(button).wait(hold_ms).release(button).wait(after_ms);
    }
    // The editor's file commands: s or l, the name typed, Enter.
    Script& save_as(std::string_view name, int prompt_ms, int done_ms) { return file_command("s", name, prompt_ms, done_ms); }
    Script& load(std::string_view name, int prompt_ms, int done_ms) { return file_command("l", name, prompt_ms, done_ms); }

    // --- what was built -----------------------------------------------------------------------
    int now() const { return now_ms_; }
    long events() const { return events_; }
    const std::string& text() const { return text_; }
    operator const std::string&() const { return text_; }

    // Runs build/<program> on this script (in `dir`, a fresh one when empty).
    Run run(const std::string& program, std::filesystem::path dir = {}) const {
        return run_script(program, text_, std::move(dir));
    }

private:
    Script& line(std::string_view l, int ms, long events);
    Script& file_command(std::string_view command, std::string_view name, int prompt_ms, int done_ms);

    std::string text_;
    int now_ms_ = 0;
    long events_ = 0;
};

// Scripts joined, the clock and the events with them; joined with text, they are text.
inline Script operator+(Script a, const Script& b) { return std::move(a.then(b)); }
inline std::string operator+(std::string a, const Script& b) { return a += b.text(); }
inline std::string operator+(const Script& a, std::string_view b) { return a.text() + std::string(b); }

}  // namespace testing_support
