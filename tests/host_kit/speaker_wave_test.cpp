#include <gtest/gtest.h>

#include <vector>

#include "host_kit/speaker_wave.h"

using host_kit::SpeakerWave;

namespace {

constexpr int rate = 48000;
constexpr std::uint64_t ms = 1'000'000;
constexpr std::uint64_t latency = 20 * ms;
constexpr std::int16_t amplitude = 1000;

// The device asks for buffers of 480 samples (10 ms) at the moments it plays them.
std::vector<std::int16_t> play(SpeakerWave& wave, std::uint64_t from_ns, int buffers) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(buffers) * 480);
    for (int b = 0; b < buffers; ++b) wave.render(out.data() + b * 480, 480, from_ns + b * 10 * ms);
    return out;
}

}  // namespace

TEST(SpeakerWave, AClickSoundsForItsTwentyMillisecondsAtItsMoment) {
    SpeakerWave wave(rate, amplitude, latency);
    // The stream's first sample stands for 100 ms - latency = 80 ms on the clock.
    wave.change(120 * ms, 400);
    wave.change(140 * ms, 0);
    const auto out = play(wave, 100 * ms, 10);
    const int start = (120 - 80) * rate / 1000;  // sample 1920
    const int stop = (140 - 80) * rate / 1000;   // sample 2880
    for (int i = 0; i < static_cast<int>(out.size()); ++i) {
        if (i < start || i >= stop) {
            ASSERT_EQ(out[i], 0) << "sample " << i;
        } else {
            ASSERT_EQ(std::abs(out[i]), amplitude) << "sample " << i;
        }
    }
    // 400 Hz: 60 samples high, then 60 low.
    EXPECT_EQ(out[start], amplitude);
    EXPECT_EQ(out[start + 59], amplitude);
    EXPECT_EQ(out[start + 60], -amplitude);
    EXPECT_EQ(out[start + 120], amplitude);
}

TEST(SpeakerWave, AChangeThatComesLateSoundsAtOnce) {
    SpeakerWave wave(rate, amplitude, latency);
    play(wave, 100 * ms, 1);
    wave.change(50 * ms, 1000);  // before the stream reached it
    const auto out = play(wave, 110 * ms, 1);
    EXPECT_EQ(out[0], amplitude);
    EXPECT_NE(out[24], out[0]);  // 1000 Hz: 24 samples a half wave
}

TEST(SpeakerWave, TheToneIsWhatTheTimerCanDivide) {
    struct Case {
        std::uint32_t hz;
        double tone;
    };
    const Case cases[] = {
        {0, 0},
        {400, 1193182.0 / 2982},
        {1000, 1193182.0 / 1193},
        {19, 1193182.0 / 62799},
        {18, 1193182.0 / (66287 - 65536)},  // the divisor no longer fits 16 bits
        {2000000, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(host_kit::timer_tone_hz(c.hz), c.tone) << c.hz;
}

TEST(SpeakerWave, ADeviceThatAsksTooFastStillGetsClicksOfTheirLength) {
    // A device that wants its 10 ms buffers every 9 ms: its own clock runs a tenth fast.
    SpeakerWave wave(rate, amplitude, latency);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(480);
    for (int b = 0; b < 300; ++b) {
        const std::uint64_t now = 100 * ms + b * 9 * ms;
        // A click of 20 ms every four buffers, stamped as the program makes it.
        if (b % 4 == 0) {
            wave.change(now + 5 * ms, 400);
            wave.change(now + 25 * ms, 0);
        }
        wave.render(buffer.data(), 480, now);
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    std::vector<int> clicks;
    for (std::size_t i = 0; i < out.size();) {
        if (out[i] == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < out.size() && out[j] != 0) ++j;
        clicks.push_back(static_cast<int>(j - i));
        i = j;
    }
    // None merges with the next or goes missing (75 were made, the last may be cut off) ...
    ASSERT_GE(clicks.size(), 74u);
    // ... and after the first few each lasts its 20 ms, on the device's clock (960 samples) or
    // on the host's (1067 of the device's samples), give or take a millisecond of steering.
    for (std::size_t k = 5; k + 1 < clicks.size(); ++k) {
        EXPECT_GE(clicks[k], 960 - 48) << "click " << k;
        EXPECT_LE(clicks[k], 1067 + 48) << "click " << k;
    }
}
