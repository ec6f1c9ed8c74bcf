// True-colour sheets: the nearest palette colour by OKLab distance.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "bank_fixture.h"
#include "colour_match.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

// The expected values are rounded to six decimals, so the tolerance of 1e-5 leaves room for that
// rounding and little more.
TEST(PixsheetColour, OklabOfTheSrgbPrimariesIsThePublishedOne) {
    struct Case {
        pixels::Rgb rgb;
        double l, a, b;
    };
    const Case cases[] = {
        {{255, 255, 255}, 1.000000, 0.000000, 0.000000},
        {{255, 0, 0}, 0.627955, 0.224863, 0.125846},
        {{0, 255, 0}, 0.866440, -0.233888, 0.179498},
        {{0, 0, 255}, 0.452014, -0.032457, -0.311528},
        {{0, 0, 0}, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const auto lab = pixsheet::to_oklab(c.rgb);
        // The int casts print the channels as numbers; an 8-bit channel would be streamed as a
        // character.
        EXPECT_NEAR(lab.l, c.l, 1e-5) << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
        EXPECT_NEAR(lab.a, c.a, 1e-5);
        EXPECT_NEAR(lab.b, c.b, 1e-5);
    }
}

// One input colour with the palette index it must map to. Both the matcher test and the import
// test run through these cases, so a case added here also needs room in the import sheet, which is
// ten objects wide.
struct Nearest {
    pixels::Rgb colour;
    int index;
    const char* why;
};

// The default palette has twins (black at 0, 16 and 248..255; white at 15 and 31): the lowest
// index is taken. The last two cases are where plain RGB distance would pick a darker colour.
const Nearest nearest_cases[] = {
    {{0, 0, 0}, 0, "black, the first of its twins"},
    {{255, 255, 255}, 15, "white, before its twin 31"},
    {{170, 0, 0}, 4, "the CGA red, exactly"},
    {{255, 85, 85}, 12, "the CGA light red, exactly"},
    {{250, 3, 3}, 40, "nearly full red"},
    {{1, 1, 1}, 0, "nearly black"},
    {{254, 254, 254}, 15, "nearly white"},
    {{128, 128, 128}, 25, "mid grey, next to 130,130,130"},
    {{60, 172, 15}, 2, "a bright green: the CGA green 0,170,0, not the olive 57,113,0"},
    {{249, 199, 62}, 43, "a gold: the orange 255,190,0, not the pale yellow 255,255,85"},
};

TEST(PixsheetColour, KnownColoursFindTheirNearestPaletteEntry) {
    pixsheet::Palette palette{};
    std::copy(vga_palette().begin(), vga_palette().end(), palette.begin());
    pixsheet::ColourMatcher matcher(palette);
    for (const Nearest& c : nearest_cases) EXPECT_EQ(matcher.nearest(c.colour), c.index) << c.why;
}

// Reads the number after the first ": " of the command's output; stoi stops at the first character
// that is no digit, so ": 256 pixels" gives 256. Without a ": " the result is -1, which equals no
// expected count.
int changed_count(const std::string& out) {
    const auto at = out.find(": ");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 2));
}

TEST(PixsheetImport, TrueColourSheetsMapToTheNearestColourAndCountTheChanges) {
    const fs::path dir = testing_support::fresh_dir();
    // Object j of a 160 x 16 sheet is filled with case j's colour.
    const int n = static_cast<int>(std::size(nearest_cases));
    // x / 16 below runs from 0 to 9 and picks the case, so the 160 pixel width and the ten cases
    // have to match.
    ASSERT_EQ(n, 10);
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 160; ++x) {
            const pixels::Rgb c = nearest_cases[x / 16].colour;
            samples.insert(samples.end(), {c.r, c.g, c.b});
        }
    write_png(dir / "true.png", 160, 16, PNG_COLOR_TYPE_RGB, 8, samples);
    const ToolRun run = run_pixsheet(dir, {"import", "true.png", "mapped"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto bytes = read_bytes(dir / "mapped.std");
    // The bank file holds 100 objects of 256 bytes even though the sheet has just ten.
    ASSERT_EQ(bytes.size(), 25600u);
    int changed = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[j * 256 + i], nearest_cases[j].index) << nearest_cases[j].why;
        // A pixel counts as changed when its palette colour differs from the sheet's. The first
        // four cases are exact and the other six are not, so 6 * 256 = 1536 is expected.
        if (!(vga_palette()[nearest_cases[j].index] == nearest_cases[j].colour)) changed += 256;
    }
    EXPECT_EQ(changed_count(run.out), changed) << run.out;
    EXPECT_EQ(line_count(run.out), 1);
}

TEST(PixsheetImport, OtherPngKindsAreLaidOverBlackAndMappedAlike) {
    struct Case {
        const char* name;
        int colour_type;
        int bit_depth;
        std::vector<std::uint16_t> pixel;  // one pixel's samples
        int index;
        int changed;  // pixels of the 256
    };
    // Transparency is blended with black before the match: white at alpha 128 becomes 128,128,128
    // and lands on 25, grey 130, hence 256 changes. Red at alpha 0 becomes black, and black is in
    // the palette, so it counts as no change. A 16-bit 65535 becomes 255.
    const Case cases[] = {
        {"grey 255", PNG_COLOR_TYPE_GRAY, 8, {255}, 15, 0},
        {"grey 128", PNG_COLOR_TYPE_GRAY, 8, {128}, 25, 256},
        {"16-bit red", PNG_COLOR_TYPE_RGB, 16, {65535, 0, 0}, 40, 0},
        {"transparent red", PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 0}, 0, 0},
        {"half-transparent white", PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 255, 255, 128}, 25, 256},
        {"opaque grey-alpha white", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {255, 255}, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = testing_support::fresh_dir();
        std::vector<std::uint16_t> samples;
        for (int i = 0; i < 256; ++i) samples.insert(samples.end(), c.pixel.begin(), c.pixel.end());
        write_png(dir / "kind.png", 16, 16, c.colour_type, c.bit_depth, samples);
        const ToolRun run = run_pixsheet(dir, {"import", "kind.png", "kind"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(changed_count(run.out), c.changed) << run.out;
        const auto bytes = read_bytes(dir / "kind.std");
        ASSERT_EQ(bytes.size(), 25600u);
        // The 16 x 16 sheet fills object 0, so the first 256 bytes are the ones checked.
        EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 256, c.index), 256);
    }
}

}  // namespace
}  // namespace pixsheet_test
