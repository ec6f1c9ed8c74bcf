#pragma once
// The program's clock on the page. The page's timers wake a program a little before or after
// the moment it asked for; a program that times itself by its delays (num counts in steps of
// 20 ms) would add every error up. So at each wake the program's clock is set to the moment it
// waited for, and an offset from the page's clock carries the error, which then runs off at
// 1/8 of the pace: the program sees its waits end on time, and keeps the page's pace on the
// whole. Pure arithmetic, in nanoseconds on the machine's scale.

#include <cstdint>

namespace web {

class ProgramClock {
public:
    // The program's time at page time `page_ns`.
    std::uint64_t program_at(std::uint64_t page_ns) const;
    // The page time at which the program's clock shows `program_ns`.
    std::uint64_t page_at(std::uint64_t program_ns) const;
    // A wait for `program_ns` ended at page time `page_ns`: the program goes on from there, the
    // offset kept within its bounds (a page in the background wakes once a second).
    void resume_at(std::uint64_t program_ns, std::uint64_t page_ns);

    static constexpr std::int64_t catch_up_ratio = 8;
    static constexpr std::int64_t max_behind_ns = 100'000'000;
    static constexpr std::int64_t max_ahead_ns = 2'000'000;

private:
    std::int64_t offset_at(std::uint64_t page_ns) const;

    std::int64_t offset_ns_ = 0;  // program minus page, at since_ns_
    std::uint64_t since_ns_ = 0;
};

}  // namespace web
