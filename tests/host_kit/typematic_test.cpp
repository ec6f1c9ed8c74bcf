/*
 * Drives a Typematic with explicit times in nanoseconds, so no test has to wait. A key press
 * starts the delay, take_due() hands over the repeats that have fallen due since it was last
 * asked, and releasing the held key ends them.
 */
#include <gtest/gtest.h>

#include "host_kit/typematic.h"

using pc::Key;
using host_kit::Typematic;

TEST(Typematic, RepeatsTheHeldKeyAfterTheDelayAtTheKeyboardsRate) {
    constexpr std::uint64_t down = 1'000'000'000;
    struct Case {
        std::uint64_t at_ns;
        int repeats_so_far;
    };
    const Case cases[] = {
        {down, 0},
        {down + host_kit::typematic_delay_ns - 1, 0},
        {down + host_kit::typematic_delay_ns, 1},
        {down + host_kit::typematic_delay_ns + host_kit::typematic_period_ns - 1, 1},
        {down + host_kit::typematic_delay_ns + host_kit::typematic_period_ns, 2},
        {down + 1'500'000'000, 11},  // 10.9 a second after the first
    };
    for (const Case& c : cases) {
        // Taking repeats uses them up, so each case needs its own object to count from the press.
        Typematic t;
        t.key_down(Key::kp_plus, down);
        EXPECT_EQ(t.take_due(c.at_ns), c.repeats_so_far) << c.at_ns;
        EXPECT_EQ(t.take_due(c.at_ns), 0) << "repeats are taken once";
    }
}

TEST(Typematic, OnlyTheLastKeyPressedRepeatsUntilItIsReleased) {
    Typematic t;
    t.key_down(Key::a, 0);
    t.key_down(Key::b, 100'000'000);
    t.key_up(Key::a);  // releasing the earlier key does not stop the later one
    ASSERT_EQ(t.held(), Key::b);
    // The delay runs from the press of b, not from that of a.
    EXPECT_EQ(t.next_ns(), 100'000'000 + host_kit::typematic_delay_ns);
    EXPECT_EQ(t.take_due(100'000'000 + host_kit::typematic_delay_ns), 1);
    t.key_up(Key::b);
    EXPECT_FALSE(t.next_ns().has_value());
    EXPECT_EQ(t.take_due(10'000'000'000), 0);
}
