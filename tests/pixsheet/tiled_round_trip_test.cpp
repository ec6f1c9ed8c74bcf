// The round trip through the real Tiled: a map laid out in the editor, written for Tiled by
// `map --tmx`, saved again by Tiled in each of its layer formats, as TMX and as JSON, comes back
// from import-map as the editor's own file, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "bank_fixture.h"
#include "support/run.h"
#include "support/script.h"
#include "tiled_files.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
    const auto bytes = read_bytes(path);
    return {bytes.begin(), bytes.end()};
}

using testing_support::Script;

// One key, or one click on the layout screen's window cell (c, r), and a pass of its loop.
Script key(const std::string& name, int times = 1) {
    Script s;
    for (int i = 0; i < times; ++i) s.key(name, 40);
    return s;
}
Script click(int c, int r, const char* button = "left") {
    return Script().mouse(16 * c + 8, 16 * r + 8).wait(40).click(button, 40, 40).mouse(310, 199).wait(40);
}

// A bank made by import, loaded in the editor; on the layout screen objects 0, 7, 37 and 99
// placed near the top-left, the window moved to the far corner (columns 80..99, rows 39..49),
// objects 12 and 13 placed there and one of them taken away again; saved as `edited`.
void lay_out_in_the_editor(const fs::path& dir) {
    write_bytes(dir / "src.std", std_bytes(sample_objects()));
    ASSERT_EQ(run_pixsheet(dir, {"export", "src.std", "sheet.png"}).status, 0);
    ASSERT_EQ(run_pixsheet(dir, {"import", "sheet.png", "bank", "--inf", "--map"}).status, 0);
    const Script script = Script()
                              .key("Space", 100)
                              .mouse(310, 199)
                              .wait(40)
                              .load("bank", 100, 100)
                              .key("F8", 100)
                              .then(click(0, 0))
                              .then(key("KP+", 7))
                              .then(click(5, 3))
                              .then(key("KP+", 30))
                              .then(click(19, 9))
                              .then(key("KP+", 62))
                              .then(click(10, 9))
                              .then(key("k", 85))
                              .then(key("m", 45))
                              .then(key("KP+", 12))
                              .then(click(19, 9))
                              .then(click(0, 0))
                              .then(key("KP+"))
                              .then(click(3, 2))
                              .then(click(0, 0, "right"))
                              .key("q", 40)
                              .key("Space", 100)
                              .save_as("edited", 100, 100)
                              .key("Esc", 40)
                              .key("y", 100);
    const auto run = testing_support::run_script("pixane", script, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.err, "");
}

class TiledRoundTrip : public ::testing::TestWithParam<LayerFormatName> {};

TEST_P(TiledRoundTrip, TiledsTmxAndJsonComeBackAsTheEditorsMap) {
    ASSERT_FALSE(program_on_path("tiled").empty()) << "tiled is not installed (tools/install-deps.sh installs it)";
    const LayerFormatName& format = GetParam();
    const fs::path dir = testing_support::fresh_dir();
    lay_out_in_the_editor(dir);
    if (HasFatalFailure()) return;
    const auto edited = read_bytes(dir / "edited.map");
    MapCells cells = fresh_map();
    for (const auto& [x, y, v] : {std::tuple{0, 0, 0}, {5, 3, 7}, {19, 9, 37}, {10, 9, 99}, {99, 48, 12}, {83, 41, 13}})
        cells.at(x, y) = static_cast<std::int16_t>(v);
    const std::string laid_out = map_text(cells);
    ASSERT_EQ(edited, std::vector<std::uint8_t>(laid_out.begin(), laid_out.end())) << "the editor laid out the map";

    ASSERT_EQ(run_pixsheet(dir, {"map", "edited.map", "bank.std", "edited.png", "--tmx", "edited.tmx"}).status, 0);
    // Tiled keeps the layer format it read: hand it the map in the format to be written.
    write_text(dir / "in.tmx", with_layer_format(text_of(dir / "edited.tmx"), format.format));

    for (const auto& [tiled_format, file] : {std::pair{"tmx", "out.tmx"}, {"json", "out.tmj"}, {"json", "out.json"}}) {
        SCOPED_TRACE(file);
        // Tiled's own command line, without a display: `tiled --export-map FORMAT IN OUT`.
        const ToolRun saved = run_tiled_program("tiled", dir, {"--export-map", tiled_format, "in.tmx", file});
        ASSERT_EQ(saved.status, 0) << saved.err;
        const std::string text = text_of(dir / file);
        ASSERT_NE(text.find("tiledversion"), std::string::npos) << "Tiled wrote it:\n" << text.substr(0, 300);
        const bool tmx = std::string(tiled_format) == "tmx";
        std::vector<std::string> marks;
        const std::string compression = format.compression;
        if (format.format == LayerFormat::xml) marks.push_back(tmx ? "<tile gid=" : "\"data\":[");
        else if (format.format == LayerFormat::csv) marks.push_back(tmx ? "<data encoding=\"csv\">" : "\"data\":[");
        else if (tmx) marks.push_back(compression.empty() ? "<data encoding=\"base64\">" : "<data encoding=\"base64\" compression=\"" + compression + "\">");
        else marks = {"\"encoding\":\"base64\"", "\"compression\":\"" + compression + "\""};
        for (const std::string& mark : marks)
            EXPECT_NE(text.find(mark), std::string::npos) << "in the format asked for: " << mark << "\n" << text.substr(0, 600);
        const std::string name = fs::path(file).stem().string() + fs::path(file).extension().string().substr(1);
        const ToolRun imported = run_pixsheet(dir, {"import-map", file, name});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.err, "");
        EXPECT_EQ(read_bytes(dir / (name + ".map")), edited);
    }
}

INSTANTIATE_TEST_SUITE_P(LayerFormats, TiledRoundTrip, ::testing::ValuesIn(layer_formats()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixsheet_test
