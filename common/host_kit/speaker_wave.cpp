#include "host_kit/speaker_wave.h"

#include <cmath>

namespace host_kit {

namespace {
constexpr double timer_input_hz = 1193182.0;
// Once the device's clock and the host's have drifted this far apart, start over from the host's.
constexpr std::uint64_t max_drift_ns = 60'000'000;
constexpr std::int64_t steering_divisor = 8;
}  // namespace

double timer_tone_hz(std::uint32_t requested_hz) {
    if (requested_hz == 0) return 0;
    const std::uint32_t divisor = static_cast<std::uint32_t>(timer_input_hz) / requested_hz;
    if (divisor == 0) return 0;
    // The counter takes 16 bits; 0 counts as 65536.
    const std::uint32_t counted = divisor & 0xFFFF;
    return timer_input_hz / (counted == 0 ? 65536 : counted);
}

SpeakerWave::SpeakerWave(int sample_rate, std::int16_t amplitude, std::uint64_t latency_ns)
    : rate_(sample_rate), amplitude_(amplitude), latency_ns_(latency_ns) {}

void SpeakerWave::change(std::uint64_t t_ns, std::uint32_t hz) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == ring_size) return;  // the device has stalled
    ring_[tail % ring_size] = {t_ns, hz};
    tail_.store(tail + 1, std::memory_order_release);
}

bool SpeakerWave::peek(Change& c) const {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    c = ring_[head % ring_size];
    return true;
}

void SpeakerWave::set_tone(std::uint32_t hz) {
    const double f = timer_tone_hz(hz);
    // Above half the sample rate the tone cannot be played; the speaker's own is inaudible too.
    step_ = (f > 0 && f < rate_ / 2.0) ? f / rate_ : 0;
}

void SpeakerWave::render(std::int16_t* out, int n, std::uint64_t now_ns) {
    const std::uint64_t expected = now_ns > latency_ns_ ? now_ns - latency_ns_ : 0;
    const auto error = static_cast<std::int64_t>(expected - stream_ns_);
    if (!started_ || error > static_cast<std::int64_t>(max_drift_ns) || -error > static_cast<std::int64_t>(max_drift_ns)) {
        started_ = true;
        stream_origin_ns_ = expected;
        samples_ = 0;
        stream_ns_ = expected;
    } else {
        // The device's clock and the host's never quite agree, and devices ask for buffers in
        // bursts: the stream is steered a little towards the host's clock at every buffer, so
        // that a tone keeps its length and the changes keep their place ahead of the stream.
        stream_origin_ns_ += error / steering_divisor;
        stream_ns_ += error / steering_divisor;
    }
    for (int i = 0; i < n; ++i) {
        Change c;
        while (peek(c) && c.t_ns <= stream_ns_) {
            set_tone(c.hz);
            head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
        if (step_ == 0) {
            out[i] = 0;
            phase_ = 0;
        } else {
            out[i] = phase_ < 0.5 ? amplitude_ : static_cast<std::int16_t>(-amplitude_);
            phase_ += step_;
            if (phase_ >= 1) phase_ -= 1;
        }
        ++samples_;
        stream_ns_ = stream_origin_ns_ + samples_ * 1'000'000'000ull / static_cast<std::uint64_t>(rate_);
    }
}

}  // namespace host_kit
