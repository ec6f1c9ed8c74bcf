// What a hostile input may make pixsheet do: maps nested to any depth or with entities, a PNG
// whose image data inflates far past its picture, strings that would drive the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "pictures.h"
#include "support/run.h"
#include "terminal_text.h"
#include "tiled_files.h"
#include "tiled_map.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;
using pixsheet::TiledFormat;

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The message a map is refused with, or "" when it is taken.
std::string refusal(const std::string& text, TiledFormat format, pixsheet::TiledMap* map = nullptr) {
    try {
        const pixsheet::TiledMap m = pixsheet::parse_tiled_map(text, format);
        if (map != nullptr) *map = m;
        return "";
    } catch (const pixsheet::InputError& e) {
        return e.what();
    }
}

const std::string csv_layer = R"({"type":"tilelayer","name":"deep","data":[1]})";

std::string json_in_groups(int groups) {
    return R"({"width":1,"height":1,"orientation":"orthogonal","layers":[)" +
           repeated(R"({"type":"group","layers":[)", groups) + csv_layer + repeated("]}", groups) + "]}";
}

std::string tmx_in_groups(int groups) {
    return R"(<map orientation="orthogonal" width="1" height="1">)" + repeated("<group>", groups) +
           R"(<layer name="deep"><data encoding="csv">1</data></layer>)" + repeated("</group>", groups) + "</map>";
}

}  // namespace

// A map nested millions deep once cost 75 times its size. What the layout does not need is passed
// over at any depth for nothing; layer groups, which are walked, and TMX elements are refused
// past 1000 levels, and so are entities, which could make a small file any size.
TEST(TiledBounds, NestingOfAnyDepthIsPassedOverOrRefusedInOneLine) {
    const struct {
        const char* what;
        TiledFormat format;
        std::string text;
        const char* refused;  // a part of the message; "" when the map is taken
    } cases[] = {
        {"a million [", TiledFormat::json, std::string(1 << 20, '['), "not a JSON file (parse error at line 1, column 1048577"},
        {"a value a million deep that the layout does not need", TiledFormat::json,
         R"({"width":1,"height":1,"orientation":"orthogonal","properties":)" + std::string(1 << 20, '[') +
             std::string(1 << 20, ']') + R"(,"layers":[)" + csv_layer + "]}",
         ""},
        {"1000 groups", TiledFormat::json, json_in_groups(1000), ""},
        {"1001 groups", TiledFormat::json, json_in_groups(1001), "not a Tiled map (layer groups nested more than 1000 deep)"},
        {"1000 elements", TiledFormat::tmx, tmx_in_groups(997), ""},  // the map, the groups, the layer, its data
        {"1001 elements", TiledFormat::tmx, tmx_in_groups(998), "not a TMX file (elements nested more than 1000 deep)"},
        {"an entity", TiledFormat::tmx,
         R"(<?xml version="1.0"?><!DOCTYPE map [<!ENTITY a "1,1,1,1,1,1,1,1">]>)" + tmx_in_groups(0), "declares entities"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pixsheet::TiledMap map;
        const std::string why = refusal(c.text, c.format, &map);
        if (*c.refused == '\0') {
            EXPECT_EQ(why, "");
            EXPECT_EQ(map.tile_layers, 1);
            EXPECT_EQ(map.first_layer.name, "deep");
            EXPECT_EQ(pixsheet::layer_gids(map.first_layer), Gids{1});
        } else {
            EXPECT_NE(why.find(c.refused), std::string::npos) << why;
        }
    }
}

// A JSON map's members come in any order: a layer's type may follow its data, a group's its
// layers, and only a group's layers are walked.
TEST(TiledJson, MembersComeInAnyOrder) {
    const struct {
        const char* what;
        std::string layers;
        int tile_layers;
        const char* first;
    } cases[] = {
        {"the type after the data", R"({"data":[7],"name":"a","type":"tilelayer"})", 1, "a"},
        {"a group's type after its layers",
         R"({"layers":[{"data":[7],"type":"tilelayer","name":"in"}],"type":"group"},{"type":"tilelayer","name":"b","data":[2]})", 2,
         "in"},
        {"layers in what is no group", R"({"layers":[{"data":[7],"type":"tilelayer","name":"in"}],"type":"objectgroup"},)"
                                       R"({"type":"tilelayer","name":"b","data":[7]})",
         1, "b"},
        {"a later layer's flaws do not count", R"({"type":"tilelayer","name":"a","data":[7]},{"type":"tilelayer","width":"x"})", 2,
         "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pixsheet::TiledMap map;
        const std::string text = R"({"layers":[)" + c.layers + R"(],"height":1,"width":1,"orientation":"orthogonal"})";
        ASSERT_EQ(refusal(text, TiledFormat::json, &map), "");
        EXPECT_EQ(map.tile_layers, c.tile_layers);
        EXPECT_EQ(map.first_layer.name, c.first);
        EXPECT_EQ(pixsheet::layer_gids(map.first_layer), Gids{7});
    }
}

// One whose image data inflated to 15 GiB once took 41 s to be read: the data is inflated no
// further than the picture holds. Every kind of picture still reads, interlaced or not, whatever
// its depth, so the measure of what it holds is right for each.
TEST(PngBounds, ImageDataPastWhatThePictureHoldsIsRefused) {
    const std::vector<std::uint8_t> bomb = png_from_chunks({ihdr_chunk(16, 16, 8, 3), {"PLTE", std::vector<std::uint8_t>(3 * 4)},
                                                            idat_chunk(16, 16, 1, 8u << 20), {"IEND", {}}});
    const pngio::Picture read = pngio::read_png(bomb);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "damaged PNG file (more image data than its picture holds)");
    // The same picture with its data ending where the picture does.
    EXPECT_TRUE(pngio::read_png(png_from_chunks({ihdr_chunk(16, 16, 8, 3), {"PLTE", std::vector<std::uint8_t>(3 * 4)},
                                                 idat_chunk(16, 16, 1), {"IEND", {}}}))
                    .ok);

    const fs::path dir = testing_support::fresh_dir();
    write_bytes(dir / "bomb.png", bomb);
    const ToolRun run = run_pixsheet(dir, {"import", "bomb.png", "N"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pixsheet: bomb.png: damaged PNG file (more image data than its picture holds)\n");

    const struct {
        int colour_type, bit_depth, width, height;
        bool interlaced;
    } kinds[] = {
        {0, 1, 17, 9, true}, {0, 2, 3, 7, false}, {3, 4, 16, 16, true}, {2, 16, 5, 3, true},
        {4, 8, 1, 1, true},  {6, 8, 160, 160, false}, {6, 16, 9, 2, true},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE("colour type " + std::to_string(k.colour_type) + ", depth " + std::to_string(k.bit_depth) +
                     (k.interlaced ? ", interlaced" : ""));
        const int channels = k.colour_type == 2 ? 3 : k.colour_type == 4 ? 2 : k.colour_type == 6 ? 4 : 1;
        std::vector<std::uint16_t> samples(static_cast<std::size_t>(k.width) * k.height * channels);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(i % (1u << k.bit_depth));
        const std::vector<pixels::Rgb> palette(k.colour_type == 3 ? 16 : 0);
        write_png(dir / "kind.png", k.width, k.height, k.colour_type, k.bit_depth, samples, palette, k.interlaced);
        const pngio::Picture picture = pngio::read_png(read_bytes(dir / "kind.png"));
        EXPECT_TRUE(picture.ok) << picture.error;
        EXPECT_EQ(picture.width, k.width);
    }
}

// A JSON map's strings, a TMX attribute and a file's name reach the messages as the file has
// them; an escape sequence among them is shown, not played to the terminal.
TEST(PixsheetMessages, ControlCharactersAreShownEscaped) {
    const struct {
        const char* what;
        const char* file;
        std::string text;
        const char* says;
    } cases[] = {
        {"a JSON string", "in.json",
         json_map(1, 1, {1}, {{"l", 1, 1, R"("encoding":"\u001b[2J\u001b]0;owned\u0007", "data":"AAAA")"}}),
         "layer data encoded as '\\x1B[2J\\x1B]0;owned\\x07'"},
        {"a TMX layer's name", "in.tmx",
         // XML has no ESC, but CSI as one character (U+009B), a line end and DEL
         tmx_map(1, 1, {1}, {{"a&#155;31mred&#10;line&#127;", 1, 1, tmx_data(LayerFormat::csv, {1})}, {"b", 1, 1, tmx_data(LayerFormat::csv, {1})}}),
         "only the first, 'a\\xC2\\x9B31mred\\x0Aline\\x7F', was taken"},
        {"a file's name", "in\x1b[8m.tmj", "{", "pixsheet: in\\x1B[8m.tmj: not a JSON file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testing_support::fresh_dir();
        write_text(dir / c.file, c.text);
        const ToolRun run = run_pixsheet(dir, {"import-map", c.file, "out"});
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(line_count(run.err), 1) << run.err;
        for (const char ch : run.err.substr(0, run.err.size() - 1))
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << "a control character reached the terminal";
    }
    // UTF-8 stays as it is, but for the C1 controls it can spell (CSI is U+009B) and bytes that
    // are no UTF-8.
    EXPECT_EQ(pixsheet::for_terminal("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(pixsheet::for_terminal("a\xC2\x9B" "31mb"), "a\\xC2\\x9B31mb");
    EXPECT_EQ(pixsheet::for_terminal("\x9B\xFF\xC3"), "\\x9B\\xFF\\xC3");
    EXPECT_EQ(pixsheet::for_terminal("\xED\xA0\x80"), "\\xED\\xA0\\x80") << "a surrogate";
}

}  // namespace pixsheet_test
