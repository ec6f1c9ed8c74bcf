#include "support/machine_fixture.h"

#include "dos.h"
#include "pc/timing.h"
#include "text/text.h"

using testing_support::MachineTest;

TEST(Timing, FrameRateIsTheVgaDotClockOver800By449) {
    EXPECT_NEAR(pc::refresh_hz, 70.0863, 0.0001);
    EXPECT_EQ(pc::frame_start_ns(1), 14'268'124u);  // 14.268 ms, rounded up to the nanosecond
    EXPECT_TRUE(pc::in_retrace(0));
    EXPECT_TRUE(pc::in_retrace(63'000));
    EXPECT_FALSE(pc::in_retrace(64'000));  // two lines of 31.78 us
}

class RetraceTest : public MachineTest {};

TEST_F(RetraceTest, ReturnsAtTheStartOfTheNextRetraceNeverInsideTheCurrentOne) {
    // Called during the retrace at the start of frame 0: that one is let pass.
    SyncToVerticalRetrace();
    const std::uint64_t first = now();
    EXPECT_EQ(pc::frame_at(first), 1u);
    EXPECT_LT(first - pc::frame_start_ns(1), 2'000u);  // the read that saw it begin
    // Called in the middle of a frame: the next frame's retrace.
    dos::delay(5);
    SyncToVerticalRetrace();
    EXPECT_EQ(pc::frame_at(now()), 2u);
}

TEST_F(RetraceTest, SuccessiveReturnsAreExactlyOneFrameApart) {
    boot("wait 10000\n");
    SyncToVerticalRetrace();
    std::uint64_t previous = now();
    for (std::uint64_t i = 2; i < 200; ++i) {
        SyncToVerticalRetrace();
        const std::uint64_t t = now();
        EXPECT_EQ(t - pc::frame_start_ns(i), previous - pc::frame_start_ns(i - 1)) << "frame " << i;
        EXPECT_EQ(pc::frame_at(t), i);
        previous = t;
    }
}

TEST_F(RetraceTest, StatusBitIsSetOnlyDuringTheRetracePulse) {
    int set = 0, clear = 0;
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t t = now();
        const bool retrace = dos::inportb(0x3DA) & 8;
        EXPECT_EQ(retrace, pc::in_retrace(t)) << t;
        (retrace ? set : clear)++;
    }
    EXPECT_GT(set, 0);
    EXPECT_GT(clear, 0);
}

TEST_F(RetraceTest, DelayWaitsTheGivenMilliseconds) {
    const std::uint64_t start = now();
    dos::delay(400);
    EXPECT_EQ(now() - start, 400'000'000u);
}
