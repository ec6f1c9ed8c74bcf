/*
 * Adds numbered frames to a Picture and checks both the image it composes and the identity it
 * gives that image. Two frames with consecutive numbers and the same mode are averaged; after a
 * gap in the numbers or a change of mode the newest stands alone. The identity must hold while the
 * composed image stays the same and differ once a blend gives way to the plain frame.
 */
#include <gtest/gtest.h>

#include <array>

#include "host_kit/picture.h"
#include "pc/render.h"
#include "pc/video.h"

using host_kit::Picture;

namespace {

// A graphics-mode frame in the default palette: the screen filled with `background`, and a
// cursor-sized box of colour 11 when `box` is set.
class Frames {
public:
    Frames() { video_.set_mode(pc::VideoMode::graphics320x200); }
    pc::Frame make(std::uint8_t background, bool box) {
        // Every byte is rewritten, so a box drawn by an earlier call is gone unless this call
        // draws it again.
        for (std::uint32_t i = 0; i < pc::frame_bytes; ++i) video_.write(i, background);
        if (box)
            for (std::uint32_t y = 100; y < 106; ++y)
                for (std::uint32_t x = 160; x < 166; ++x) video_.write(320 * y + x, 11);
        return video_.frame();
    }
    pc::Video& video() { return video_; }

private:
    pc::Video video_;
};

std::uint32_t at(const pixels::Image& image, int x, int y) { return image.pixels[static_cast<std::size_t>(y) * image.width + x]; }

}  // namespace

TEST(Picture, ACursorInEveryOtherFrameStandsStill) {
    Frames f;
    Picture p;
    p.add(10, f.make(0, false));
    p.add(11, f.make(0, true));
    // Taken once both kinds of frame are in. Each later add swaps which of the two is newer, so
    // the identity must not depend on their order.
    const Picture::Identity shown = p.identity();
    for (std::uint64_t frame = 12; frame < 20; ++frame) {
        p.add(frame, f.make(0, frame % 2 == 1));
        EXPECT_EQ(p.identity(), shown) << "frame " << frame;
    }
    pixels::Image image;
    // Red in the box goes from 0x55 to 0x3C, not to the plain average 0x2A.
    p.compose(image);
    // Half the light of colour 11 (0x55FFFF) on black, in linear light, and black around it.
    EXPECT_EQ(at(image, 160, 100), 0x3CBCBCu);
    EXPECT_EQ(at(image, 0, 0), 0u);
}

TEST(Picture, AStillPictureKeepsItsExactColours) {
    Frames f;
    Picture p;
    p.add(0, f.make(0, true));
    const Picture::Identity first = p.identity();
    p.add(1, f.make(0, true));
    EXPECT_EQ(p.identity(), first);
    pixels::Image composed, rendered;
    p.compose(composed);
    // The video memory still holds what the last make() wrote, so rendering it directly gives the
    // reference for the composed image.
    pc::render(f.video().frame(), rendered);
    EXPECT_EQ(composed.pixels, rendered.pixels);
}

TEST(Picture, AChangeShowsBlendedForOneFrameThenAlone) {
    Frames f;
    Picture p;
    p.add(0, f.make(0, false));
    p.add(1, f.make(15, false));  // white
    const Picture::Identity changing = p.identity();
    pixels::Image image;
    p.compose(image);
    EXPECT_EQ(at(image, 5, 5), host_kit::blend_pixels(0xFFFFFF, 0));
    p.add(2, f.make(15, false));
    // Frames 1 and 2 are both white, so the pair no longer averages to grey and the image has
    // changed although the newest frame looks the same.
    EXPECT_NE(p.identity(), changing);
    p.compose(image);
    EXPECT_EQ(at(image, 5, 5), 0xFFFFFFu);
}

TEST(Picture, AfterAGapOrAModeSwitchTheNewestFrameStandsAlone) {
    Frames f;
    Picture p;
    p.add(0, f.make(0, false));
    p.add(5, f.make(15, false));  // frames 1..4 went by unseen
    pixels::Image image;
    p.compose(image);
    EXPECT_EQ(at(image, 5, 5), 0xFFFFFFu);

    f.video().set_mode(pc::VideoMode::text80x25);
    // Frame 6 directly follows frame 5, so only the change of mode can keep the two from being
    // blended.
    p.add(6, f.video().frame());
    p.compose(image);
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(p.latest().mode, pc::VideoMode::text80x25);
}

TEST(Picture, BlendsInLinearLight) {
    struct Case {
        std::uint32_t a, b, mean;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 0xBCBCBC},  // half the light of white is sRGB 188, not 128
        {0xFFFFFF, 0x000000, 0xBCBCBC},
        {0xFF0000, 0x0000FF, 0xBC00BC},
        {0x808080, 0x808080, 0x808080},
        {0x000000, 0x000000, 0x000000},
    };
    for (const Case& c : cases) EXPECT_EQ(host_kit::blend_pixels(c.a, c.b), c.mean) << std::hex << c.a << " " << c.b;
}
