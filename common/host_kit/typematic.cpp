/*
 * Holds one key and the time of its next repeat, which the caller collects by polling take_due.
 */
#include "host_kit/typematic.h"

namespace host_kit {

void Typematic::key_down(pc::Key key, std::uint64_t now_ns) {
    held_ = key;
    next_ns_ = now_ns + typematic_delay_ns;
}

void Typematic::key_up(pc::Key key) {
    // Releasing an older key leaves the newer one repeating.
    if (held_ == key) held_.reset();
}

int Typematic::take_due(std::uint64_t now_ns) {
    if (!held_) return 0;
    int due = 0;
    while (next_ns_ <= now_ns) {
        ++due;
        // Counted from the due time, not from now_ns, so late polls lose no repeats: 600 ms after
        // the press, two are due.
        next_ns_ += typematic_period_ns;
    }
    return due;
}

std::optional<std::uint64_t> Typematic::next_ns() const {
    if (!held_) return std::nullopt;
    return next_ns_;
}

}  // namespace host_kit
