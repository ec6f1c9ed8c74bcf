#pragma once
// The web host: the program on the browser's main thread, on the page's clock. The rules of a
// live host are the host kit's (host_kit/live_host.h); this is the platform under them. Every
// sleep suspends the program (ASYNCIFY) and gives the browser back its thread until the deadline
// or the next input; the page's script (site/page.js) owns the canvas, the keys, the mouse, the
// sound and the files, and hands its input over as records (page_events.h). What the window host
// writes as files (a recording, screenshots, captures) the web host hands to the page, which
// offers them as downloads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_kit/capture.h"
#include "host_kit/live_host.h"
#include "host_kit/page_keys.h"

namespace web {

// A capture's frames to the page's GIF encoder (site/pictures.js).
class PageGif final : public host_kit::CaptureFrameSink {
public:
    bool frame(std::span<const std::uint32_t> pixels, int delay_cs, std::string& error) override;
    bool end(std::string& error) override;
};

class WebHost final : public host_kit::LivePlatform {
public:
    explicit WebHost(std::string program);

    // What the machine is built on.
    pc::Host& host() { return live_; }
    // The program has ended with `status`: what is still waiting is drawn, a capture still
    // running ends, the recording is closed and handed to the page. The status to end with: 2
    // when a capture could not be made.
    int finish(int status);

private:
    // host_kit::LivePlatform
    std::uint64_t real_ns() override;
    void pump() override;
    void sleep(std::uint64_t deadline_ns, bool input_ends_it) override;
    void show(pixels::Image& picture) override;
    void reveal() override;
    void host_key(host_kit::HostKey key) override;
    void presented(std::uint64_t frame_index, const pc::Frame& frame) override;
    void speaker(std::uint32_t hz) override;

    // Gives the browser its thread until `wake_ns` or, with `wake_on_input`, the next event (or
    // just for a moment when that time has passed).
    void sleep_page(std::uint64_t wake_ns, bool wake_on_input);
    // Tells the page which of the program's screens stands, and whether a line is read, when
    // that has changed: the keys it shows on screen follow (site/PROGRAM_tables.js).
    void tell_keys();
    // Takes the page's waiting events: they come only while the program sleeps. The page's
    // leaving is carried out after them.
    void take_events();
    void handle(const std::int32_t* e);
    // Reads the page's key list (PIXANE_KEYS's pairs) and tells the page what became of it.
    void read_key_list();
    // ?record=1: the session is written down from the program's start (page_recording.h), and
    // handed to the page when it is stopped or the program ends.
    void start_recording();
    void stop_recording(bool program_ended);
    void toggle_capture();
    void capture_failed(const std::string& error);
    // Tells the page whether the program holds work that nothing has kept, when that may have
    // changed.
    void tell_unsaved();
    // Hands the page a copy of what the program would keep if it were stopped now (its held
    // work), which the page keeps where a discarded page still leaves it (site/rescue.js); no
    // files: nothing to keep. Made when input has settled after a change, and when the page is
    // hidden.
    void keep_held_work();
    // The page is going away: the program keeps its work, if it holds any, and ends.
    void leave();

    const std::string program_;
    host_kit::LiveHost live_;
    std::vector<std::uint8_t> rgba_;
    std::uint64_t last_yield_ns_ = 0;
    bool slept_ = true;  // the page has had its thread since the events were last taken
    bool wants_retraces_ = false;  // the page measures the retrace pace

    host_kit::PageRemaps remaps_;     // the page's key list
    std::optional<std::string> keys_;  // that list as the page gave it (none: no list)
    PageGif gif_;
    std::unique_ptr<host_kit::Capture> capture_;
    bool capture_failed_ = false;  // a capture of this run could not be made
    std::uint64_t last_input_ns_ = 0;    // when the page last handed over a key or a mouse state
    std::uint64_t last_unsaved_ns_ = 0;  // when the program was last asked
    int unsaved_told_ = -1;              // what the page was told (-1: nothing yet)
    bool leaving_ = false;               // the page is going away (its events are taken first)
    bool held_due_ = false;              // input came since the page's copy of the held work was made
    std::vector<pc::Machine::HeldFile> held_copy_;  // that copy (empty: none)
    int told_screen_ = -1;         // what tell_keys() last told the page
    bool told_line_ = false;
};

// Runs the program on the page; the exit status.
int run_web(const char* program_name);

}  // namespace web
