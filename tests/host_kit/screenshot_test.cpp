/*
 * Saves frames as PNG files in fresh directories and checks the chosen names and the bytes
 * written. A name is the program's name with the lowest free four-digit number, so a gap is filled
 * before the count goes on. A directory that cannot be written gives an empty result instead of a
 * path.
 */
#include <gtest/gtest.h>

#include <string>

#include "host_kit/screenshot.h"
#include "pc/video.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// A failed ASSERT leaves just this function; the calling test goes on.
void touch(const fs::path& p) { ASSERT_TRUE(testing_support::write_file(p, "x")); }

std::string bytes_of(const fs::path& p) { return testing_support::text_file(p); }

}  // namespace

TEST(Screenshot, TakesTheFirstFreeNumberOfItsProgram) {
    struct Case {
        std::vector<const char*> present;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "pixane-0001.png"},
        {{"pixane-0001.png", "pixane-0002.png"}, "pixane-0003.png"},
        {{"pixane-0001.png", "pixane-0003.png"}, "pixane-0002.png"},
        {{"anim-0001.png", "pixane-0001.txt"}, "pixane-0001.png"},
    };
    for (const Case& c : cases) {
        // A new directory for each case keeps the files of one from taking numbers in the next.
        const fs::path dir = testing_support::fresh_dir();
        for (const char* name : c.present) touch(dir / name);
        EXPECT_EQ(host_kit::first_free_screenshot(dir, "pixane"), dir / c.expected);
    }
}

TEST(Screenshot, GraphicsModeIsIndexedWithThePixelShape) {
    const fs::path dir = testing_support::fresh_dir();
    pc::Video video;
    video.set_mode(pc::VideoMode::graphics320x200);
    const auto path = host_kit::save_screenshot(dir, "anim", video.frame());
    ASSERT_EQ(path, dir / "anim-0001.png");
    const std::string png = bytes_of(*path);
    // The signature takes 8 bytes and the IHDR chunk 25, with the width starting at offset 16. The
    // expected strings are given with their lengths because they contain zero bytes.
    ASSERT_GT(png.size(), 33u);
    // IHDR: 320 x 200, 8 bits, colour type 3 (indexed); then a palette and a pHYs of 5:6.
    EXPECT_EQ(png.substr(16, 10), std::string("\0\0\x01\x40\0\0\0\xC8\x08\x03", 10));
    EXPECT_NE(png.find("PLTE"), std::string::npos);
    EXPECT_NE(png.find(std::string("pHYs\0\0\0\x05\0\0\0\x06\0", 13)), std::string::npos);
}

TEST(Screenshot, AnUnwritableDirectoryGivesNothing) {
    pc::Video video;
    EXPECT_FALSE(host_kit::save_screenshot("/nonexistent-dir-for-pixane", "num", video.frame()).has_value());
}
