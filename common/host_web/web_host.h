#pragma once
// The web host: the program on the browser's main thread, on the page's clock. Every wait
// suspends the program (ASYNCIFY) and gives the browser back its thread until the deadline or
// the next input; the page's script (site/page.js) owns the canvas, the keys, the mouse, the
// sound and the files, and this side keeps the rules the window host keeps.

#include <cstdint>
#include <string>
#include <vector>

#include "host.h"
#include "host_kit/mouse_feed.h"
#include "host_kit/picture.h"
#include "host_kit/typematic.h"
#include "host_web/program_clock.h"
#include "pc/machine.h"

namespace web {

class WebHost final : public pc::Host {
public:
    explicit WebHost(std::string program);

    void attach(pc::Machine& machine) override { machine_ = &machine; }

    std::uint64_t now_ns() override;
    void idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) override;
    void wait_until(std::uint64_t deadline_ns) override;
    void wait_input(std::uint64_t deadline_ns) override;
    void present(std::uint64_t frame_index, const pc::Frame& frame) override;
    void speaker(std::uint32_t hz) override;

    // Draws what is still waiting to be drawn.
    void flush();

private:
    // Takes the page's waiting events.
    void pump(std::uint64_t t_ns);
    void handle(const std::int32_t* e, std::uint64_t t_ns);
    void press(pc::Key key, bool shift);
    // Key repeats that are due, the drawing, a screenshot asked for.
    void service(std::uint64_t t_ns);
    void draw_if_due(std::uint64_t t_ns);
    // Gives the browser its thread until `wake_ns` (on the program's clock) or the next event
    // (`wake_on_input`), or just for a moment when that time has passed. The page's timers err
    // by a millisecond or so; waking to a fraction of one would cost a core's turns. With
    // `resume_ns` (not 0), a wait's deadline: once the sleep ends at or past it, the program's
    // clock goes on from it, however late the page woke the program (and a sleep to it may end
    // a little early).
    void sleep(std::uint64_t wake_ns, bool wake_on_input, std::uint64_t resume_ns);

    // The program's clock, never going backwards.
    std::uint64_t clock_ns();
    // A program that runs without waiting still hands the thread back now and then, or the page
    // would freeze.
    void yield_if_long(std::uint64_t t_ns);
    std::uint64_t next_wake(std::uint64_t deadline_ns) const;

    const std::string program_;
    pc::Machine* machine_ = nullptr;

    host_kit::Picture picture_;
    pc::Image composed_;
    std::vector<std::uint8_t> rgba_;
    host_kit::Picture::Key shown_{};
    bool shown_any_ = false;
    std::uint64_t next_draw_ns_ = 0;

    host_kit::MouseFeed feed_;
    host_kit::Typematic typematic_;
    bool shift_held_ = false;

    int idle_polls_ = 0;
    std::uint64_t keys_pressed_ = 0;
    std::uint64_t last_yield_ns_ = 0;
    ProgramClock clock_;
    std::uint64_t last_ns_ = 0;  // the program's clock as last read
    bool wants_retraces_ = false;  // the page measures the retrace pace
};

// Runs the program on the page; the exit status.
int run_web(const char* program_name);

}  // namespace web
