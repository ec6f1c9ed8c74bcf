#pragma once
// How a program that polls for input and finds none is let wait: the same rule in every host,
// so that a recorded session plays again to the nanosecond.
//
// A keyboard or mouse poll loop that has found nothing this many times in a row is waiting for
// input: from then on each of its polls lasts until the next input or the next frame boundary,
// whichever is first. What the program sees does not change (an input still arrives at a poll,
// and nothing else it polls changes without input); only the emptiness costs less. While a
// mouse button is held, a loop that polls the mouse waits at its mouse poll only: that wait ends
// at the next move, so a stroke sees every move as it comes, where a keyboard poll's wait would
// let it wait for the frame. (A loop that does something at every pass, as the editor's colour
// mark blinks at each while the button is held, does it fewer times.) A read of the retrace
// port never waits: its pulse is shorter than a frame.

#include "host.h"

namespace host_kit {

class IdlePolls {
public:
    static constexpr int before_waiting = 64;

    // A poll of this kind found nothing new; true when it should last until the next input or
    // frame boundary.
    bool idle(pc::PollKind kind, bool button_down) {
        if (kind == pc::PollKind::port) return false;
        if (kind == pc::PollKind::mouse) mouse_polled_ = true;
        if (count_ < before_waiting) ++count_;
        if (count_ < before_waiting) return false;
        return !(button_down && kind == pc::PollKind::keyboard && mouse_polled_);
    }
    // The program got input or waited.
    void reset() {
        count_ = 0;
        mouse_polled_ = false;
    }

private:
    int count_ = 0;
    bool mouse_polled_ = false;  // the loop polls the mouse too
};

}  // namespace host_kit
