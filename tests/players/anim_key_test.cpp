// anim ends on a waiting key and leaves it unread for whoever runs next.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/machine_fixture.h"
#include "support/run.h"

namespace {

class AnimKey : public testing_support::MachineTest {};

TEST_F(AnimKey, TheKeyThatEndsItStaysInTheBuffer) {
    const auto dir = testing_support::fresh_dir();
    std::filesystem::current_path(dir);  // no mirx1.std: the demo runs black
    boot("frames 4\nkey x\n");
    EXPECT_EQ(pc::run_program(m()), 0);
    const auto waiting = m().keyboard().peek();
    ASSERT_TRUE(waiting.has_value());
    EXPECT_EQ(*waiting & 0xFF, 'x');
    EXPECT_EQ(m().video().mode(), pc::VideoMode::text80x25);
}

}  // namespace
