#pragma once
// What a live host tells of the input it hands the program, each with the machine's time at the
// call that handed it over (live_host.h); the recorder writes it down as a script.

#include <cstdint>

#include "host_kit/mouse_feed.h"
#include "pc/keys.h"

namespace host_kit {

class InputLog {
public:
    virtual ~InputLog() = default;

    // A key that went into the BIOS buffer at `t_ns`, with the lock keys as they stood.
    virtual void key(std::uint64_t t_ns, pc::Key key, bool shift, bool caps_lock, bool num_lock) = 0;
    // The mouse state a poll at `t_ns` read.
    virtual void mouse(std::uint64_t t_ns, const MouseState& state) = 0;
    // At `t_ns` the program had fallen so far behind the real clock that its clock was pulled up.
    virtual void pulled_up(std::uint64_t t_ns) = 0;
    // The program ended at `t_ns` with `status`.
    virtual void end(std::uint64_t t_ns, int status) = 0;
};

}  // namespace host_kit
