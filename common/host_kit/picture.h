#pragma once
// What the window shows, made from the emulated frames.
//
// A CRT shows every frame for its 14.3 ms and the eye adds them up. The editor's cursor box is on
// the screen from one retrace to the next, so it is in every other frame: 35 times a second on,
// 35 times off. A 60 Hz display that shows whichever frame is newest at each of its refreshes
// samples that 35 Hz blink into a 25 Hz beat; blending the frames that fall into one refresh
// only halves it. So the window shows the mean of the last two emulated frames, taken in linear
// light as the eye takes it: a picture that alternates every frame then stands still at its
// mean, a still picture keeps its exact colours, and a scroll of one pixel a frame (anim) moves
// smoothly instead of jerking at the 70 : 60 beat. What the window shows changes only when one of
// the two frames does, so a blinking cursor that stays put costs no drawing at all.

#include <array>
#include <cstdint>

#include "pc/frame.h"
#include "pixels/pixels.h"

namespace host_kit {

// One emulated frame as it stood at its start.
struct FrameCopy {
    pc::VideoMode mode = pc::VideoMode::text80x25;
    std::array<std::uint8_t, pc::frame_bytes> pixels{};
    std::array<std::uint8_t, pc::text_bytes> text{};
    std::array<pixels::Rgb, 256> palette{};
    std::uint64_t generation = 0;
    std::uint64_t content = 0;  // a hash of everything shown: equal pictures, equal hashes

    pc::Frame frame() const { return {mode, pixels, text, palette, generation}; }
};

class Picture {
public:
    // The frame that starts at frame boundary `index`.
    void add(std::uint64_t index, const pc::Frame& frame);

    bool empty() const { return count_ == 0; }
    // The newest frame (what a screenshot takes).
    const FrameCopy& latest() const { return frames_[newest_]; }

    // What the window should show now, as one identity: equal identities, equal pictures.
    struct Identity {
        std::uint64_t a = 0, b = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    Identity identity() const;

    // The picture to show: the newest frame, blended with the one before when they differ.
    void compose(pixels::Image& out) const;

private:
    const FrameCopy& previous() const { return frames_[1 - newest_]; }

    std::array<FrameCopy, 2> frames_{};
    int newest_ = 0;
    int count_ = 0;
    std::uint64_t last_index_ = 0;
    mutable pixels::Image scratch_;  // the frame before, rendered for the blend
};

// Each channel of two 0x00RRGGBB pixels averaged in linear light.
std::uint32_t blend_pixels(std::uint32_t a, std::uint32_t b);

}  // namespace host_kit
