#pragma once
// The headless host: no window, no sound device, no real waiting. The clock is virtual and
// moves only where the program waits or polls; input comes from a script.

#include <cstdio>
#include <memory>
#include <string>

#include "host.h"
#include "host_headless/script.h"
#include "host_kit/capture.h"
#include "host_kit/idle_polls.h"
#include "host_kit/speaker_log.h"
#include "pc/machine.h"

namespace headless {

class HeadlessHost final : public pc::Host {
public:
    explicit HeadlessHost(Script script);
    ~HeadlessHost() override;

    // The machine that the script's input goes to.
    void attach(pc::Machine& machine) override;

    std::uint64_t now_ns() override { return clock_ns_; }
    void idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) override;
    void wait_until(std::uint64_t deadline_ns) override;
    void wait_input(std::uint64_t deadline_ns) override;
    void present(std::uint64_t frame_index, const pc::Frame& frame) override;
    void speaker(std::uint32_t hz) override;

    // The run is over: a capture still running ends here. False, with the message on standard
    // error, when its file could not be written.
    bool finish();

private:
    void advance_to(std::uint64_t t_ns);
    std::uint64_t next_due_ns() const;
    void apply(const Command& c);
    void type(char ch);
    [[noreturn]] void cannot_write(const Command& c, int error);
    void check_end();
    // Stops the run with status 2 and the message.
    [[noreturn]] void capture_failed(const std::string& error);

    Script script_;
    std::size_t next_ = 0;
    std::size_t typed_ = 0;  // characters of the type command at next_ already typed
    std::uint64_t clock_ns_ = 0;
    std::uint64_t end_of_run_ns_;
    pc::Machine* machine_ = nullptr;
    host_kit::SpeakerLog speaker_log_;
    std::unique_ptr<host_kit::Capture> capture_;
    host_kit::IdlePolls idle_polls_;
};

// Runs the named program under the headless host, with the script that PIXANE_SCRIPT names.
int run_headless();

}  // namespace headless
