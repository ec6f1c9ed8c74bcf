/*
 * Holds reported mouse states until polls take them, one state per poll.
 */
#include "host_kit/mouse_feed.h"

namespace host_kit {

void MouseFeed::report(MouseState state) {
    const MouseState& before = queue_.empty() ? last_ : queue_.back();
    if (state == before) return;
    if (queue_.size() == capacity) queue_.pop_front();
    queue_.push_back(state);
}

std::optional<MouseState> MouseFeed::next() {
    if (queue_.empty()) return std::nullopt;
    // With the buttons up in last_, queued moves to 10 and 20 before a press at 20 give 20 now and
    // the press next poll.
    if (last_.buttons == 0) {
        while (queue_.size() > 1 && queue_[0].buttons == 0 && queue_[1].buttons == 0) queue_.pop_front();
    }
    last_ = queue_.front();
    queue_.pop_front();
    return last_;
}

}  // namespace host_kit
