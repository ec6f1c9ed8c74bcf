#pragma once
// The sessions' source of chance.

#include <cstdint>
#include <random>

namespace soak {

// The session's source of chance: one seeded generator, helpers for picking.
class Chance {
public:
    explicit Chance(std::uint32_t seed) : random_(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool percent(int p) { return below(100) < p; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

private:
    std::mt19937 random_;
};

}  // namespace soak
