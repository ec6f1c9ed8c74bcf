// Indexed sheets whose palette is not the default one: an image editor that keeps a picture
// indexed may reorder or shorten its palette, and then the indices no longer say the colours.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "bank_fixture.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

// The indices whose colour appears nowhere earlier in the default palette: a picture of these
// colours maps back by colour to the same indices.
std::vector<int> first_of_their_colour() {
    std::vector<int> indices;
    for (int i = 0; i < 256; ++i)
        if (std::find(vga_palette().begin(), vga_palette().begin() + i, vga_palette()[i]) == vga_palette().begin() + i)
            indices.push_back(i);
    return indices;
}

// The .std bytes of a 160 x 160 sheet of indices (object k at row k / 10, column k % 10).
std::vector<std::uint8_t> std_of_sheet(const std::vector<std::uint16_t>& sheet) {
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < 100; ++k)
        for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(sheet[(k / 10 * 16 + i / 16) * 160 + k % 10 * 16 + i % 16]));
    return bytes;
}

TEST(PixsheetImportPalette, AShortReorderedPaletteIsReadByItsColours) {
    // 18 colours, as in the sheet that came back from an image editor in the wrong colours.
    const std::vector<int> unique = first_of_their_colour();
    ASSERT_GE(unique.size(), 18u);
    std::vector<int> used(unique.begin(), unique.begin() + 12);
    used.insert(used.end(), unique.end() - 6, unique.end());
    std::vector<std::uint16_t> sheet(160 * 160), rewritten(160 * 160);
    for (std::size_t p = 0; p < sheet.size(); ++p) {
        const std::size_t j = (p % 160 * 3 + p / 160 * 5 + p / 977) % used.size();
        sheet[p] = static_cast<std::uint16_t>(used[j]);
        rewritten[p] = static_cast<std::uint16_t>(used.size() - 1 - j);  // the palette turned round
    }
    std::vector<pixels::Rgb> palette;
    for (auto it = used.rbegin(); it != used.rend(); ++it) palette.push_back(vga_palette()[*it]);

    const fs::path dir = testing_support::fresh_dir();
    write_png(dir / "edited.png", 160, 160, PNG_COLOR_TYPE_PALETTE, 8, rewritten, palette);
    const ToolRun run = run_pixsheet(dir, {"import", "edited.png", "back"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "edited.png: 0 of 25600 pixels changed colour\n");
    EXPECT_EQ(read_bytes(dir / "back.std"), std_of_sheet(sheet));
}

TEST(PixsheetImportPalette, TheIndicesAreKeptWhenEveryUsedIndexHasItsDefaultColour) {
    // Entries 200..255 are changed but not used: the twins among 0..199 (16 and 0 are both
    // black) keep the index they were drawn with, which matching by colour would not.
    std::vector<std::uint16_t> sheet(160 * 160);
    for (std::size_t p = 0; p < sheet.size(); ++p) sheet[p] = static_cast<std::uint16_t>(p % 200);
    std::vector<pixels::Rgb> palette = vga_palette();
    for (int i = 200; i < 256; ++i) palette[i] = {1, 2, 3};
    const fs::path dir = testing_support::fresh_dir();
    write_png(dir / "sheet.png", 160, 160, PNG_COLOR_TYPE_PALETTE, 8, sheet, palette);
    const ToolRun run = run_pixsheet(dir, {"import", "sheet.png", "back"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_bytes(dir / "back.std"), std_of_sheet(sheet));
}

TEST(PixsheetImportPalette, OneUsedEntryOffTheDefaultSendsTheWholeSheetByColourAndCountsTheChanges) {
    // Index 16 (black, twin of 0) used throughout; entry 40 is moved to the colour of 4, entry
    // 100 slightly off its own; transparent entry 7 is laid over black.
    const int rows_of[4] = {16, 40, 100, 7};
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < 16; ++y) {
        raw.push_back(0);  // filter byte
        raw.insert(raw.end(), 16, static_cast<std::uint8_t>(rows_of[y % 4]));
    }
    std::vector<std::uint8_t> plte, trns(8, 255);
    for (int i = 0; i < 256; ++i) {
        pixels::Rgb c = vga_palette()[i];
        if (i == 40) c = vga_palette()[4];
        if (i == 100) c.r = static_cast<std::uint8_t>(c.r ^ 4);
        plte.insert(plte.end(), {c.r, c.g, c.b});
    }
    trns[7] = 0;
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    const fs::path dir = testing_support::fresh_dir();
    write_bytes(dir / "odd.png", png_from_chunks({ihdr_chunk(16, 16, 8, PNG_COLOR_TYPE_PALETTE), {"PLTE", plte},
                                                  {"tRNS", trns}, {"IDAT", packed}, {"IEND", {}}}));
    const ToolRun run = run_pixsheet(dir, {"import", "odd.png", "back"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "odd.png: 64 of 256 pixels changed colour\n") << "only the 100 row is off every default colour";
    const auto bytes = read_bytes(dir / "back.std");
    ASSERT_EQ(bytes.size(), 25600u);
    const int expected_of[4] = {0, 4, 100, 0};
    for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], expected_of[i / 16 % 4]) << "pixel " << i;
}

}  // namespace
}  // namespace pixsheet_test
