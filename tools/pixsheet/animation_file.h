#pragma once
// Moving pictures of palette pictures, GIF or WebP, through the toolset's moving-picture writer:
// the default palette, each frame for its time, looping for ever, the pixels 5:6 as a GIF can
// say it.

#include <cstdint>
#include <optional>
#include <vector>

#include "moving_picture/moving_picture.h"
#include "output_files.h"
#include "palette.h"

namespace pixsheet {

struct Animation {
    std::vector<IndexedImage> frames;  // all the same size
    std::vector<double> start_ms;      // when each is shown, from 0
    double end_ms = 0;                 // when the loop comes round
    std::optional<std::uint8_t> transparent;
};

// Frames of `frame_ms` each.
Animation evenly_timed(std::vector<IndexedImage> frames, double frame_ms);

OutputFiles::Writer animation_file(moving_picture::Format format, Animation animation);
// One picture, without time.
OutputFiles::Writer still_gif_file(IndexedImage picture);

}  // namespace pixsheet
