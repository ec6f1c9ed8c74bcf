// A commit record left beside a set is carried out by the next load only when it is a whole
// record this user wrote; anything else (damaged, a symlink, another user's) stops the load and
// the save of that name with the message of the .map, and nothing is renamed or removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_run.h"
#include "files_fixture.h"

namespace files_testing {
namespace {

namespace fs = std::filesystem;

TEST(CommitRecords, OnlyAWholeRecordOfThisUserIsCarriedOut) {
    const int gone = testing_support::vanished_pid();  // the writer, a process that is no more
    const std::string temporary = "Z.map.pixane-" + std::to_string(gone) + "-0000abcd.tmp";
    const std::string record = "pixane commit record 1\npid " + std::to_string(gone) + "\nforward\n" + temporary + " Z.map -\n";
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        std::string text;  // the record's
        bool link = false;     // Z.pixane-commit a symlink to the record
        bool foreign = false;  // the record nobody's (as root)
        bool carried_out = false;
    } cases[] = {
        {"a whole record of this user", record, false, false, true},
        {"not a record", "hello\n"},
        {"no line end at its end", record.substr(0, record.size() - 1)},
        {"a state it does not know", "pixane commit record 1\npid 1\nsideways\n"},
        {"an entry of two fields", "pixane commit record 1\npid 1\nforward\n" + temporary + " Z.map\n"},
        {"a symlink to a whole record", record, true},
        {"another user's whole record", record, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.foreign && !root) continue;  // only root can give a file away
        const fs::path dir = testing_support::fresh_dir() / std::to_string(&c - cases);
        fs::create_directories(dir);
        ASSERT_TRUE(write_bank(dir, "Z", varied_bank(7)));
        const std::string old_map = testing_support::text_file(dir / "Z.map");
        write_file(dir / temporary, std::string("-1\n"));
        const fs::path at = dir / "Z.pixane-commit";
        write_file(c.link ? dir / "elsewhere" : at, c.text);
        if (c.link) fs::create_symlink("elsewhere", at);
        if (c.foreign) {
            ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
        }

        const auto run = run_child("pixane", dir, editor.start() + editor.load("Z") + editor.save_as("Z") + editor.quit());
        ASSERT_FALSE(run.hung);
        ASSERT_EQ(run.status, 0);
        if (c.carried_out) {
            // The temporary took its name; the save that follows goes through.
            EXPECT_EQ(run.err, "");
            EXPECT_FALSE(fs::exists(at));
            EXPECT_FALSE(fs::exists(dir / temporary));
            continue;
        }
        EXPECT_EQ(run.err, "Cannot open Standard file.\nCannot open Standard file.\n") << "the load and the save refused";
        EXPECT_TRUE(testing_support::text_file(dir / "Z.map") == old_map) << "Z.map as it was";
        EXPECT_EQ(testing_support::text_file(dir / temporary), "-1\n") << "the temporary not renamed";
        EXPECT_TRUE(fs::exists(fs::symlink_status(at))) << "the record left for its owner";
    }
}

}  // namespace
}  // namespace files_testing
