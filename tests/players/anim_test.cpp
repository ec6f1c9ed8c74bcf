// anim: the tile screen from mirx1.std and its creeping band.
#include <gtest/gtest.h>

#include "player_files.h"
#include "support/run.h"

namespace players_testing {
namespace {

using testing_support::fresh_dir;
using testing_support::run_script;

// The tiles away from the band, one of each kind where the table has it.
struct Tile {
    int row, column;
    int code;
};
constexpr Tile sample_tiles[] = {
    {0, 0, 0}, {0, 4, 2}, {0, 13, 3}, {1, 2, 3}, {3, 14, 0}, {5, 3, 0},
    {6, 5, 0}, {7, 10, 3}, {8, 4, 2}, {10, 5, 0}, {10, 10, 3}, {10, 19, 2},
};

TEST(Anim, TenObjectsLeaveEveryCodeThreeTileASolidBoxOfColour255) {
    const auto dir = fresh_dir();
    write_file(dir / "mirx1.std", std_file(10));
    const auto r = run_script("anim", "frames 2\ndump a.bin\nkey Space\n", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Bytes picture = r.file("a.bin");
    for (const Tile& t : sample_tiles) {
        SCOPED_TRACE(std::to_string(t.row) + "," + std::to_string(t.column));
        const Bytes expected = t.code == 0 ? Bytes(256, 0) : t.code == 2 ? object(0) : Bytes(256, 255);
        EXPECT_EQ(block(picture, 16 * t.column, 16 * t.row), expected);
    }
}

TEST(Anim, AWholeFileShowsObjectsZeroAndTwentyEight) {
    const auto dir = fresh_dir();
    write_file(dir / "mirx1.std", std_file(100));
    const auto r = run_script("anim", "frames 2\ndump a.bin\nkey Space\n", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes picture = r.file("a.bin");
    for (const Tile& t : sample_tiles) {
        SCOPED_TRACE(std::to_string(t.row) + "," + std::to_string(t.column));
        const Bytes expected = t.code == 0 ? Bytes(256, 0) : object(t.code == 2 ? 0 : 28);
        EXPECT_EQ(block(picture, 16 * t.column, 16 * t.row), expected);
    }
    // Below the tiles nothing is drawn; the band only ever moves black there.
    for (int y = 192; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(picture[320 * y + x], 0) << x << "," << y;
}

// Columns 1..319 of lines 185..199 turn like a ring, a pixel to the right each frame.
TEST(Anim, TheBandComesBackToTheSamePictureAfter319Frames) {
    const auto dir = fresh_dir();
    write_file(dir / "mirx1.std", std_file(100));
    const auto r = run_script("anim", "frames 5\ndump a.bin\nframes 1\ndump b.bin\nframes 318\ndump c.bin\nkey Space\n", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes a = r.file("a.bin"), b = r.file("b.bin"), c = r.file("c.bin");
    ASSERT_EQ(a.size(), 64000u);
    ASSERT_EQ(c.size(), 64000u);
    for (int y = 185; y < 200; ++y)
        for (int x = 1; x < 320; ++x) {
            ASSERT_EQ(c[320 * y + x], a[320 * y + x]) << x << "," << y;
            const int from = x == 1 ? 319 : x - 1;  // one frame on, each pixel has moved right
            ASSERT_EQ(b[320 * y + x], a[320 * y + from]) << x << "," << y;
        }
    // Above the band nothing moves.
    for (int i = 0; i < 320 * 183; ++i) ASSERT_EQ(c[i], a[i]) << i;
    // The band holds more than one colour, so the ring had something to turn.
    EXPECT_NE(Bytes(a.begin() + 320 * 185, a.begin() + 320 * 192), Bytes(b.begin() + 320 * 185, b.begin() + 320 * 192));
}

TEST(Anim, WithoutItsFileItSaysSoAndShowsABlackScreenUntilAKey) {
    const auto r = run_script("anim", "frames 3\ndump a.bin\nkey Space\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Cannot open input file.\n");
    EXPECT_EQ(r.file("a.bin"), Bytes(64000, 0));
    EXPECT_NE(r.out.find("Created using Pixane\n"), std::string::npos);
}

}  // namespace
}  // namespace players_testing
