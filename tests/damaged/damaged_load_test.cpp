// The damaged-file table: the editor loads sets of files that are empty, cut short, too long or
// full of values it never writes, after a sound set. It must not crash or reach outside its bank
// (the sanitizer build checks that), keep what the files do not reach, and then show what it
// holds by the rules it always follows: the working copy and "fg:" of object (0, 0), every
// window cell on the layout screen as its object or, outside 0..99, as nothing, and the current
// object of the layout screen taken from the last cell that holds one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "damaged_bank.h"
#include "support/bank_files.h"
#include "support/run.h"
#include "support/screen_text.h"

namespace damaged {
namespace {

namespace fs = std::filesystem;

struct Case {
    std::string what;
    std::function<void(Files&)> damage;
};


void put_set(const fs::path& dir, const std::string& name, const Files& f) {
    testing_support::write_file(dir / (name + ".map"), f.map);
    testing_support::write_file(dir / (name + ".inf"), f.inf);
    testing_support::write_file(dir / (name + ".dat"), f.dat);
}

using testing_support::set_map_line;

// Load the sound set, then the damaged one; show object (0, 0), open the layout screen and let
// its status line show the current object; leave it and save what the editor holds as "out".
const char script[] =
    "key Space\nwait 100\n"
    "key l\ntype good\nkey Enter\nwait 200\n"
    "key l\ntype bad\nkey Enter\nwait 200\n"
    "mouse 319 199\nwait 100\ndump main.bin\n"
    "key F8\nwait 200\nkey x\nwait 100\ndump layout.bin\n"
    "key q\nwait 100\nkey Space\nwait 200\n"
    "key s\ntype out\nkey Enter\nwait 300\n"
    "key Esc\nkey y\n";

void check_case(const Case& c) {
    SCOPED_TRACE(c.what);
    const Files good = sound_set();
    Files bad = good;
    c.damage(bad);
    const fs::path dir = testing_support::fresh_dir();
    put_set(dir, "good", good);
    put_set(dir, "bad", bad);
    const auto run = testing_support::run_script("pixane", script, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // What the editor then holds, as its save shows it.
    const Bytes inf = testing_support::read_file(dir / "out.inf");
    EXPECT_EQ(inf, expected_inf(good.inf, bad.inf));
    EXPECT_EQ(testing_support::read_file(dir / "out.dat"), expected_dat(good.dat, bad.dat));
    const auto saved = bankfile::Map::parse(testing_support::text_file(dir / "out.map"));
    ASSERT_TRUE(saved.has_value()) << "the save writes 10000 lines of one number";
    const auto wanted = expected_map(*bankfile::Map::parse(good.map), bad.map);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y)
            if (const auto want = wanted[static_cast<std::size_t>(100 * x + y)]) {
                EXPECT_EQ(saved->at(x, y), *want) << "cell " << x << ", " << y;
            }
    if (inf.size() != inf_bytes) return;

    // The editor screen: object (0, 0) in the working copy, its flag as it came.
    const Bytes main = testing_support::read_file(dir / "main.bin");
    ASSERT_EQ(main.size(), 64000u);
    EXPECT_EQ(testing_support::block(main, 270, 113), record_pixels(inf, 0));
    const std::string flag = "fg:" + std::to_string(word(inf, flag_at));
    EXPECT_EQ(testing_support::graphics_text(main, 30, 6, static_cast<int>(flag.size())), flag);

    // The layout window at the map's origin, and the current object of the layout screen.
    const Bytes layout = testing_support::read_file(dir / "layout.bin");
    ASSERT_EQ(layout.size(), 64000u);
    int current = 0;
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 20; ++c) {
            const int v = saved->at(c, r);
            const bool shown = v >= 0 && v <= 99;
            if (shown) current = v;
            EXPECT_EQ(testing_support::block(layout, 16 * c, 16 * r), shown ? record_pixels(inf, v) : Bytes(256, 0))
                << "window cell " << c << ", " << r << " holding " << v;
        }
    const std::string status = "SP= " + std::to_string(current % 10) + " RW= " + std::to_string(current / 10);
    EXPECT_EQ(testing_support::graphics_text(layout, 20, 23, static_cast<int>(status.size())), status);
}

Bytes noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(n);
    for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
    return b;
}

TEST(DamagedLoad, EmptyFiles) {
    const Case cases[] = {
        {"all three empty", [](Files& f) { f.map.clear(), f.inf.clear(), f.dat.clear(); }},
        {"empty .map", [](Files& f) { f.map.clear(); }},
        {"empty .inf", [](Files& f) { f.inf.clear(); }},
        {"empty .dat", [](Files& f) { f.dat.clear(); }},  // once stopped the sanitizer build: memcpy from no bytes
    };
    for (const Case& c : cases) check_case(c);
}

TEST(DamagedLoad, InfCutOrTooLong) {
    // Within the first record's fields, at its flag, at its pixels, at the record's end, one
    // record on, half way, one byte short; then more than the editor ever writes.
    for (std::size_t length : {1, 8, 9, 11, 12, 13, 140, 267, 268, 271, 272, 273, 544, 13600, 27199, 27201, 40000}) {
        check_case({".inf of " + std::to_string(length) + " bytes", [length](Files& f) {
                        const Bytes extra = noise(length > f.inf.size() ? length - f.inf.size() : 0, 7);
                        f.inf.resize(std::min(length, f.inf.size()));
                        f.inf.insert(f.inf.end(), extra.begin(), extra.end());
                    }});
    }
}

TEST(DamagedLoad, InfWithFlagsAndFieldsTheEditorNeverWrites) {
    const Case cases[] = {
        {"flags of 2 and -1", [](Files& f) {
             for (int k = 0; k < 100; ++k) put_word(f.inf, record_bytes * k + flag_at, k % 2 ? 2 : -1);
         }},
        {"object (0, 0) flagged 2", [](Files& f) { put_word(f.inf, flag_at, 2); }},
        {"object (0, 0) flagged -1", [](Files& f) { put_word(f.inf, flag_at, -1); }},
        {"flags at both ends of 16 bits", [](Files& f) {
             for (int k = 0; k < 100; ++k) put_word(f.inf, record_bytes * k + flag_at, k % 2 ? 32767 : -32768);
         }},
        {"every byte noise", [](Files& f) { f.inf = noise(inf_bytes, 11); }},
    };
    for (const Case& c : cases) check_case(c);
}

TEST(DamagedLoad, DatCutOrTooLongOrWithGarbageCounters) {
    for (std::size_t length : {1, 10, 11, 12, 22, 23, 24, 26, 27, 65, 66, 67, 330, 659, 661, 5000})
        check_case({".dat of " + std::to_string(length) + " bytes", [length](Files& f) {
                        const Bytes extra = noise(length > f.dat.size() ? length - f.dat.size() : 0, 5);
                        f.dat.resize(std::min(length, f.dat.size()));
                        f.dat.insert(f.dat.end(), extra.begin(), extra.end());
                    }});
    const Case cases[] = {
        {"counters at both ends of 16 bits and -1", [](Files& f) {
             const int counts[] = {-32768, -1, 32767, 10000, -2, 9, 100, 0, 1, -100};
             for (int r = 0; r < 10; ++r) put_word(f.dat, row_bytes * r + 22, counts[r]);
         }},
        {"slots pointing anywhere", [](Files& f) {
             const int offsets[] = {0xFFFF, 27200, 27199, 1, 0, 272 * 99 + 1, 0x8000, 13, 272, 65535};
             for (int r = 0; r < 10; ++r)
                 for (int s = 0; s < 10; ++s) {
                     put_word(f.dat, row_bytes * r + slots_at + 4 * s, offsets[(r + s) % 10]);
                     put_word(f.dat, row_bytes * r + slots_at + 4 * s + 2, 0xA000);
                 }
         }},
        {"every byte noise", [](Files& f) { f.dat = noise(dat_bytes, 3); }},
    };
    for (const Case& c : cases) check_case(c);
}

TEST(DamagedLoad, MapCutShort) {
    // In the first number, after one line, at the end of the window's first row, after the
    // window, half way, without the last line end, and without the last line.
    const std::size_t cut_at_lines[] = {1, 20, 1100, 5000, 9999};
    const Case mid_number = {".map cut in its first number", [](Files& f) { f.map = "4"; }};
    check_case(mid_number);
    for (std::size_t lines : cut_at_lines)
        check_case({".map of " + std::to_string(lines) + " lines", [lines](Files& f) {
                        std::size_t at = 0;
                        for (std::size_t i = 0; i < lines; ++i) at = f.map.find('\n', at) + 1;
                        f.map.resize(at);
                    }});
    check_case({".map without its last line end", [](Files& f) { f.map.pop_back(); }});
    check_case({".map cut in the window's second row, in a number", [](Files& f) {
                    set_map_line(f.map, 5, 1, "57");
                    f.map.resize(f.map.find("57\n", 0) + 1);
                }});
}

TEST(DamagedLoad, MapWithLettersAndOtherThanNumbers) {
    const Case cases[] = {
        {"a letter first", [](Files& f) { f.map = "a\n" + f.map; }},
        {"a digit and letters in one line", [](Files& f) { set_map_line(f.map, 5, 0, "12a3"); }},
        {"a letter in the window's last row", [](Files& f) { set_map_line(f.map, 7, 10, "x"); }},
        {"hex", [](Files& f) { set_map_line(f.map, 3, 2, "0x1F"); }},
        {"an exponent", [](Files& f) { set_map_line(f.map, 3, 2, "1e3"); }},
        {"two minus signs", [](Files& f) { set_map_line(f.map, 9, 4, "--1"); }},
        {"a minus sign alone", [](Files& f) { set_map_line(f.map, 9, 4, "- 5"); }},
        {"a plus sign", [](Files& f) { set_map_line(f.map, 2, 3, "+7"); }},
        {"carriage returns, tabs and blanks between the numbers", [](Files& f) {
             std::string spaced;
             int n = 0;
             for (char c : f.map) spaced += c == '\n' ? (++n % 3 == 0 ? std::string("\r\n") : n % 3 == 1 ? std::string(" \t ") : std::string("\n\n")) : std::string(1, c);
             f.map = spaced;
         }},
        {"a NUL byte", [](Files& f) { set_map_line(f.map, 0, 5, std::string(1, '\0')); }},
        {"noise", [](Files& f) {
             const Bytes n = noise(3000, 9);
             f.map.assign(n.begin(), n.end());
         }},
    };
    for (const Case& c : cases) check_case(c);
}

TEST(DamagedLoad, MapWithNumbersOutsideTheBank) {
    const Case cases[] = {
        {"values above 99 in the window", [](Files& f) {
             const char* values[] = {"100", "101", "150", "999", "32767"};
             for (int i = 0; i < 5; ++i) set_map_line(f.map, 2 + 3 * i, i + 1, values[i]);
         }},
        {"above 99 in the window's last cell, after 57", [](Files& f) {
             set_map_line(f.map, 18, 10, "57");
             set_map_line(f.map, 19, 10, "100");
         }},
        {"nothing but cells above 99", [](Files& f) { bankfile::Map high;
             high.cells.fill(150);
             f.map = high.text(); }},
        {"negatives below -1", [](Files& f) {
             const char* values[] = {"-2", "-99", "-100", "-32768", "-32767"};
             for (int i = 0; i < 5; ++i) set_map_line(f.map, 1 + 4 * i, 2 * i, values[i]);
         }},
        {"numbers too big for 16 bits", [](Files& f) {
             const char* values[] = {"32768", "65536", "65593", "99999", "4294967296", "-32769", "99999999999999999999"};
             for (int i = 0; i < 7; ++i) set_map_line(f.map, 2 * i + 1, i + 3, values[i]);
         }},
        {"rows 50..99 full of objects", [](Files& f) {
             for (int x = 0; x < 100; x += 7) set_map_line(f.map, x, 50 + x % 50, "42");
         }},
    };
    for (const Case& c : cases) check_case(c);
}

}  // namespace
}  // namespace damaged
