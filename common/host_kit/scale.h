#pragma once
// Nearest-neighbour scaling of the picture into a 32-bit window buffer.

#include <cstdint>
#include <vector>

#include "host_kit/viewport.h"
#include "pixels/pixels.h"

namespace host_kit {

// Where the 8-bit channels sit in one 32-bit pixel of the buffer.
struct ChannelShifts {
    int r = 16;
    int g = 8;
    int b = 0;
};

struct PixelBuffer {
    std::uint8_t* pixels = nullptr;
    int pitch_bytes = 0;
    Size size;
    ChannelShifts shifts;
};

// Copies `image` into `dst` of the buffer (clipped to it), every buffer pixel taking the source
// pixel under its centre. `columns` is scratch space for the column map.
void scale_into(const pixels::Image& image, const PixelBuffer& buffer, Rect dst, std::vector<int>& columns);

// Fills the buffer with black outside `keep` (the bars around the picture).
void clear_outside(const PixelBuffer& buffer, Rect keep);

}  // namespace host_kit
