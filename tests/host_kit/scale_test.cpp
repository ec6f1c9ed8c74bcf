/*
 * Scales small images into a window buffer and checks the result pixel by pixel. Source pixels
 * carry values that tell where they came from, and the buffer starts filled with a marker, so a
 * test sees both which source pixel landed where and which places were left untouched. Drawing
 * stays inside the given rectangle and the buffer; clearing touches just what lies outside the
 * rectangle.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host_kit/scale.h"

using host_kit::PixelBuffer;
using host_kit::Rect;

namespace {

// The view points into the storage of pixels, so that vector must not be resized and a copied
// Buffer would still point at the first one's memory. The row length is in bytes, four for each
// pixel.
struct Buffer {
    Buffer(int w, int h, host_kit::ChannelShifts shifts = {}) : pixels(static_cast<std::size_t>(w) * h, 0xDEADBEEF) {
        view = {reinterpret_cast<std::uint8_t*>(pixels.data()), w * 4, {w, h}, shifts};
    }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * view.size.w + x]; }
    std::vector<std::uint32_t> pixels;
    PixelBuffer view;
};

// Each pixel holds its own index: in an image 320 wide, the value modulo 320 is the column and the
// value divided by 320 is the line.
pixels::Image numbered(int w, int h) {
    pixels::Image image{w, h, {}};
    for (int i = 0; i < w * h; ++i) image.pixels.push_back(static_cast<std::uint32_t>(i));
    return image;
}

}  // namespace

TEST(Scale, EachSourcePixelBecomesABlockOfNearestNeighbours) {
    Buffer b(6, 4);
    std::vector<int> columns;
    host_kit::scale_into(numbered(2, 2), b.view, {1, 0, 4, 4}, columns);
    const std::uint32_t expected[4][6] = {
        {0xDEADBEEF, 0, 0, 1, 1, 0xDEADBEEF},
        {0xDEADBEEF, 0, 0, 1, 1, 0xDEADBEEF},
        {0xDEADBEEF, 2, 2, 3, 3, 0xDEADBEEF},
        {0xDEADBEEF, 2, 2, 3, 3, 0xDEADBEEF},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(b.at(x, y), expected[y][x]) << x << "," << y;
}

TEST(Scale, AnUnevenFactorShowsEveryColumnAndLineInOrder) {
    // 320 x 200 into 1024 x 768: 3.2 window pixels a column, 3.84 a line.
    Buffer b(1024, 768);
    std::vector<int> columns;
    host_kit::scale_into(numbered(320, 200), b.view, {0, 0, 1024, 768}, columns);
    std::set<std::uint32_t> columns_seen, lines_seen;
    std::uint32_t last = 0;
    for (int x = 0; x < 1024; ++x) {
        const std::uint32_t p = b.at(x, 0);
        EXPECT_GE(p, last);
        last = p;
        columns_seen.insert(p);
    }
    for (int y = 0; y < 768; ++y) lines_seen.insert(b.at(0, y) / 320);
    EXPECT_EQ(columns_seen.size(), 320u);
    EXPECT_EQ(lines_seen.size(), 200u);
    // The last corner must show the last source pixel: 199 * 320 + 319 = 63999.
    EXPECT_EQ(b.at(1023, 767), 63999u);
}

TEST(Scale, ClipsToTheBufferAndPlacesTheChannels) {
    Buffer b(2, 2, {0, 8, 16});  // a buffer that keeps blue highest
    pixels::Image image{2, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC}};
    std::vector<int> columns;
    host_kit::scale_into(image, b.view, {-2, -2, 4, 4}, columns);  // only the last source pixel is inside
    EXPECT_EQ(b.at(0, 0), 0xCCBBAAu);
    EXPECT_EQ(b.at(1, 1), 0xCCBBAAu);
}

TEST(Scale, ClearsTheBarsAroundThePictureOnly) {
    Buffer b(5, 3);
    host_kit::clear_outside(b.view, {1, 1, 3, 1});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(b.at(x, y), (y == 1 && x >= 1 && x <= 3) ? 0xDEADBEEFu : 0u) << x << "," << y;
}
