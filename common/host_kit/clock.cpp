/*
 * Measures time as CLOCK_MONOTONIC less a fixed origin, so readings and sleeps share one scale
 * that wall-clock changes leave alone.
 */
#include "host_kit/clock.h"

#include <cerrno>
#include <ctime>

namespace host_kit {

namespace {

std::uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace

RealClock::RealClock(std::uint64_t already_ns) : origin_ns_(monotonic_ns() - already_ns) {}

std::uint64_t RealClock::now_ns() const { return monotonic_ns() - origin_ns_; }

void RealClock::sleep_until(std::uint64_t t_ns) const {
    const std::uint64_t absolute = origin_ns_ + t_ns;
    timespec ts{static_cast<std::time_t>(absolute / 1'000'000'000ull), static_cast<long>(absolute % 1'000'000'000ull)};
    // The deadline is absolute, so a sleep cut short by a signal is simply taken up again without
    // lengthening.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace host_kit
