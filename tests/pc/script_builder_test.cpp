// The tests' script builder and the editor's steps, read back by the headless host: the clock the
// builder keeps (which the animation tests place their dumps by) and the events it counts (which
// the soak sizes its sessions by) are the host's own, however the steps are joined.
#include <gtest/gtest.h>

#include <cstdint>
#include <variant>

#include "host_headless/script.h"
#include "support/editor_steps.h"

namespace {

using headless::Op;
using testing_support::EditorSteps;
using testing_support::Script;

constexpr std::uint64_t ms = 1'000'000;

headless::Script read_back(const Script& s) {
    auto r = headless::parse_script(s.text());
    EXPECT_TRUE(std::holds_alternative<headless::Script>(r)) << s.text();
    return std::holds_alternative<headless::Script>(r) ? std::get<headless::Script>(r) : headless::Script{};
}

TEST(ScriptBuilder, ItsClockAndItsEventsAreTheHosts) {
    // Every timing different, so that a step that waits the wrong one shows.
    const EditorSteps editor{{.start_ms = 7, .key_ms = 11, .move_ms = 13, .hold_ms = 17, .drag_ms = 3,
                              .release_ms = 19, .prompt_ms = 23, .file_ms = 29, .quit_ms = 31},
                             {.x = 300, .y = 150, .after_clicks = true}};
    Script s = editor.start() + editor.keys("KP+", 2) + editor.stroke("right", {{0, 0}, {3, 4}, {15, 15}});
    s.then(editor.pick_colour(253)).dump("d.bin");
    s = s + editor.save_as("abc") + editor.rest();
    const int marked_ms = s.now() + 50;
    s.until(marked_ms).key("x");
    s = s + editor.load("abc") + editor.paint_cell(15, 0) + editor.quit();
    s.wait(5);  // the host's end is then the time after the last command, as the builder's now()

    const headless::Script host = read_back(s);
    EXPECT_EQ(host.end_ns, static_cast<std::uint64_t>(s.now()) * ms);
    long events = 0;
    bool marked_found = false;
    for (const headless::Command& c : host.commands) {
        events += c.op == Op::type ? static_cast<long>(c.text.size()) : c.op == Op::dump ? 0 : 1;
        marked_found = marked_found || (c.time_ns == static_cast<std::uint64_t>(marked_ms) * ms && c.op == Op::key);
    }
    EXPECT_EQ(events, s.events());
    EXPECT_TRUE(marked_found) << "until() puts the next command at the time it names";
    // Every press lasts long enough for a pass of the editor's loop to see it.
    for (std::size_t i = 0; i < host.commands.size(); ++i) {
        if (host.commands[i].op != Op::press) continue;
        for (std::size_t k = i + 1; k < host.commands.size(); ++k) {
            if (host.commands[k].op != Op::release) continue;
            EXPECT_GE(host.commands[k].time_ns - host.commands[i].time_ns, 17 * ms) << "the press at line " << host.commands[i].line;
            break;
        }
    }
}

}  // namespace
