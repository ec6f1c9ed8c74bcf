#pragma once
// The headless host: no window, no sound device, no real waiting. The clock is virtual and
// moves only where the program waits or polls; input comes from a script.

#include <cstdio>
#include <memory>
#include <optional>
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
    // A script held in memory.
    explicit HeadlessHost(Script script);
    // The settings of a script whose commands come from `commands` (a ScriptFile).
    HeadlessHost(ScriptSettings settings, std::unique_ptr<CommandSource> commands);
    ~HeadlessHost() override;

    // Why an output the script asks for from the start (`host speakerlog`) cannot be written,
    // as the line for the user; empty when it can. The program is not to start then.
    const std::string& start_error() const { return start_error_; }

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
    // A click's button, held until the program is back at its mouse poll after the one that
    // read the press, or until its time is up.
    struct HeldClick {
        pc::MouseButton button;
        std::uint64_t until_ns;
        bool read = false;  // a mouse poll has read the press
    };

    void advance_to(std::uint64_t t_ns);
    // The next command, nullptr when there is none; a script that cannot be read on ends the run.
    const Command* upcoming();
    // When the next command (or character of it) or the end of a click is due; none: max.
    std::uint64_t next_due_ns();
    void apply(const Command& c);
    void type(char ch);
    void release_click();
    [[noreturn]] void cannot_write(const Command& c, const std::string& why);
    void check_end();
    // Stops the run with status 2 and the message.
    [[noreturn]] void capture_failed(const std::string& error);

    ScriptSettings settings_;
    std::unique_ptr<CommandSource> commands_;
    std::uint64_t played_ = 0;  // commands and characters handed over
    std::size_t typed_ = 0;     // characters of the type command at the head already typed
    std::optional<HeldClick> click_;
    std::uint64_t clock_ns_ = 0;
    std::uint64_t end_of_run_ns_;
    std::string start_error_;
    pc::Machine* machine_ = nullptr;
    host_kit::SpeakerLog speaker_log_;
    std::unique_ptr<host_kit::Capture> capture_;
    host_kit::IdlePolls idle_polls_;
};

// Runs the named program under the headless host, with the script that PIXANE_SCRIPT names.
int run_headless();

}  // namespace headless
