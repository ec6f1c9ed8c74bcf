// The recorder writes what the headless host's parser reads back to the same inputs at the same
// nanoseconds: the round trip is the test.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "host_headless/script.h"
#include "host_kit/recorder.h"
#include "support/files.h"
#include "support/run.h"

namespace fs = std::filesystem;
using headless::Op;

namespace {

headless::Script parsed(const std::string& text) {
    auto r = headless::parse_script(text);
    if (auto* e = std::get_if<headless::ParseError>(&r)) {
        ADD_FAILURE() << "line " << e->line << ": " << e->message << "\n" << text;
        return {};
    }
    return std::get<headless::Script>(r);
}

}  // namespace

TEST(Recorder, WritesAScriptThatParsesBackToTheSameInputAtTheSameTimes) {
    const fs::path path = testing_support::fresh_dir() / "session.script";
    std::string error;
    {
        auto r = host_kit::Recorder::open(path, "pixane recorded\nby a test", error);
        ASSERT_TRUE(r) << error;
        r->key(1'234'567, pc::Key::a, true, false, true);            // A
        r->key(1'234'567, pc::Key::d3, true, false, true);           // # at the same moment
        r->key(2'000'000, pc::Key::f1, true, false, true);           // Shift+F1
        r->key(2'000'001, pc::Key::b, false, true, true);            // b with Caps Lock on
        r->key(2'000'002, pc::Key::kp7, false, true, false);         // keypad 7, NumLock now off
        r->mouse(3'000'005, {101, 50, 0});                           // an odd driver x: 50.5
        r->mouse(3'000'010, {101, 50, 1});                           // the left button down
        r->mouse(3'000'020, {639, 199, 3});                          // and the right
        r->mouse(3'000'030, {0, 0, 0});                              // both up
        r->end(9'000'000'000, 0);
    }
    const std::string text = testing_support::text_file(path);
    ASSERT_EQ(text.rfind("# pixane recorded by a test\n", 0), 0u) << text;
    const headless::Script s = parsed(text);

    struct Expected {
        Op op;
        std::uint64_t t_ns;
        pc::Key key = pc::Key::escape;
        bool shift = false;
        int x = 0, y = 0;
        pc::MouseButton button = pc::MouseButton::left;
    };
    const Expected expected[] = {
        {Op::key, 1'234'567, pc::Key::a, true},
        {Op::key, 1'234'567, pc::Key::d3, true},
        {Op::key, 2'000'000, pc::Key::f1, true},
        {Op::caps_lock, 2'000'001},
        {Op::key, 2'000'001, pc::Key::b, false},
        {Op::num_lock, 2'000'002},
        {Op::key, 2'000'002, pc::Key::kp7, false},
        {Op::mouse, 3'000'005, {}, false, 101, 50},
        {Op::mouse, 3'000'010, {}, false, 101, 50},
        {Op::press, 3'000'010, {}, false, 0, 0, pc::MouseButton::left},
        {Op::mouse, 3'000'020, {}, false, 639, 199},
        {Op::press, 3'000'020, {}, false, 0, 0, pc::MouseButton::right},
        {Op::mouse, 3'000'030, {}, false, 0, 0},
        {Op::release, 3'000'030, {}, false, 0, 0, pc::MouseButton::left},
        {Op::release, 3'000'030, {}, false, 0, 0, pc::MouseButton::right},
    };
    ASSERT_EQ(s.commands.size(), std::size(expected)) << text;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const headless::Command& c = s.commands[i];
        const Expected& e = expected[i];
        SCOPED_TRACE("command " + std::to_string(i) + "\n" + text);
        EXPECT_EQ(c.op, e.op);
        EXPECT_EQ(c.time_ns, e.t_ns);
        if (e.op == Op::key) {
            EXPECT_EQ(c.key, e.key);
            EXPECT_EQ(c.shift, e.shift);
        }
        if (e.op == Op::mouse) {
            EXPECT_EQ(c.x, e.x);
            EXPECT_EQ(c.y, e.y);
        }
        if (e.op == Op::press || e.op == Op::release) {
            EXPECT_EQ(c.button, e.button);
        }
    }
    // The script runs until the program ended, so that a replay is not cut short.
    EXPECT_EQ(s.end_ns, 9'000'000'000u);
}

// Stopped while the program goes on (the page's Stop), the script runs until the stop and says so;
// the first line is the hosts' shared one.
TEST(Recorder, AStoppedRecordingRunsUntilItsStop) {
    const fs::path path = testing_support::fresh_dir() / "stopped.script";
    std::string error;
    {
        auto r = host_kit::Recorder::open(path, host_kit::recording_comment("pixane", "the browser page", "2024-05-01 10:00:00 UTC", "=:KP+"), error);
        ASSERT_TRUE(r) << error;
        r->key(5'000'000, pc::Key::space, false, false, true);
        r->stop(7'500'000'000);
    }
    const std::string text = testing_support::text_file(path);
    EXPECT_EQ(text.rfind("# pixane recorded by the browser page on 2024-05-01 10:00:00 UTC; ", 0), 0u) << text;
    EXPECT_NE(text.find("; PIXANE_KEYS==:KP+; replay with PIXANE_HOST=headless PIXANE_SCRIPT=this-file pixane\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("# the recording was stopped here"), std::string::npos) << text;
    const headless::Script s = parsed(text);
    ASSERT_EQ(s.commands.size(), 1u) << text;
    EXPECT_EQ(s.end_ns, 7'500'000'000u);
}

TEST(Recorder, RefusesWhatCannotBeCreated) {
    const fs::path dir = testing_support::fresh_dir();
    // /dev/full takes the file's creation and refuses the first line, as a full disk does.
    for (const fs::path& path : {dir, dir / "no" / "such" / "folder.script", fs::path("/dev/full")}) {
        std::string error;
        EXPECT_FALSE(host_kit::Recorder::open(path, "x", error)) << path;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Every key in every state of Shift, Caps Lock and Num Lock, written down and read back, puts
// the same word into the BIOS buffer: what a recording names a key by loses nothing.
TEST(Recorder, EveryKeyPlaysBackAsTheWordItGave) {
    const fs::path path = testing_support::fresh_dir() / "keys.script";
    struct Pressed {
        pc::Key key;
        pc::KeyState state;
    };
    std::vector<Pressed> pressed;
    std::string error;
    {
        auto r = host_kit::Recorder::open(path, "every key", error);
        ASSERT_TRUE(r) << error;
        std::uint64_t t_ns = 0;
        for (int k = static_cast<int>(pc::Key::a); k <= static_cast<int>(pc::Key::kp_enter); ++k)
            for (int bits = 0; bits < 8; ++bits) {
                const pc::KeyState state{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
                pressed.push_back({static_cast<pc::Key>(k), state});
                r->key(t_ns += 1'000'000, pressed.back().key, state.shift, state.caps_lock, state.num_lock);
            }
    }
    const headless::Script s = parsed(testing_support::text_file(path));
    pc::KeyState locks;  // as the machine starts
    std::size_t next = 0;
    for (const headless::Command& c : s.commands) {
        if (c.op == Op::caps_lock) locks.caps_lock = !locks.caps_lock;
        if (c.op == Op::num_lock) locks.num_lock = !locks.num_lock;
        if (c.op != Op::key) continue;
        ASSERT_LT(next, pressed.size());
        const Pressed& p = pressed[next++];
        const pc::KeyState replayed{c.shift, locks.caps_lock, locks.num_lock};
        EXPECT_EQ(pc::stored_word(c.key, replayed), pc::stored_word(p.key, p.state))
            << "key " << static_cast<int>(p.key) << " shift " << p.state.shift << " caps " << p.state.caps_lock
            << " num " << p.state.num_lock;
    }
    EXPECT_EQ(next, pressed.size());
}
