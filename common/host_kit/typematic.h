#pragma once
// The keyboard's own key repeat, at the rate a PC keyboard uses after reset: the key held last
// repeats 500 ms after it went down, then 10.9 times a second, until it is released.

#include <cstdint>
#include <optional>

#include "pc/keys.h"

namespace host_kit {

inline constexpr std::uint64_t typematic_delay_ns = 500'000'000;
inline constexpr std::uint64_t typematic_period_ns = 91'743'119;  // 10.9 a second

class Typematic {
public:
    void key_down(pc::Key key, std::uint64_t now_ns);
    void key_up(pc::Key key);
    void release_all() { held_.reset(); }

    // How many repeats of the held key fell due up to now (they are then counted as sent).
    int take_due(std::uint64_t now_ns);
    std::optional<pc::Key> held() const { return held_; }
    // When the next repeat is due; nothing while no key is held.
    std::optional<std::uint64_t> next_ns() const;

private:
    std::optional<pc::Key> held_;
    std::uint64_t next_ns_ = 0;
};

}  // namespace host_kit
