// The players under random input with damaged and missing .std files: each reads what there
// is (255 where the file has run out, black when there is no file), shows it, and ends on its
// keys with the closing lines, whatever else the user does.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "player_session.h"
#include "support/run.h"
#include "support/screen_text.h"

namespace soak {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The files: none at all, then cut at the lengths where objects begin and end, then longer
// than any the editor writes. The bytes are noise; 0 and 255 among them like any other.
constexpr long no_file = -1;
constexpr long lengths[] = {no_file, 0, 1, 255, 256, 257, 2559, 2560, 2561, 7167, 7168, 7424, 25599, 25600, 25601, 70000};

std::optional<Bytes> damaged_file(long length, std::uint32_t seed) {
    if (length == no_file) return std::nullopt;
    std::mt19937 random(seed);
    Bytes b(static_cast<std::size_t>(length));
    for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
    return b;
}

// Object k as the player must hold it: its block, 255 past the end, 0 with no file at all.
Bytes expected_object(const std::optional<Bytes>& file, int k) {
    Bytes out(256, 0);
    if (!file) return out;
    for (std::size_t i = 0; i < 256; ++i) {
        const std::size_t at = 256 * static_cast<std::size_t>(k) + i;
        out[i] = at < file->size() ? (*file)[at] : 255;
    }
    return out;
}

testing_support::Run run_with(const std::string& program, const char* file_name, const std::optional<Bytes>& file,
                              const std::string& script) {
    const fs::path dir = testing_support::fresh_dir();
    if (file) testing_support::write_file(dir / file_name, *file);
    return testing_support::run_script(program, script, dir);
}

void expect_ended_well(const testing_support::Run& run, bool missing) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, missing ? "Cannot open input file.\n" : "");
    EXPECT_NE(run.out.find("Created using Pixane"), std::string::npos) << run.out;
}

TEST(PlayersSoak, AnimShowsWhatADamagedFileHoldsAndEndsOnAnyKey) {
    std::uint32_t seed = 100;
    for (long length : lengths) {
        ++seed;
        SCOPED_TRACE("mirx1.std of " + std::to_string(length) + " bytes, seed " + std::to_string(seed));
        const auto file = damaged_file(length, seed);
        const PlayerSession session = anim_session(seed);
        const auto run = run_with("anim", "mirx1.std", file, session.script);
        expect_ended_well(run, !file);

        const Bytes picture = testing_support::read_file(run.dir / session.picture);
        ASSERT_EQ(picture.size(), 64000u);
        const Bytes object0 = expected_object(file, 0), object28 = expected_object(file, 28);
        EXPECT_EQ(testing_support::block(picture, 64, 0), object0);    // tile row 0, column 4
        EXPECT_EQ(testing_support::block(picture, 208, 0), object28);  // tile row 0, column 13
        // Above the band every tile is black, object 0 or object 28, and nothing else.
        const Bytes black(256, 0);
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 20; ++c) {
                const Bytes tile = testing_support::block(picture, 16 * c, 16 * r);
                EXPECT_TRUE(tile == black || tile == object0 || tile == object28) << "tile " << r << ", " << c;
            }
    }
}

TEST(PlayersSoak, NumCountsWithTheDigitsADamagedFileHoldsAndEndsOnItsKeys) {
    std::uint32_t seed = 200;
    int pictures = 0;
    for (long length : lengths) {
        ++seed;
        SCOPED_TRACE("numb.std of " + std::to_string(length) + " bytes, seed " + std::to_string(seed));
        const auto file = damaged_file(length, seed);
        const PlayerSession session = num_session(seed);
        const auto run = run_with("num", "numb.std", file, session.script);
        expect_ended_well(run, !file);

        // Keys pressed during the count (or a key of two codes that started it) end the program
        // right after it, before there is a picture to take.
        if (!fs::exists(run.dir / session.picture)) continue;
        ++pictures;
        const Bytes picture = testing_support::read_file(run.dir / session.picture);
        const int last[] = {0, 2, 7, 9, 0};  // 02790 in the five places
        for (int place = 0; place < 5; ++place)
            EXPECT_EQ(testing_support::block(picture, 17 * place, 0), expected_object(file, last[place])) << "place " << place;
    }
    EXPECT_GT(pictures, 0) << "no session let the count's last picture be taken";
}

}  // namespace
}  // namespace soak
