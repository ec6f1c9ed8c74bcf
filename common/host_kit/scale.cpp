/*
 * scale_into draws an image into a rectangle of a 32-bit buffer: it works out once which source
 * column each visible column shows, then fills the rows through that map. clear_outside blackens
 * what surrounds the rectangle. Both cut the rectangle with clip and find rows with row_at, so
 * picture and bars meet without gap or overlap.
 */
#include "host_kit/scale.h"

#include <algorithm>
#include <cstring>

namespace host_kit {

namespace {

// A rectangle wholly outside comes back all zero, so the callers need test only w.
Rect clip(Rect r, Size s) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, s.w), y1 = std::min(r.y + r.h, s.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pitch counts bytes and may exceed the row's pixels, so the step is made on the byte pointer
// before the cast.
std::uint32_t* row_at(const PixelBuffer& b, int y) {
    return reinterpret_cast<std::uint32_t*>(b.pixels + static_cast<std::ptrdiff_t>(y) * b.pitch_bytes);
}

}  // namespace

void scale_into(const pixels::Image& image, const PixelBuffer& buffer, Rect dst, std::vector<int>& columns) {
    const Rect visible = clip(dst, buffer.size);
    if (visible.w == 0 || dst.w <= 0 || dst.h <= 0 || image.width <= 0 || image.height <= 0) return;
    columns.resize(static_cast<std::size_t>(visible.w));
    for (int x = 0; x < visible.w; ++x) {
        // Measured from the uncut dst, so a picture clipped at the left keeps its scale. With 320
        // columns on 640, x = 1 gives 3 * 320 / 1280 = 0 and x = 2 gives 5 * 320 / 1280 = 1.
        const long centre2 = 2L * (visible.x - dst.x + x) + 1;  // twice the pixel centre
        columns[x] = static_cast<int>(centre2 * image.width / (2L * dst.w));
    }
    const bool native = buffer.shifts.r == 16 && buffer.shifts.g == 8 && buffer.shifts.b == 0;
    int last_source_row = -1;
    std::uint32_t* last_row = nullptr;
    for (int y = 0; y < visible.h; ++y) {
        const long centre2 = 2L * (visible.y - dst.y + y) + 1;
        const int source_row = static_cast<int>(centre2 * image.height / (2L * dst.h));
        std::uint32_t* out = row_at(buffer, visible.y + y) + visible.x;
        // Enlarging repeats source rows; the finished row is already mapped and in the buffer's
        // channel order.
        if (source_row == last_source_row) {
            std::memcpy(out, last_row, static_cast<std::size_t>(visible.w) * 4);
            continue;
        }
        const std::uint32_t* in = image.pixels.data() + static_cast<std::size_t>(source_row) * image.width;
        if (native) {
            for (int x = 0; x < visible.w; ++x) out[x] = in[columns[x]];
        } else {
            const ChannelShifts s = buffer.shifts;
            for (int x = 0; x < visible.w; ++x) {
                const std::uint32_t p = in[columns[x]];
                out[x] = ((p >> 16 & 0xFF) << s.r) | ((p >> 8 & 0xFF) << s.g) | ((p & 0xFF) << s.b);
            }
        }
        last_source_row = source_row;
        last_row = out;
    }
}

void clear_outside(const PixelBuffer& buffer, Rect keep) {
    const Rect k = clip(keep, buffer.size);
    for (int y = 0; y < buffer.size.h; ++y) {
        std::uint32_t* row = row_at(buffer, y);
        if (y < k.y || y >= k.y + k.h || k.w == 0) {
            std::fill(row, row + buffer.size.w, 0u);
            continue;
        }
        std::fill(row, row + k.x, 0u);
        std::fill(row + k.x + k.w, row + buffer.size.w, 0u);
    }
}

}  // namespace host_kit
