#pragma once
// How a program that polls for input and finds none is let wait: the same rule in every host,
// so that a recorded session plays again to the nanosecond.
//
// A keyboard or mouse poll loop that has found nothing this many times in a row is waiting for
// input: from then on each of its polls lasts until the next input or the next frame boundary,
// whichever is first. What the program sees does not change (an input still arrives at a poll,
// and nothing else it polls changes without input); only the emptiness costs less. No poll waits
// while a mouse button is held: a stroke must see every move as it comes, and the editor's loop
// does something on every pass then (the colour mark blinks at each). Nor does a read of the
// retrace port: its pulse is shorter than a frame.

#include "host.h"

namespace host_kit {

class IdlePolls {
public:
    static constexpr int before_waiting = 64;

    // A poll of this kind found nothing new; true when it should last until the next input or
    // frame boundary.
    bool idle(pc::PollKind kind, bool button_down) {
        if (kind == pc::PollKind::port || button_down) return false;
        if (count_ < before_waiting) ++count_;
        return count_ >= before_waiting;
    }
    // The program got input or waited.
    void reset() { count_ = 0; }

private:
    int count_ = 0;
};

}  // namespace host_kit
