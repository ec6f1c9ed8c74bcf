/*
 * Reports states to a MouseFeed, drains it through next() and compares what comes out with what
 * should survive. Moves with a button down and changes of buttons are kept one by one, while moves
 * with all buttons up join into the latest position. A state equal to the one before it yields
 * nothing, and a full feed gives up its oldest states.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host_kit/mouse_feed.h"

using host_kit::MouseFeed;
using host_kit::MouseState;

namespace {

std::vector<MouseState> drain(MouseFeed& feed) {
    std::vector<MouseState> seen;
    while (auto s = feed.next()) seen.push_back(*s);
    return seen;
}

}  // namespace

TEST(MouseFeed, AStrokeSeesEveryReportedPositionInOrder) {
    MouseFeed feed;
    const std::vector<MouseState> reported = {
        {100, 50, 1}, {102, 50, 1}, {104, 51, 1}, {110, 53, 1}, {110, 60, 1}, {110, 60, 0},
    };
    for (const MouseState& s : reported) feed.report(s);
    EXPECT_EQ(drain(feed), reported);
}

TEST(MouseFeed, MovesWithTheButtonsUpJoinUpToTheNextButtonChange) {
    MouseFeed feed;
    for (int x = 0; x < 40; x += 2) feed.report({x, 10, 0});
    feed.report({40, 12, 2});  // right button down
    feed.report({44, 12, 2});
    // The release stays apart from the moves after it: {44, 12, 0} is kept, and {50, 20, 0} gives
    // way to {60, 30, 0}.
    feed.report({44, 12, 0});
    feed.report({50, 20, 0});
    feed.report({60, 30, 0});
    const std::vector<MouseState> expected = {
        {38, 10, 0}, {40, 12, 2}, {44, 12, 2}, {44, 12, 0}, {60, 30, 0},
    };
    EXPECT_EQ(drain(feed), expected);
}

TEST(MouseFeed, ARepeatedStateIsNothingNew) {
    MouseFeed feed;
    feed.report({320, 100, 0});  // where the driver's reset put it
    EXPECT_FALSE(feed.next().has_value());
    feed.report({200, 80, 1});
    feed.report({200, 80, 1});
    EXPECT_EQ(drain(feed), (std::vector<MouseState>{{200, 80, 1}}));
}

TEST(MouseFeed, AProgramThatNeverAsksKeepsOnlyTheNewestStates) {
    MouseFeed feed;
    const int reports = static_cast<int>(MouseFeed::capacity) + 100;
    // Neighbouring values of i give different x, so no report counts as a repeat and the feed must
    // overflow by 100.
    for (int i = 0; i < reports; ++i) feed.report({i % 640, i % 200, 1});
    const auto seen = drain(feed);
    ASSERT_EQ(seen.size(), MouseFeed::capacity);
    EXPECT_EQ(seen.back(), (MouseState{(reports - 1) % 640, (reports - 1) % 200, 1}));
}
