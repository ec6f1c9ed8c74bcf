// Loads of what is not an ordinary file: a FIFO, a directory or a device is as a file that is
// not there (its message, nothing read, the drawing kept, and no wait for a FIFO's writer); a
// huge sparse file costs no more memory than a file of the usual size, since a load reads only
// what its format holds. The players likewise. A hang is caught by the harness's timeout.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_run.h"
#include "files_fixture.h"

namespace files_testing {
namespace {

namespace fs = std::filesystem;

enum class Kind { fifo, directory, device };

void make_unusual(const fs::path& p, Kind kind) {
    switch (kind) {
        case Kind::fifo: ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); break;
        case Kind::directory: fs::create_directory(p); break;
        case Kind::device: fs::create_symlink("/dev/zero", p); break;
    }
}

const char* kind_name(Kind kind) {
    return kind == Kind::fifo ? "a FIFO" : kind == Kind::directory ? "a directory" : "a symlink to /dev/zero";
}

// Paints and stores object 0, saves it as X, loads Z, saves what it then holds as Y.
std::string load_between_saves() {
    return editor.start() + editor.paint_cell(2, 2) + editor.next_object() + editor.previous_object() + editor.save_as("X") +
           editor.load("Z") + editor.save_as("Y") + editor.quit();
}

TEST(UnusualFiles, AtTheLoadAreAsFilesThatAreNotThere) {
    const struct {
        const char* ext;
        const char* message;
    } files[] = {{".map", "Cannot open Standard file.\n"}, {".inf", "Cannot open input file.\n"}, {".dat", "Cannot open output file.\n"}};
    for (const auto& file : files)
        for (Kind kind : {Kind::fifo, Kind::directory, Kind::device}) {
            SCOPED_TRACE(std::string("Z") + file.ext + " is " + kind_name(kind));
            const fs::path dir = testing_support::fresh_dir() / (std::string(file.ext + 1) + std::to_string(int(kind)));
            fs::create_directories(dir);
            ASSERT_TRUE(write_bank(dir, "Z", varied_bank(5)));
            fs::remove(dir / (std::string("Z") + file.ext));
            make_unusual(dir / (std::string("Z") + file.ext), kind);
            const auto run = run_child("pixane", dir, load_between_saves());
            ASSERT_FALSE(run.hung) << "the load waited";
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, file.message);
            for (const char* ext : {".map", ".inf", ".dat"})
                EXPECT_TRUE(testing_support::read_file(dir / (std::string("Y") + ext)) == testing_support::read_file(dir / (std::string("X") + ext))) << ext << ": the drawing kept";
        }
}

// A file of `size` bytes that holds `head` and then nothing but a hole.
void write_sparse(const fs::path& p, const Bytes& head, off_t size) {
    write_file(p, head);
    ASSERT_EQ(::truncate(p.c_str(), size), 0);
}

TEST(UnusualFiles, HugeFilesAreReadOnlyAsFarAsTheirFormatGoes) {
    constexpr off_t huge = 3LL << 30;  // 3 GiB, more than the child may have
    constexpr std::size_t room = 1u << 30;
    const Bank bank = varied_bank(6);
    // The numbers of the map, each followed by a line of 2000 blanks.
    Bytes long_lines;
    for (const std::uint8_t byte : map_file(bank)) {
        long_lines.push_back(byte);
        if (byte == '\n') long_lines.insert(long_lines.end(), 2000, ' ');
    }
    const struct {
        const char* what;
        const char* ext;
        Bytes head;
        off_t size;
    } cases[] = {
        {"a .map with a hole after its 10000 lines", ".map", as_bytes(map_file(bank)), huge},
        {"a .map of 10000 lines of 2000 blanks each", ".map", long_lines, 0},
        {"a .inf with a hole after its 27200 bytes", ".inf", bank.inf, huge},
        {"a .dat with a hole after its 660 bytes", ".dat", bank.dat, huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testing_support::fresh_dir() / (std::string(c.ext + 1) + std::to_string(c.size));
        fs::create_directories(dir);
        ASSERT_TRUE(write_bank(dir, "Z", bank));
        if (c.size != 0) write_sparse(dir / (std::string("Z") + c.ext), c.head, c.size);
        else write_file(dir / (std::string("Z") + c.ext), c.head);
        // The sanitizers' shadow memory needs more address space than any limit would leave.
        ChildOptions options;
        if (!sanitized_build()) options.address_space_bytes = room;
        const auto run = run_child("pixane", dir, editor.start() + editor.load("Z") + editor.save_as("Y") + editor.quit(), options);
        ASSERT_FALSE(run.hung);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_LT(run.max_rss_kb, static_cast<long>(room / 1024)) << "memory as for a file of the usual size";
        EXPECT_TRUE(testing_support::read_file(dir / "Y.inf") == bank.inf) << "the records as the .inf holds them";
        EXPECT_TRUE(testing_support::text_file(dir / "Y.map") == map_file(bank)) << "the map as the .map holds it";
    }
}

TEST(UnusualFiles, ThePlayersTakeThemForMissingFiles) {
    const struct {
        const char* player;
        const char* file;
        const char* script;
    } players[] = {
        {"anim", "mirx1.std", "frames 3\nkey Space\n"},
        {"num", "numb.std", "key Space\nwait 12000\nkey Space\n"},
    };
    for (const auto& p : players)
        for (Kind kind : {Kind::fifo, Kind::directory, Kind::device}) {
            SCOPED_TRACE(std::string(p.file) + " is " + kind_name(kind));
            const fs::path dir = testing_support::fresh_dir() / (std::string(p.player) + std::to_string(int(kind)));
            fs::create_directories(dir);
            make_unusual(dir / p.file, kind);
            const auto run = run_child(p.player, dir, p.script);
            ASSERT_FALSE(run.hung) << "the player waited";
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "Cannot open input file.\n");
        }
}

}  // namespace
}  // namespace files_testing
