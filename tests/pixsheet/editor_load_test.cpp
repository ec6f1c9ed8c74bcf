// What import --inf --map writes, the editor loads: it shows the objects, and saving them again
// under another name gives the same four files.
#include <gtest/gtest.h>

#include <filesystem>

#include "bank_fixture.h"
#include "support/run.h"
#include "support/screen_text.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

TEST(PixsheetEditorLoad, TheEditorLoadsWhatImportWroteAndSavesItBackUnchanged) {
    const fs::path dir = testing_support::fresh_dir();
    const Objects objects = sample_objects();
    write_bytes(dir / "src.std", std_bytes(objects));
    ASSERT_EQ(run_pixsheet(dir, {"export", "src.std", "sheet.png"}).status, 0);
    const ToolRun imported = run_pixsheet(dir, {"import", "sheet.png", "bank", "--inf", "--map"});
    ASSERT_EQ(imported.status, 0) << imported.err;

    // L: the name, then object (0, 0) in the working copy; PgDn: object (1, 0); S under another name.
    const std::string script =
        "key Space\n"
        "frames 3\n"
        "key l\n"
        "frames 2\n"
        "type bank\n"
        "key Enter\n"
        "frames 4\n"
        "dump first.bin\n"
        "key PgDn\n"
        "frames 4\n"
        "dump second.bin\n"
        "key s\n"
        "frames 2\n"
        "type again\n"
        "key Enter\n"
        "frames 4\n"
        "key Esc\n"
        "frames 2\n"
        "key y\n";
    const auto run = testing_support::run_script("pixane", script, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "the editor found all its files";

    const std::pair<const char*, int> views[] = {{"first.bin", 0}, {"second.bin", 10}};
    for (const auto& [dump_name, k] : views) {
        SCOPED_TRACE(dump_name);
        const auto dump = run.file(dump_name);
        ASSERT_EQ(dump.size(), 64000u);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(testing_support::pixel(dump, 270 + i % 16, 113 + i / 16), objects[k][i]) << "pixel " << i;
        EXPECT_EQ(testing_support::graphics_text(dump, 30, 6, 4), "fg:1");
    }
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) {
        SCOPED_TRACE(ext);
        const auto written = read_bytes(dir / (std::string("bank") + ext));
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(read_bytes(dir / (std::string("again") + ext)), written);
    }
}

}  // namespace
}  // namespace pixsheet_test
