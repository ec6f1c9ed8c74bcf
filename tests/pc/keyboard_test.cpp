/*
 * Checks how a key press becomes a BIOS key word and how a program receives it. A key and its
 * modifier state go through stored_word, then function00_word, and either step can yield nothing;
 * the KeyWords tests call these two directly. The KeyboardTest tests queue input by a boot script
 * or by press, then read keys with getch or bioskey and the mouse by int 33h. Scripted events have
 * times on the machine's clock, so a read has to wait or poll until they are due.
 */
#include <fstream>
#include <sstream>

#include "support/machine_fixture.h"

#include "dos.h"
#include "pc/keys.h"
#include "support/run.h"

using testing_support::MachineTest;
using pc::Key;

namespace {

// Folds both stages into one number for the table of cases: 0 when the key stores nothing, FFFFh
// when a word is stored but function 00h does not hand it out, as for F11.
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
    // The high byte is the scan code and the low byte the character: 1E61h is key 1Eh giving 'a'.
    // Shift and Caps Lock together cancel out for a letter. Keypad 8 gives its digit without Num
    // Lock being set here, so KeyState starts with it on.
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

// Every key of the table of US key words the tests carry, as the scripts name it.
TEST(KeyWords, AgreeWithTheTableOfBiosWords) {
    std::istringstream in(testing_support::text_file(testing_support::data_file("bios-key-words.txt")));
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string word, name;
        fields >> word >> name;
        const auto named = pc::key_from_name(name);
        ASSERT_TRUE(named.has_value()) << "the scripts have no key " << name;
        pc::KeyState state;
        // A name can bring its own shift, and the flags that follow may add to the state.
        state.shift = named->shift;
        for (std::string flag; fields >> flag;) {
            if (flag == "shift") state.shift = true;
            else if (flag == "numlock-off") state.num_lock = false;
            else ADD_FAILURE() << "unknown state " << flag << " in: " << line;
        }
        const auto stored = pc::stored_word(named->key, state);
        const auto taken = stored ? pc::function00_word(*stored) : std::nullopt;
        if (word == "none") {
            EXPECT_FALSE(taken.has_value()) << line;
        } else {
            ASSERT_TRUE(taken.has_value()) << line;
            EXPECT_EQ(*taken, std::stoul(word, nullptr, 16)) << line;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the table is empty";
}

class KeyboardTest : public MachineTest {};

TEST_F(KeyboardTest, GetchGivesZeroThenTheScanCodeOfAnExtendedKey) {
    boot("key F1\nkey Up\nkey a\n");
    // F1 is the word 3B00h: its zero low byte is returned first and the scan code is kept for the
    // next call.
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
    // There is no delay in the loop; it ends only because polling lets the machine's clock run on
    // to the key.
    while (dos::bioskey(1) == 0) {
    }
    EXPECT_EQ(dos::bioskey(1), 0x4E2B);
    EXPECT_EQ(dos::bioskey(1), 0x4E2B);
    EXPECT_EQ(dos::bioskey(0), 0x4E2B);
    EXPECT_EQ(m().keyboard().size(), 0);
}

TEST_F(KeyboardTest, AFullBufferDropsFurtherKeys) {
    for (int i = 0; i < 20; ++i) m().press(Key::d1 , false);
    // The BIOS ring has 16 slots and keeps one free to tell full from empty, so 5 of the 20
    // presses are lost.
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
    // Long enough to pass the events at 1 ms but not the release 5 ms later. Column 319.5 is
    // doubled to 639; left is bit 0 and middle bit 2, so the buttons read 1 + 4 = 5.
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
