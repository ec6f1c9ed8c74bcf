#pragma once
// When a GIF written as it goes shows each frame, and for how long: a frame is written once the
// next different one arrives, when its delay is known; one that would last less than the
// shortest delay browsers keep gives its time to the frame after it. The delays are whole
// hundredths counted from the picture's start, so their sum never strays from the caller's time
// by more than half of one. Every GIF of the captures follows these rules, whoever writes its
// bytes (giflib here, the page's own encoder in the browser).

#include <cstdint>
#include <optional>
#include <vector>

namespace moving_picture {

class GifDelays {
public:
    // The frame shown now ends at `t_ns` (counted from the first frame) and a different one
    // follows: the delay to write it with, or nothing when it gives its time to the next.
    std::optional<std::uint64_t> change(std::uint64_t t_ns) const;
    // The picture ends at `t_ns`: the delays to write the frame shown now with, one after the
    // other (none: it is left out; two: a picture that never changed, shown twice).
    std::vector<std::uint64_t> end(std::uint64_t t_ns) const;
    // A frame was written for `delay_cs`.
    void written(std::uint64_t delay_cs) { written_cs_ += delay_cs; }

private:
    std::uint64_t written_cs_ = 0;  // the delays written so far
};

}  // namespace moving_picture
