#pragma once
// The web host: the program on the browser's main thread, on the page's clock. The rules of a
// live host are the host kit's (host_kit/live_host.h); this is the platform under them. Every
// sleep suspends the program (ASYNCIFY) and gives the browser back its thread until the deadline
// or the next input; the page's script (site/page.js) owns the canvas, the keys, the mouse, the
// sound and the files, and hands its input over as records (page_events.h).

#include <cstdint>
#include <string>
#include <vector>

#include "host_kit/live_host.h"

namespace web {

class WebHost final : public host_kit::LivePlatform {
public:
    explicit WebHost(std::string program);

    // What the machine is built on.
    pc::Host& host() { return live_; }
    // Draws what is still waiting to be drawn.
    void flush() { live_.flush(); }

private:
    // host_kit::LivePlatform
    std::uint64_t real_ns() override;
    void pump() override;
    void sleep(std::uint64_t deadline_ns, bool input_ends_it) override;
    void show(pc::Image& picture) override;
    void host_key(host_kit::HostKey key) override;
    void presented(std::uint64_t frame_index, const pc::Frame& frame) override;
    void speaker(std::uint32_t hz) override;

    // Gives the browser its thread until `wake_ns` or, with `wake_on_input`, the next event (or
    // just for a moment when that time has passed).
    void sleep_page(std::uint64_t wake_ns, bool wake_on_input);
    // Tells the page which of the program's screens stands, and whether a line is read, when
    // that has changed: the keys it shows on screen follow (site/PROGRAM_tables.js).
    void tell_keys();
    // Takes the page's waiting events: they come only while the program sleeps.
    void take_events();
    void handle(const std::int32_t* e);

    const std::string program_;
    host_kit::LiveHost live_;
    std::vector<std::uint8_t> rgba_;
    std::uint64_t last_yield_ns_ = 0;
    bool slept_ = true;  // the page has had its thread since the events were last taken
    bool wants_retraces_ = false;  // the page measures the retrace pace
    int told_screen_ = -1;         // what tell_keys() last told the page
    bool told_line_ = false;
};

// Runs the program on the page; the exit status.
int run_web(const char* program_name);

}  // namespace web
