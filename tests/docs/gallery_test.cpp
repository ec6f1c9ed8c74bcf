// The screenshots in docs/screenshots/ are what the session scripts give today: `make docs`
// made them, and a change of the programs' picture shows here until it is run again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "command.h"
#include "png_files.h"
#include "support/files.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using docs_test::quoted;

// An extension counts with its dot and must match exactly, so ".png" takes a.png but not a.PNG.
// Subdirectories are not searched, and the set's order lets two directories be compared by name.
std::set<std::string> files_in(const fs::path& dir, const std::set<std::string>& extensions) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (extensions.contains(entry.path().extension().string())) names.insert(entry.path().filename().string());
    return names;
}
std::set<std::string> pngs_in(const fs::path& dir) { return files_in(dir, {".png"}); }

TEST(Gallery, IsWhatTheScriptsShowToday) {
    // The process id keeps test runs at the same time out of each other's directories. A failed
    // ASSERT returns before the last remove_all, so the pictures then stay on disk.
    const fs::path work = fs::temp_directory_path() / ("pixane-gallery-test-" + std::to_string(getpid()));
    const fs::path out = work / "out";
    fs::remove_all(work);
    fs::create_directories(out);
    const fs::path committed = testing_support::source_dir() / "docs/screenshots";
    // CMake hands -D definitions to a script only when they stand before -P.
    const auto made = docs_test::run(
        quoted(PIXANE_CMAKE) + " -DBIN=" + quoted(testing_support::build_dir()) + " -DPAINTSCRIPT=" +
        quoted(PIXANE_PAINTSCRIPT) + " -DSHOTSCALE=" + quoted(PIXANE_SHOTSCALE) + " -DWORK=" + quoted(work / "work") +
        " -DOUT=" + quoted(out) + " -P " + quoted(committed / "gallery.cmake") + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.text;

    // The sets must be equal before the loop, which opens each name in both directories.
    ASSERT_EQ(pngs_in(out), pngs_in(committed)) << "make docs puts the pictures in place";
    for (const std::string& name : pngs_in(out)) {
        // The decoded pictures are compared, not the PNG files.
        const auto now = docs::read_rgb((out / name).string());
        const auto then = docs::read_rgb((committed / name).string());
        ASSERT_TRUE(now && then) << name;
        EXPECT_TRUE(now->width == then->width && now->height == then->height && now->bytes == then->bytes)
            << name << " differs from what the scripts show now: run make docs";
    }
    // The moving pictures: captures of headless runs, the same to the byte every time.
    const std::set<std::string> films = files_in(out, {".gif", ".webp"});
    // Two empty sets would be equal and leave the loop below nothing to compare, so at least one
    // film has to be there.
    EXPECT_FALSE(films.empty());
    ASSERT_EQ(films, files_in(committed, {".gif", ".webp"})) << "make docs puts the moving pictures in place";
    for (const std::string& name : films)
        EXPECT_TRUE(testing_support::read_file(out / name) == testing_support::read_file(committed / name)) << name << " differs: run make docs";
    fs::remove_all(work);
}

}  // namespace
