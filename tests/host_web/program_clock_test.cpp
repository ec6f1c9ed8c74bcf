// The program's clock on the page: resumed at each deadline, the error carried as an offset that
// runs off at 1/8 of the pace.
#include <gtest/gtest.h>

#include <cstdint>

#include "host_web/program_clock.h"

namespace {

using web::ProgramClock;
constexpr std::uint64_t ms = 1'000'000;

std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

TEST(ProgramClock, AWaitResumesAtItsDeadlineWhetherThePageWokeItLateOrEarly) {
    for (const std::int64_t error_ns : {3'000'000LL, 250'000LL, -800'000LL}) {
        SCOPED_TRACE(error_ns);
        ProgramClock c;
        const std::uint64_t deadline = 5000 * ms;
        const std::uint64_t woke = deadline + error_ns;
        c.resume_at(deadline, woke);
        EXPECT_EQ(c.program_at(woke), deadline);
        // The next deadline, 20 ms on for the program, is nearer its own moment on the page than
        // the error was: the error does not carry over into the next step.
        const std::uint64_t next = c.page_at(deadline + 20 * ms);
        EXPECT_LT(distance(next, deadline + 20 * ms), distance(woke, deadline) + 1);
        EXPECT_LE(distance(c.program_at(next), deadline + 20 * ms), 1u);
    }
}

TEST(ProgramClock, StepsTimedByDelaysKeepThePagesPaceThoughEveryWakeIsLate) {
    ProgramClock c;
    const std::uint64_t start = 1000 * ms;
    std::uint64_t woke = start;
    for (int step = 0; step < 560; ++step) {  // num's count: 280 clicks and 280 silences
        // The program waits 20 ms from what its clock says; the page's timer wakes it a whole
        // millisecond late every time.
        const std::uint64_t deadline = c.program_at(woke) + 20 * ms;
        woke = c.page_at(deadline) + ms;
        c.resume_at(deadline, woke);
    }
    // Taken as they come, the late wakes would end the count 560 ms late.
    EXPECT_LT(woke - (start + 560 * 20 * ms), 3 * ms);
}

TEST(ProgramClock, TheOffsetRunsOffAndThePageTimeIsTheInverse) {
    for (const std::int64_t error_ns : {0LL, 4'000'000LL, -1'500'000LL}) {
        SCOPED_TRACE(error_ns);
        ProgramClock c;
        const std::uint64_t woke = 1000 * ms;
        c.resume_at(woke - error_ns, woke);
        std::uint64_t before = 0;
        for (std::uint64_t page = woke; page < woke + 100 * ms; page += 137'000) {
            const std::uint64_t t = c.program_at(page);
            EXPECT_GE(t, before) << page;  // never backwards
            before = t;
            EXPECT_LE(distance(c.page_at(t), page), 1u) << page;
        }
        // Eight times the error later the two clocks agree again.
        const std::uint64_t later = woke + ProgramClock::catch_up_ratio * static_cast<std::uint64_t>(error_ns < 0 ? -error_ns : error_ns) + 1;
        EXPECT_EQ(c.program_at(later), later);
    }
}

TEST(ProgramClock, APageWokenMuchLaterLetsItsProgramJumpOn) {
    ProgramClock c;
    // A tab in the background wakes once a second: its program is at most 100 ms behind after it.
    c.resume_at(2000 * ms, 3000 * ms);
    EXPECT_EQ(c.program_at(3000 * ms), 2900 * ms);
    // An early wake is taken by at most 2 ms.
    c.resume_at(4010 * ms, 4000 * ms);
    EXPECT_EQ(c.program_at(4000 * ms), 4002 * ms);
}

}  // namespace
