/*
 * Keeps the program's time as the page's time plus an offset that shrinks to zero. resume_at sets
 * the offset and its starting moment at a wake, and program_at and page_at convert either way from
 * those two values.
 */
#include "host_web/program_clock.h"

#include <algorithm>

namespace web {

std::int64_t ProgramClock::offset_at(std::uint64_t page_ns) const {
    const auto run_off = static_cast<std::int64_t>(page_ns - std::min(page_ns, since_ns_)) / catch_up_ratio;
    return offset_ns_ > 0 ? std::max<std::int64_t>(0, offset_ns_ - run_off) : std::min<std::int64_t>(0, offset_ns_ + run_off);
}

std::uint64_t ProgramClock::program_at(std::uint64_t page_ns) const {
    const std::int64_t t = static_cast<std::int64_t>(page_ns) + offset_at(page_ns);
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, t));
}

std::uint64_t ProgramClock::page_at(std::uint64_t program_ns) const {
    const auto t = static_cast<std::int64_t>(program_ns);
    const auto s = static_cast<std::int64_t>(since_ns_);
    const std::int64_t o = offset_ns_;
    const std::int64_t r = catch_up_ratio;
    // With s = 100, o = 2 and t = 109 (ms), the offset lasts until 116, and the page time is (8 *
    // 107 - 100) / 7 = 108.
    if (o == 0 || t >= s + r * (o > 0 ? o : -o)) return program_ns;  // the offset has run off
    if (t < s + o) return static_cast<std::uint64_t>(std::max<std::int64_t>(0, t - o));
    // t = page + o - sign(o) (page - s) / r, solved for page.
    const std::int64_t page = o > 0 ? (r * (t - o) - s) / (r - 1) : (r * (t - o) + s) / (r + 1);
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, page));
}

void ProgramClock::resume_at(std::uint64_t program_ns, std::uint64_t page_ns) {
    const std::int64_t offset = static_cast<std::int64_t>(program_ns) - static_cast<std::int64_t>(page_ns);
    // A wait for 1000 ms that ends at 1300 gives -300, held to -100: the program goes on from
    // 1200.
    offset_ns_ = std::clamp(offset, -max_behind_ns, max_ahead_ns);
    since_ns_ = page_ns;
}

}  // namespace web
