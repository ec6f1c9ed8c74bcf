#pragma once
// The real clock the window host runs the emulated PC on: monotonic nanoseconds from the moment
// the machine was switched on, and sleeping until a moment of it.

#include <cstdint>

namespace host_kit {

class RealClock {
public:
    // The clock reads `already_ns` at once.
    explicit RealClock(std::uint64_t already_ns = 0);
    std::uint64_t now_ns() const;
    // Sleeps (never spins) until the clock has reached `t_ns`.
    void sleep_until(std::uint64_t t_ns) const;

private:
    std::uint64_t origin_ns_;
};

}  // namespace host_kit
