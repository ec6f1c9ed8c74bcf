#include <fstream>
#include <sstream>

#include "machine_fixture.h"

#include "dos.h"
#include "pc/keys.h"
#include "support/run.h"

using testing_support::MachineTest;
using pc::Key;

namespace {

std::uint16_t word00(Key key, pc::KeyState state = {}) {
    auto stored = pc::stored_word(key, state);
    if (!stored) return 0;
    return pc::function00_word(*stored).value_or(0xFFFF);
}

}  // namespace

TEST(KeyWords, MatchTheUsKeyboardOfTheBios) {
    struct Case {
        Key key;
        bool shift;
        bool caps;
        std::uint16_t word;
    };
    const Case cases[] = {
        {Key::a, false, false, 0x1E61}, {Key::a, true, false, 0x1E41}, {Key::a, false, true, 0x1E41},
        {Key::a, true, true, 0x1E61},   {Key::d1, false, true, 0x0231}, {Key::d1, true, false, 0x0221},
        {Key::equals, true, false, 0x0D2B}, {Key::minus, false, false, 0x0C2D},
        {Key::kp_plus, false, false, 0x4E2B}, {Key::kp_minus, false, false, 0x4A2D},
        {Key::escape, false, false, 0x011B}, {Key::enter, false, false, 0x1C0D},
        {Key::kp_enter, false, false, 0x1C0D}, {Key::kp_divide, false, false, 0x352F},
        {Key::f1, false, false, 0x3B00}, {Key::f8, false, false, 0x4200},
        {Key::up, false, false, 0x4800}, {Key::page_down, false, false, 0x5100},
        {Key::kp8, false, false, 0x4838}, {Key::kp8, true, false, 0x4800},
        {Key::f11, false, false, 0xFFFF}, {Key::f12, false, false, 0xFFFF},
    };
    for (const Case& c : cases) {
        pc::KeyState state;
        state.shift = c.shift;
        state.caps_lock = c.caps;
        EXPECT_EQ(word00(c.key, state), c.word) << "key " << int(c.key) << " shift " << c.shift << " caps " << c.caps;
    }
}

// Every word of the reference table of US key words, where this checkout has it beside it.
TEST(KeyWords, AgreeWithTheReferenceTable) {
    const auto dir = testing_support::shared_reference_dir();
    if (dir.empty()) GTEST_SKIP() << "no reference data beside this checkout";
    std::ifstream in(dir / "bios-keys.tsv");
    std::map<std::string, std::pair<Key, pc::KeyState>> names;
    auto plain = [](Key k) { return std::make_pair(k, pc::KeyState{}); };
    auto shifted = [](Key k) { pc::KeyState s; s.shift = true; return std::make_pair(k, s); };
    for (char c = 'a'; c <= 'z'; ++c) {
        names[std::string(1, c)] = plain(static_cast<Key>(c - 'a'));
        names[std::string(1, static_cast<char>(c - 32))] = shifted(static_cast<Key>(c - 'a'));
    }
    names["Esc"] = plain(Key::escape);
    names["F1"] = plain(Key::f1);
    names["F10"] = plain(Key::f10);
    names["Grey Up"] = plain(Key::up);
    names["Grey PgDn"] = plain(Key::page_down);
    names["Keypad +"] = plain(Key::kp_plus);
    names["Keypad -"] = plain(Key::kp_minus);
    names["Keypad Enter"] = plain(Key::kp_enter);
    names["Keypad 8 (NumLock on)"] = plain(Key::kp8);
    names["Shift+= (+)"] = shifted(Key::equals);
    names["Backspace"] = plain(Key::backspace);
    names["Space"] = plain(Key::space);
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string name, w00;
        std::getline(fields, name, '\t');
        std::getline(fields, w00, '\t');
        auto it = names.find(name);
        if (it == names.end()) continue;
        const std::uint16_t want = static_cast<std::uint16_t>(std::stoul(w00, nullptr, 16));
        EXPECT_EQ(word00(it->second.first, it->second.second), want) << name;
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(names.size()));
}

class KeyboardTest : public MachineTest {};

TEST_F(KeyboardTest, GetchGivesZeroThenTheScanCodeOfAnExtendedKey) {
    boot("key F1\nkey Up\nkey a\n");
    EXPECT_EQ(dos::getch(), 0);
    EXPECT_TRUE(dos::kbhit()) << "the second code waits";
    EXPECT_EQ(dos::getch(), 0x3B);
    EXPECT_EQ(dos::getch(), 0);
    EXPECT_EQ(dos::getch(), 0x48);  // grey Up: never E0h
    EXPECT_EQ(dos::getch(), 'a');
}

TEST_F(KeyboardTest, BioskeyPeeksWithoutTakingAndTakesTheWholeWord) {
    boot("key KP+\n");
    EXPECT_EQ(dos::bioskey(1), 0) << "nothing yet at time 0";
    while (dos::bioskey(1) == 0) {
    }
    EXPECT_EQ(dos::bioskey(1), 0x4E2B);
    EXPECT_EQ(dos::bioskey(1), 0x4E2B);
    EXPECT_EQ(dos::bioskey(0), 0x4E2B);
    EXPECT_EQ(m().keyboard().size(), 0);
}

TEST_F(KeyboardTest, AFullBufferDropsFurtherKeys) {
    for (int i = 0; i < 20; ++i) m().press(Key::d1 , false);
    EXPECT_EQ(m().keyboard().size(), 15);
    EXPECT_FALSE(m().press(Key::d2, false));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(dos::bioskey(0), 0x0231);
    EXPECT_EQ(dos::bioskey(1), 0);
}

TEST_F(KeyboardTest, F11AndF12NeverReachTheProgram) {
    boot("key F11\nkey F12\nkey x\n");
    EXPECT_EQ(dos::getch(), 'x');
}

TEST_F(KeyboardTest, CapsLockInvertsShiftForLettersOnly) {
    boot("key CapsLock\nkey a\nkey A\nkey 1\nkey CapsLock\nkey a\n");
    EXPECT_EQ(dos::getch(), 'A');
    EXPECT_EQ(dos::getch(), 'a');
    EXPECT_EQ(dos::getch(), '1');
    EXPECT_EQ(dos::getch(), 'a');
}

TEST_F(KeyboardTest, MouseReportsHalfPixelsAndButtonBits) {
    boot("wait 1\nmouse 319.5 199\npress left\npress middle\nwait 5\nrelease left\n");
    dos::REGS r;
    r.ax = 0;
    dos::int86(0x33, r, r);
    EXPECT_EQ(r.ax, 0xFFFF);
    r.ax = 3;
    dos::int86(0x33, r, r);
    EXPECT_EQ(r.cx, 320) << "reset centres the pointer";
    EXPECT_EQ(r.dx, 100);
    dos::delay(3);
    r.ax = 3;
    dos::int86(0x33, r, r);
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 199);
    EXPECT_EQ(r.bx, 5);
    dos::delay(10);
    r.ax = 3;
    dos::int86(0x33, r, r);
    EXPECT_EQ(r.bx, 4);
}

TEST_F(KeyboardTest, NoMouseDriverReportsZeroOnReset) {
    boot("host nomouse\n");
    dos::REGS r;
    dos::int86(0x33, r, r);
    EXPECT_EQ(r.ax, 0);
}
