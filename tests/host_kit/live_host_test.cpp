// The live hosts' core driven by a fake platform: input at given real times, the program played
// by calls to the machine as the programs make them, and what the program is handed and when
// read back from the recording the core writes (which is what a replay hands over) or from the
// machine itself. The fake's real clock moves only where the core sleeps, or where a test says
// the program computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host_headless/headless_host.h"
#include "host_kit/live_host.h"
#include "host_kit/recorder.h"
#include "pc/timing.h"
#include "support/files.h"
#include "support/run.h"

namespace {

using host_kit::HostKey;
using host_kit::KeyEvent;
using host_kit::LiveHost;
using pc::PollKind;

constexpr std::uint64_t ms = 1'000'000;
constexpr std::uint16_t usage_a = 0x04, usage_f12 = 0x45;

// Num Lock on, as the machine starts.
KeyEvent key(std::uint16_t usage, char32_t printed = 0, host_kit::KeyMods mods = {.num_lock = true}) {
    return {.usage = usage, .printed = printed, .mods = mods, .remap = std::nullopt};
}

class FakePlatform final : public host_kit::LivePlatform {
public:
    struct Input {
        std::uint64_t at_ns;
        std::function<void(LiveHost&)> give;
    };
    std::uint64_t now = host_kit::live_clock_start_ns();
    std::uint64_t ends_early_ns = 0;  // a sleep that has longer to go ends this long before its deadline
    std::vector<Input> inputs;        // in order of time
    LiveHost* live = nullptr;
    std::vector<std::uint64_t> shown;  // the real times of the pictures shown
    std::vector<bool> shown_black;
    std::vector<HostKey> host_keys;
    std::uint64_t revealed_at = 0;
    int sleeps = 0;

    std::uint64_t real_ns() override { return now; }
    void pump() override {
        while (next_ < inputs.size() && inputs[next_].at_ns <= now) inputs[next_++].give(*live);
    }
    // As a window sleeps: until the deadline or the next event, whichever is first.
    void sleep(std::uint64_t deadline_ns, bool) override {
        ++sleeps;
        std::uint64_t to = deadline_ns > now + ends_early_ns ? deadline_ns - ends_early_ns : deadline_ns;
        if (next_ < inputs.size()) to = std::min(to, inputs[next_].at_ns);
        now = std::max(now, to);
        pump();
    }
    void show(pixels::Image& picture) override {
        shown.push_back(now);
        shown_black.push_back(std::all_of(picture.pixels.begin(), picture.pixels.end(), [](std::uint32_t p) { return p == 0; }));
    }
    void reveal() override { revealed_at = now; }
    void host_key(HostKey k) override { host_keys.push_back(k); }
    void speaker(std::uint32_t) override {}

private:
    std::size_t next_ = 0;
};

class Live : public testing::Test {
protected:
    Live() { platform.live = &live; }

    void at(std::uint64_t t_ns, std::function<void(LiveHost&)> give) { platform.inputs.push_back({t_ns, std::move(give)}); }
    void tap(std::uint64_t t_ns, std::uint16_t usage, char32_t printed) {
        at(t_ns, [=](LiveHost& h) { h.key_down(key(usage, printed)); });
        at(t_ns + 1 * ms, [=](LiveHost& h) { h.key_up(key(usage, printed)); });
    }
    void mouse_at(std::uint64_t t_ns, int x, int y, int buttons) {
        at(t_ns, [=](LiveHost& h) { h.mouse({x, y, buttons}); });
    }

    // The editor's main loop while nothing else happens: a mouse poll and a keyboard poll a pass,
    // until the real clock reaches `until_ns`; the passes it made.
    int editor_passes(std::uint64_t until_ns) {
        int passes = 0;
        while (platform.now < until_ns) {
            machine.poll_cost(PollKind::mouse, pc::bios_poll_ns);
            machine.poll_cost(PollKind::keyboard, pc::bios_poll_ns);
            ++passes;
        }
        return passes;
    }

    void start_recording() {
        path_ = testing_support::fresh_dir() / "session.script";
        std::string error;
        recorder_ = host_kit::Recorder::open(path_, "a test", error);
        ASSERT_TRUE(recorder_) << error;
        live.record_to(recorder_.get());
    }
    // The recording so far, less its first line, one string a line.
    std::vector<std::string> recorded() {
        std::vector<std::string> lines;
        std::string text = testing_support::text_file(path_);
        for (std::size_t start = text.find('\n') + 1, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    static std::string at_line(std::uint64_t t_ns) { return "at " + host_kit::script_time(t_ns); }

    FakePlatform platform;
    LiveHost live{platform, {.draw_period_ns = 16'666'667}};
    pc::Machine machine{live};

private:
    std::filesystem::path path_;
    std::unique_ptr<host_kit::Recorder> recorder_;
};

const std::uint64_t frame1 = pc::frame_start_ns(1), frame2 = pc::frame_start_ns(2);

TEST_F(Live, KeysGoInAtThePollOrWaitThatTakesThemStampedWithItsMoment) {
    start_recording();
    // A key during a delay goes in when the delay ends (here at the frame boundary it waits for
    // on the way); a key during a blocking read ends the read at the key's own moment.
    tap(15 * ms, usage_a, U'a');
    tap(40 * ms, 0x05, U'b');
    machine.wait_until(30 * ms);
    EXPECT_EQ(machine.keyboard().take(), pc::stored_word(pc::Key::a, {}));
    EXPECT_EQ(machine.wait_key_word(), pc::stored_word(pc::Key::b, {}));
    EXPECT_EQ(machine.now(), 40 * ms);
    EXPECT_EQ(recorded(), (std::vector<std::string>{at_line(frame2), "key a", "at 40.000000", "key b"}));
}

TEST_F(Live, APollLoopWaitsAfter64EmptyPollsUntilTheFrameOrAKeyItCanTake) {
    start_recording();
    for (int i = 1; i < host_kit::IdlePolls::before_waiting; ++i) machine.poll_cost(PollKind::keyboard, pc::bios_poll_ns);
    EXPECT_EQ(machine.now(), 63 * pc::bios_poll_ns) << "63 empty polls each cost their time, no more";
    machine.poll_cost(PollKind::keyboard, pc::bios_poll_ns);
    EXPECT_EQ(machine.now(), frame1) << "the 64th lasts until the frame boundary";

    // A mouse state does not end a keyboard poll's wait; a key does, at its moment.
    mouse_at(20 * ms, 100, 50, 0);
    tap(21 * ms, usage_a, U'a');
    machine.poll_cost(PollKind::keyboard, pc::bios_poll_ns);
    EXPECT_EQ(machine.now(), 21 * ms);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"at 21.000000", "key a"}));
}

TEST_F(Live, WhileAButtonIsHeldTheMousePollWaitsForEachMoveAndTheKeyboardPollNever) {
    start_recording();
    mouse_at(13 * ms, 100, 50, 1);  // pressed while the loop's keyboard poll waits for the frame
    mouse_at(20 * ms, 110, 50, 1);
    mouse_at(25 * ms, 120, 50, 1);
    mouse_at(40 * ms, 120, 50, 0);
    const int passes = editor_passes(45 * ms);
    const std::string pressed = at_line(frame1 + pc::bios_poll_ns);  // the loop's first mouse poll after the frame
    EXPECT_EQ(recorded(), (std::vector<std::string>{pressed, "mouse 50 50", pressed, "press left",  //
                                                    "at 20.000000", "mouse 55 50",                  //
                                                    "at 25.000000", "mouse 60 50",                  //
                                                    "at 40.000000", "mouse 60 50", "at 40.000000", "release left"}));
    // Each state it took starts a new run of 32 passes before the loop waits again: a held
    // stroke costs a few passes a move, not one every 10 us of the machine's clock.
    EXPECT_LT(passes, 8 * host_kit::IdlePolls::before_waiting) << passes;
}

// What the editor's loop sees of the mouse: each state it reads, with the moment of the poll.
struct Seen {
    std::uint64_t t_ns;
    int x, y, buttons;
    friend bool operator==(const Seen&, const Seen&) = default;
};
std::vector<Seen> editor_sees(pc::Machine& m, std::uint64_t until_ns) {
    std::vector<Seen> seen;
    while (m.now() < until_ns) {
        m.poll_cost(PollKind::mouse, pc::bios_poll_ns);
        const pc::Mouse& mouse = m.mouse();
        if (seen.empty() || mouse.x != seen.back().x || mouse.y != seen.back().y || mouse.buttons != seen.back().buttons)
            seen.push_back({m.now(), mouse.x, mouse.y, mouse.buttons});
        m.poll_cost(PollKind::keyboard, pc::bios_poll_ns);
    }
    return seen;
}

TEST_F(Live, AStrokeRecordedLivePlaysAgainHeadlessWithEveryMoveAtTheSameMoment) {
    start_recording();
    mouse_at(13 * ms, 100, 50, 0);
    mouse_at(16 * ms, 100, 50, 1);
    for (int i = 1; i <= 12; ++i) mouse_at(16 * ms + i * 3'100'000, 100 + 4 * i, 50 + i, 1);
    mouse_at(60 * ms, 148, 62, 0);
    const std::vector<Seen> live_seen = editor_sees(machine, 80 * ms);
    ASSERT_EQ(live_seen.size(), 16u) << "where the driver starts, the first state, the press, 12 moves, the release";

    std::string text;
    for (const std::string& line : recorded()) text += line + "\n";
    auto script = headless::parse_script(text);
    ASSERT_TRUE(std::holds_alternative<headless::Script>(script)) << text;
    headless::HeadlessHost replay(std::get<headless::Script>(std::move(script)));
    pc::Machine m(replay);
    EXPECT_EQ(editor_sees(m, 80 * ms), live_seen) << text;
}

TEST_F(Live, AProgramThatFallsFarBehindHasItsClockPulledUpAndTheRecordingSaysSo) {
    struct Case {
        std::uint64_t computes_ns;  // what the program spends between its two waits
        bool pulled_up;
    };
    for (const Case c : {Case{200 * ms, false}, Case{300 * ms, true}}) {
        FakePlatform p;
        LiveHost h(p, {});
        p.live = &h;
        pc::Machine m(h);
        const std::filesystem::path path = testing_support::fresh_dir() / "behind.script";
        std::string error;
        auto recorder = host_kit::Recorder::open(path, "a test", error);
        ASSERT_TRUE(recorder) << error;
        h.record_to(recorder.get());

        m.wait_until(20 * ms);
        p.now += c.computes_ns;
        m.wait_until(25 * ms);
        const std::uint64_t real = p.now;
        // Behind, but not far: the clock stays the machine's, and the waits run without
        // sleeping until it has caught up.
        EXPECT_EQ(m.now(), c.pulled_up ? real : 25 * ms) << c.computes_ns;
        EXPECT_EQ(testing_support::text_file(path).find("pulled up") != std::string::npos, c.pulled_up)
            << testing_support::text_file(path);
    }
}

TEST_F(Live, AProgramThatRunsAheadSleepsUntilTheRealClockHasCaughtUp) {
    // Retrace port reads never wait for input; 30 ms of them start 12 ms behind the real clock.
    for (int i = 0; i < 30'000; ++i) {
        machine.poll_cost(PollKind::port, pc::port_read_ns);
        ASSERT_LE(live.machine_ns(), platform.now + host_kit::ahead_slack_ns) << i;
    }
    EXPECT_GE(platform.now, 30 * ms - host_kit::ahead_slack_ns);
}

TEST_F(Live, AHeldKeyRepeatsAtTheKeyboardsRateUntilReleasedOrAnotherKeyGoesDown) {
    struct Case {
        const char* what;
        std::function<void(LiveHost&)> at_800ms;  // what happens at 800 ms
        int repeats_after;                        // repeats after 800 ms, up to 1 s
        std::vector<HostKey> host_keys = {};
    };
    const Case cases[] = {
        {"held on", [](LiveHost&) {}, 2},
        {"released", [](LiveHost& h) { h.key_up(key(usage_a, U'a')); }, 0},
        {"F12 down", [](LiveHost& h) { h.key_down(key(usage_f12)); }, 0, {HostKey::screenshot}},
        {"Ctrl+B down", [](LiveHost& h) { h.key_down(key(0x05, U'b', {.ctrl = true})); }, 0},
        {"Shift down", [](LiveHost& h) { h.key_down(key(0xE1, 0, {.shift = true})); }, 0},
        {"focus lost", [](LiveHost& h) { h.focus_lost(); }, 0},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        LiveHost h(p, {});
        p.live = &h;
        pc::Machine m(h);
        p.inputs = {{20 * ms, [](LiveHost& l) { l.key_down(key(usage_a, U'a')); }}, {800 * ms, c.at_800ms}};
        std::vector<std::uint64_t> taken;
        while (p.now < 1000 * ms) {
            m.wait_until(m.now() + 5 * ms);
            while (m.keyboard().take()) taken.push_back(m.now());
        }
        std::vector<std::uint64_t> expected = {20 * ms};
        for (std::uint64_t t = 20 * ms + host_kit::typematic_delay_ns; t < 800 * ms; t += host_kit::typematic_period_ns)
            expected.push_back(t);
        for (int i = 0; i < c.repeats_after; ++i) expected.push_back(expected.back() + host_kit::typematic_period_ns);
        // Each key is found by the program at the end of the 5 ms wait it came in.
        ASSERT_EQ(taken.size(), expected.size()) << c.what;
        for (std::size_t i = 0; i < taken.size(); ++i) {
            EXPECT_GE(taken[i], expected[i]) << c.what << " key " << i;
            EXPECT_LT(taken[i], expected[i] + 5 * ms + 1) << c.what << " key " << i;
        }
        EXPECT_EQ(p.host_keys, c.host_keys) << c.what;
    }
}

TEST_F(Live, TheRepeatsOfAKeyGivenWithShiftByPixaneKeysKeepTheShift) {
    // '=' given as '+' ('=:+'): the PC's + is Shift with its = key.
    at(20 * ms, [](LiveHost& h) {
        KeyEvent e = key(0x2E, U'=');
        e.remap = pc::NamedKey{pc::Key::equals, true};
        h.key_down(e);
    });
    const auto plus = pc::stored_word(pc::Key::equals, {.shift = true});
    machine.wait_until(600 * ms);
    int pluses = 0;
    while (const auto w = machine.keyboard().take()) pluses += w == plus;
    EXPECT_EQ(pluses, 2) << "the press and its first repeat";
}

TEST_F(Live, PicturesShowFromTheFirstThatIsNotBlackAtTheDisplaysPace) {
    machine.set_mode(pc::VideoMode::graphics320x200);
    machine.wait_until(pc::frame_start_ns(10));
    EXPECT_TRUE(platform.shown.empty()) << "the black screen the machine starts with";
    // A picture that changes at every frame from here on, for a second.
    const std::uint64_t from = platform.now;
    for (std::uint64_t f = 10; f < 80; ++f) {
        machine.video().write(static_cast<int>(f), 15);
        machine.wait_until(pc::frame_start_ns(f + 1));
    }
    ASSERT_FALSE(platform.shown.empty());
    EXPECT_FALSE(platform.shown_black.front());
    EXPECT_GT(platform.shown.front(), from);
    const double seconds = static_cast<double>(platform.now - from) / 1e9;
    // After a rest the pace lets two pictures through at once, then one a refresh.
    EXPECT_LE(platform.shown.size(), static_cast<std::size_t>(seconds * 60 + 2)) << "at most one picture a refresh";
    EXPECT_GE(platform.shown.size(), static_cast<std::size_t>(seconds * 60 - 1)) << "and one at every refresh";
    for (std::size_t i = 2; i < platform.shown.size(); ++i)
        EXPECT_GE(platform.shown[i] - platform.shown[i - 2], 16'666'667u) << "no bursts, picture " << i;
}

TEST_F(Live, APictureThatStaysBlackIsRevealedAfterAQuarterOfASecond) {
    machine.set_mode(pc::VideoMode::graphics320x200);
    const std::uint64_t start = platform.now;
    machine.wait_until(400 * ms);
    EXPECT_TRUE(platform.shown.empty());
    EXPECT_GE(platform.revealed_at, start + host_kit::show_black_after_ns);
    EXPECT_LT(platform.revealed_at, start + host_kit::show_black_after_ns + 17 * ms);
}

TEST_F(Live, ASleepThatEndsEarlyWithinThePlatformsToleranceEndsTheWaitAtItsDeadline) {
    struct Case {
        std::uint64_t tolerance_ns;
        int sleeps;  // for one wait of 5 ms
    };
    for (const Case c : {Case{0, 2}, Case{1 * ms, 1}}) {
        FakePlatform p;
        p.ends_early_ns = 500'000;
        LiveHost h(p, {.wake_early_ns = c.tolerance_ns});
        p.live = &h;
        pc::Machine m(h);
        m.wait_until(frame1);
        p.sleeps = 0;
        m.wait_until(frame1 + 5 * ms);
        EXPECT_EQ(m.now(), frame1 + 5 * ms);
        EXPECT_EQ(p.sleeps, c.sleeps) << c.tolerance_ns;
    }
}

}  // namespace
