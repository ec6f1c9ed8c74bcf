// Faults at save time: a write that fails part-way, a file system that fills up, a directory
// that takes no new files. Whichever file of the four the fault hits, every earlier file of that
// name stays byte for byte as it was, no temporary is left behind, the editor says which file
// failed, and it goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "faulty_run.h"
#include "support/run.h"
#include "support/script.h"
#include "support/screen_text.h"

namespace savefaults {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr char standard_file[] = "Cannot open Standard file.\n";  // the .map or the .std failed
constexpr char output_file[] = "Cannot open output file.\n";      // the .inf or the .dat failed
constexpr std::size_t page = 4096;                                // tmpfs counts whole pages

// The earlier save of Z: four files of the sizes a save gives, bytes no new save repeats.
Files earlier_save() {
    std::mt19937 random(1234);
    Files files;
    for (const auto& [name, size] : std::map<std::string, std::size_t>{{"Z.map", 25000}, {"Z.std", 25600}, {"Z.inf", 27200}, {"Z.dat", 660}}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        files[name] = bytes;
    }
    return files;
}

Files read_dir(const fs::path& dir) {
    Files files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = testing_support::text_file(entry.path());
    return files;
}

std::vector<std::uint8_t> dump(const fs::path& p) { return testing_support::read_file(p); }

// Paints on object 0 and stores it, so a save that went through would change every file but the
// .dat; saves as Z; then shows that the editor still answers (keypad + to object 1) and quits.
std::string script(const fs::path& work, bool dumps) {
    testing_support::Script s;
    s.key("Space", 100).mouse(60, 70).press().wait(50).mouse(90, 100).wait(50).release().wait(50);
    s.key("KP+", 100).key("KP-", 100).save_as("Z", 0, 300);
    if (dumps) s.mouse(319, 199).wait(100).dump((work / "saved.bin").string());
    s.key("KP+", 100);
    if (dumps) s.dump((work / "goes_on.bin").string());
    return s.key("Esc").key("y");
}

struct Outcome {
    FaultyRun run;
    fs::path work;
};

Outcome save_with(Fault fault, std::size_t bytes, bool dumps) {
    const fs::path work = testing_support::fresh_dir();
    fs::create_directories(work / "disk");
    for (const auto& [name, content] : earlier_save()) testing_support::write_file(work / "disk" / name, content);
    return {run_editor(work, script(work, dumps), fault, bytes), work};
}

// The fault's outcome: the message of the file that failed, the earlier files as they were.
void expect_nothing_lost(const Outcome& o, const std::string& message, bool dumps) {
    ASSERT_TRUE(o.run.ran) << o.run.why_not;
    EXPECT_EQ(o.run.status, 0) << o.run.err;
    EXPECT_EQ(o.run.err, message);
    EXPECT_EQ(read_dir(o.run.files), earlier_save()) << "the earlier Z, and nothing else";
    if (!dumps) return;
    const auto saved = dump(o.work / "saved.bin");
    EXPECT_EQ(testing_support::graphics_text(saved, 1, 23, static_cast<int>(message.size()) - 1),
              message.substr(0, message.size() - 1))
        << "the message stands below the prompt";
    EXPECT_EQ(testing_support::graphics_text(dump(o.work / "goes_on.bin"), 30, 4, 4), "Sp:1") << "the editor goes on";
}

TEST(SaveFaults, AWriteThatFailsPartWayLeavesEveryEarlierFileAsItWas) {
    // The save writes the .map (25000 bytes here), the .dat (660), the .inf (27200) and the
    // .std (25600), each to its own temporary; a limit on the size of a file stops the first
    // that is larger, part-way. The limit also keeps the host's screen dumps from being written.
    std::vector<std::size_t> limits = {100, 659, 660, 661, 4095, 4096, 4097, 24999, 25000, 25001, 25599, 25600, 27199};
    for (std::size_t l = 1000; l < 27200; l += 1999) limits.push_back(l);
    for (std::size_t limit : limits) {
        SCOPED_TRACE("files of at most " + std::to_string(limit) + " bytes");
        const Outcome o = save_with(Fault::file_size_limit, limit, false);
        if (!o.run.ran) GTEST_SKIP() << o.run.why_not;
        expect_nothing_lost(o, limit < 25000 ? standard_file : output_file, false);
    }
}

TEST(SaveFaults, AFullFileSystemLeavesEveryEarlierFileAsItWas) {
    // The earlier Z takes 22 pages; the new files need 7 (.map), 1 (.dat), 7 (.inf) and 7
    // (.std) more, in that order. Room for part of each in turn:
    const std::size_t earlier = 22 * page;
    struct Case {
        const char* what;
        std::size_t room;
        const char* message;
    };
    const Case cases[] = {
        {"the .map", 3 * page, standard_file},
        {"the .dat", 7 * page, output_file},
        {"the .inf", 11 * page, output_file},
        {"the .std", 18 * page, standard_file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("the file system fills up in ") + c.what);
        const Outcome o = save_with(Fault::full_file_system, earlier + c.room, true);
        if (!o.run.ran) GTEST_SKIP() << o.run.why_not;
        expect_nothing_lost(o, c.message, true);
    }
    // With room for all four the same save goes through, and replaces all of Z.
    const Outcome o = save_with(Fault::full_file_system, earlier + 23 * page, true);
    ASSERT_TRUE(o.run.ran);
    EXPECT_EQ(o.run.err, "");
    const Files after = read_dir(o.run.files);
    EXPECT_EQ(after.size(), 4u);
    for (const auto& [name, bytes] : earlier_save()) EXPECT_NE(after.at(name), bytes) << name;
}

TEST(SaveFaults, ADirectoryThatTakesNoNewFilesLeavesEveryEarlierFileAsItWas) {
    const Outcome o = save_with(Fault::read_only_directory, 0, true);
    if (!o.run.ran) GTEST_SKIP() << o.run.why_not;
    expect_nothing_lost(o, standard_file, true);
}

}  // namespace
}  // namespace savefaults
