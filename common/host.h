#pragma once
// The contract between the emulated PC and whatever runs it. The PC never reads a clock of its
// own and never sleeps: it asks the host what time it is and asks it to wait. A host delivers
// input by calling the PC's input side (pc::Machine::press(), mouse()) from inside these calls.
//
// How they meet: a host is made first, then the machine is built on it, and the machine's
// constructor hands itself to the host through attach() before anything else can call the host.
// So a host always has its machine by the time any other call arrives, and one host serves
// one machine for its whole life.
//
// Time is in nanoseconds since the machine was switched on and never goes backwards.

#include <cstdint>

namespace pc {

struct Frame;
class Machine;

// What a poll that found nothing new was polling.
enum class PollKind { port, keyboard, mouse };

class Host {
public:
    virtual ~Host() = default;

    // Called once, at the end of the machine's constructor: the machine this host runs. Its
    // parts (keyboard, mouse, video) are ready; the host keeps the reference for its input side.
    virtual void attach(Machine& machine) = 0;

    // The current time. Cheap; may deliver input that has become due.
    virtual std::uint64_t now_ns() = 0;

    // The program spent `ns` polling hardware (a port read, a keyboard or mouse poll) and found
    // nothing new. A virtual-time host moves its clock on by that much; a real-time host may use
    // a run of such calls to block until `next_frame_ns` or the next input event, whichever is
    // first, so that a busy polling loop costs no CPU. It must not block where that would change
    // what the program sees (a stroke painted while a button is held must see every move).
    virtual void idle_poll(PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) = 0;

    // Returns when the time has reached `deadline_ns` (at once if it already has). Input that
    // becomes due meanwhile is delivered, but does not end the wait.
    virtual void wait_until(std::uint64_t deadline_ns) = 0;

    // Returns when new input has been delivered or the time has reached `deadline_ns`,
    // whichever is first. Used by the blocking key reads.
    virtual void wait_input(std::uint64_t deadline_ns) = 0;

    // Called once at the start of every emulated frame (the start of the vertical retrace) with
    // the picture as it stands at that moment. `frame` is valid during the call only.
    virtual void present(std::uint64_t frame_index, const Frame& frame) = 0;

    // The speaker's square wave: `hz` > 0 starts or retunes it, 0 stops it. Takes effect now.
    virtual void speaker(std::uint32_t hz) = 0;
};

}  // namespace pc
