#pragma once
// The PC speaker as the sound device plays it. The program's thread stamps every change of the
// tone with the host's clock; the sound device's thread renders each buffer as the stretch of
// time it stands for, a fixed latency behind the clock, so a tone starts and stops at the right
// sample even though buffers are made 10 ms at a time: num's 20 ms clicks stay 20 ms long.

#include <array>
#include <atomic>
#include <cstdint>

namespace host_kit {

// The frequency the speaker really gives: the timer divides 1193182 Hz by a whole number.
double timer_tone_hz(std::uint32_t requested_hz);

class SpeakerWave {
public:
    SpeakerWave(int sample_rate, std::int16_t amplitude, std::uint64_t latency_ns);

    // The program's thread: the speaker plays `hz` (0: silent) from `t_ns` on.
    void change(std::uint64_t t_ns, std::uint32_t hz);

    // The sound device's thread: the next `n` samples, asked for at `now_ns`.
    void render(std::int16_t* out, int n, std::uint64_t now_ns);

private:
    struct Change {
        std::uint64_t t_ns;
        std::uint32_t hz;
    };
    static constexpr std::size_t ring_size = 1024;

    bool peek(Change& c) const;
    void set_tone(std::uint32_t hz);

    const int rate_;
    const std::int16_t amplitude_;
    const std::uint64_t latency_ns_;

    // single producer, single consumer
    std::array<Change, ring_size> ring_{};
    std::atomic<std::size_t> head_{0};  // written by the consumer
    std::atomic<std::size_t> tail_{0};  // written by the producer

    // the consumer's own
    bool started_ = false;
    std::uint64_t stream_ns_ = 0;  // the clock time of the next sample
    std::uint64_t samples_ = 0;    // samples since stream_origin_ns_
    std::uint64_t stream_origin_ns_ = 0;
    double step_ = 0;   // phase per sample; 0 when silent
    double phase_ = 0;  // 0..1
};

}  // namespace host_kit
