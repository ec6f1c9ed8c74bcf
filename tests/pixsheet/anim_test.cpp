// anim: a run of objects as a looping GIF or WebP, at the editor's preview pace or as asked.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <cmath>
#include <filesystem>

#include "bank_fixture.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

// Objects 20 to 26 of the sample differ from one to the next (22 is empty).
constexpr int first = 20, last = 26;

// Each case calls this for a directory of its own, so the output of one case cannot pass for that
// of the next.
fs::path bank_dir() {
    const fs::path dir = testing_support::fresh_dir();
    write_bytes(dir / "bank.std", std_bytes(sample_objects()));
    return dir;
}

// Object k at this scale, pixel (x, y).
std::uint8_t object_pixel(const Objects& objects, int k, int scale, int x, int y) {
    // An object is 16 pixels wide and stored row by row. The integer divisions take each block of
    // scale x scale output pixels back to one source pixel: at scale 3, (7, 4) comes from column 2
    // of row 1, which is entry 18.
    return objects[k][(y / scale) * 16 + x / scale];
}

TEST(PixsheetAnim, GifShowsTheObjectsInTurnAtTheEditorsPreviewPace) {
    const fs::path dir = bank_dir();
    const ToolRun run = run_pixsheet(dir, {"anim", "bank.std", "walk.gif", "--objects", "20-26", "--scale", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    const GifFile gif = read_gif(dir / "walk.gif");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.width, 48);
    EXPECT_EQ(gif.height, 48);
    EXPECT_EQ(gif.colours, vga_palette());
    // A GIF header gives the pixel aspect ratio as (byte + 15) / 64, so 38 is 53/64 or about 0.83:
    // pixels taller than wide, close to the 5:6 of a 320 x 200 picture on a 4:3 screen.
    EXPECT_EQ(gif.aspect_byte, 38);
    EXPECT_TRUE(gif.loops);
    // Both ends of the range count, which makes seven frames. The empty object 22 gets a frame as
    // well; dropping it would shift the later ones against the object numbers compared below.
    ASSERT_EQ(gif.frames.size(), static_cast<std::size_t>(last - first + 1));
    const Objects objects = sample_objects();
    for (std::size_t f = 0; f < gif.frames.size(); ++f) {
        EXPECT_EQ(gif.delays_cs[f], 10) << "100 ms: the editor's a at speed 2";
        // Without --transparent no index is see-through, which giflib writes as -1. Each frame
        // then covers the one before it completely, so nothing has to be cleared in between.
        EXPECT_EQ(gif.transparent[f], -1);
        EXPECT_EQ(gif.disposal[f], DISPOSE_DO_NOT);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ(gif.at(f, x, y), object_pixel(objects, first + static_cast<int>(f), 3, x, y)) << f << " " << x << "," << y;
    }
}

TEST(PixsheetAnim, GifDelaysAreAtLeastTwoHundredthsAndKeepTheLoopsTime) {
    // A GIF counts time in hundredths of a second, so most of these delays do not fit one frame
    // and the rounding has to be spread over the run. At 33 ms the frames are due at 0, 33 and 66
    // ms; delays of 3, 4 and 3 start them at 0, 30 and 70, which passes. A constant 3 would start
    // frame 2 at 60, 6 ms early, and fail.
    for (const int delay : {20, 33, 50, 125, 333, 1001}) {
        for (const char* objects : {"20-22", "20-26"}) {
            SCOPED_TRACE(std::to_string(delay) + " ms, objects " + objects);
            const fs::path dir = bank_dir();
            const ToolRun run = run_pixsheet(dir, {"anim", "bank.std", "a.gif", "--objects", objects, "--delay", std::to_string(delay)});
            ASSERT_EQ(run.status, 0) << run.err;
            const GifFile gif = read_gif(dir / "a.gif");
            ASSERT_TRUE(gif.ok);
            const int count = std::string(objects) == "20-22" ? 3 : 7;
            ASSERT_EQ(static_cast<int>(gif.frames.size()), count);
            int sum_cs = 0;
            // sum_cs is the time at which frame f starts, as its own delay is added after the
            // check. The limit of 5 includes the exact half: at 125 ms, frame 1 starts at 12 or 13
            // hundredths, 5 ms off either way.
            for (int f = 0; f < count; ++f) {
                EXPECT_GE(gif.delays_cs[f], 2);
                // Each frame starts within half a hundredth of when it should.
                EXPECT_LE(std::abs(sum_cs * 10 - f * delay), 5) << "frame " << f;
                sum_cs += gif.delays_cs[f];
            }
            // Here sum_cs includes the last delay. Seven frames of 33 ms should last 231 ms, so 23
            // or 24 hundredths pass and 22 does not.
            EXPECT_LE(std::abs(sum_cs * 10 - count * delay), 10) << "the loop lasts " << sum_cs << " hundredths";
        }
    }
}

TEST(PixsheetAnim, GifWithTransparentIndexClearsEachFrameBeforeTheNext) {
    const fs::path dir = bank_dir();
    // No number follows --transparent, and the index is then 0, as the frames are checked to say.
    const ToolRun run = run_pixsheet(dir, {"anim", "bank.std", "a.gif", "--objects", "20-23", "--transparent"});
    ASSERT_EQ(run.status, 0) << run.err;
    const GifFile gif = read_gif(dir / "a.gif");
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.frames.size(), 4u);
    for (std::size_t f = 0; f < 4; ++f) {
        EXPECT_EQ(gif.transparent[f], 0);
        EXPECT_EQ(gif.disposal[f], DISPOSE_BACKGROUND) << "a see-through pixel must not show the frame before";
    }
}

TEST(PixsheetAnim, WebpIsLosslessWithMillisecondDelaysAndAlphaForTheTransparentIndex) {
    const Objects objects = sample_objects();
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "--transparent 0" : "opaque");
        const fs::path dir = bank_dir();
        // 77 ms is no whole number of hundredths, so a delay rounded as for a GIF would show up in
        // durations_ms.
        std::vector<std::string> args = {"anim", "bank.std", "a.webp", "--objects", "20-23", "--delay", "77", "--scale", "2"};
        if (transparent) args.push_back("--transparent");
        const ToolRun run = run_pixsheet(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        const WebpFile webp = read_webp(dir / "a.webp");
        ASSERT_TRUE(webp.ok);
        EXPECT_TRUE(webp.animated);
        EXPECT_TRUE(webp.lossless);
        EXPECT_EQ(webp.width, 32);
        EXPECT_EQ(webp.durations_ms, (std::vector<int>{77, 77, 77, 77}));
        ASSERT_EQ(webp.frames.size(), 4u);
        for (std::size_t f = 0; f < 4; ++f)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const std::uint8_t index = object_pixel(objects, first + static_cast<int>(f), 2, x, y);
                    // A frame is rows of 32 pixels with four bytes each, red, green, blue and
                    // alpha. Pixel (5, 2) starts at byte (2 * 32 + 5) * 4 = 276.
                    const std::uint8_t* rgba = &webp.frames[f][(static_cast<std::size_t>(y) * 32 + x) * 4];
                    const bool clear = transparent && index == 0;
                    ASSERT_EQ(rgba[3], clear ? 0 : 255) << f << " " << x << "," << y;
                    // The colour behind an alpha of 0 is not seen, so it is left uncompared. For
                    // the other pixels the colour must match exactly, as the file is lossless.
                    if (clear) continue;
                    const pixels::Rgb c = vga_palette()[index];
                    ASSERT_EQ(pixels::Rgb(rgba[0], rgba[1], rgba[2]), c) << f << " " << x << "," << y;
                }
    }
}

// A run of one object is a picture that never changes, and lasts its time all the same.
TEST(PixsheetAnim, OneObjectKeepsItsTime) {
    const fs::path dir = bank_dir();
    ASSERT_EQ(run_pixsheet(dir, {"anim", "bank.std", "one.gif", "--objects", "5-5", "--delay", "250"}).status, 0);
    ASSERT_EQ(run_pixsheet(dir, {"anim", "bank.std", "one.webp", "--objects", "5-5", "--delay", "250"}).status, 0);
    const GifFile gif = read_gif(dir / "one.gif");
    ASSERT_TRUE(gif.ok);
    ASSERT_GE(gif.frames.size(), 2u) << "one frame would be a still picture";
    int sum_cs = 0;
    // How the 250 ms are split over the frames is left open: the test asks that all the frames be
    // alike and that their delays add up to 25 hundredths.
    for (std::size_t f = 0; f < gif.frames.size(); ++f) {
        EXPECT_EQ(gif.frames[f], gif.frames[0]);
        sum_cs += gif.delays_cs[f];
    }
    EXPECT_EQ(sum_cs, 25);
    const WebpFile webp = read_webp(dir / "one.webp");
    ASSERT_TRUE(webp.ok);
    EXPECT_TRUE(webp.animated);
    // The same sum for the WebP, in milliseconds and so without rounding.
    int sum_ms = 0;
    for (const int d : webp.durations_ms) sum_ms += d;
    EXPECT_EQ(sum_ms, 250);
    for (const auto& frame : webp.frames) EXPECT_EQ(frame, webp.frames.front());
}

TEST(PixsheetAnim, RefusesWhatItCannotShow) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"anim", "bank.std", "a.gif"}, "--objects A-B says which objects"},
        {{"anim", "bank.std", "a.gif", "--objects", "5-3"}, "A not above B"},
        {{"anim", "bank.std", "a.gif", "--objects", "98-100"}, "0 to 99"},
        {{"anim", "bank.std", "a.gif", "--objects", "7"}, "takes objects A-B"},
        {{"anim", "bank.std", "a.png", "--objects", "1-2"}, "a .gif or a .webp"},
        {{"anim", "bank.std", "a.gif", "--objects", "1-2", "--delay", "19"}, "at least 20 ms"},
        {{"anim", "bank.map", "a.gif", "--objects", "1-2"}, "a .std or .inf file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const fs::path dir = bank_dir();
        const ToolRun run = run_pixsheet(dir, c.args);
        // Status 2 is for bad usage. The bank.map of the last case is not in the directory, and
        // the answer must still be 2 and not the 1 of a missing file: the kind of bank is judged
        // by its name before the file is opened.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(line_count(run.err), 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // A WebP counts in milliseconds: 19 is a delay it can hold.
    const fs::path dir = bank_dir();
    EXPECT_EQ(run_pixsheet(dir, {"anim", "bank.std", "a.webp", "--objects", "1-2", "--delay", "19"}).status, 0);
}

}  // namespace
}  // namespace pixsheet_test
