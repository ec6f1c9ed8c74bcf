#pragma once
// The mouse states the host reported, handed to the program one poll at a time.

#include <cstddef>
#include <deque>
#include <optional>

namespace host_kit {

struct MouseState {
    int x = 0;        // driver position, half pixels
    int y = 0;
    int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    friend bool operator==(const MouseState&, const MouseState&) = default;
};

class MouseFeed {
public:
    // A state the window reported (a move or a button change); one equal to the state before
    // it adds nothing.
    void report(MouseState state);

    // The state the program's next poll sees, or nothing when there is nothing new. While a
    // button is down (or goes down) the states come one poll at a time, so that a stroke passes
    // through every position the window reported; with the buttons up, moves are joined up to
    // the next button change, so that the cursor never trails the mouse.
    std::optional<MouseState> next();

    bool pending() const { return !queue_.empty(); }

    // A program that never asks the mouse must not make the queue grow without end.
    static constexpr std::size_t capacity = 4096;

private:
    std::deque<MouseState> queue_;
    MouseState last_{320, 100, 0};  // the driver's position after its reset
};

}  // namespace host_kit
