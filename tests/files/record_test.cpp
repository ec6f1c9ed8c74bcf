// A commit record left beside a set is carried out by the next load only when it is a whole
// record this user wrote that names nothing but the set's own files, their temporaries and their
// backups; anything else (damaged, a symlink, another user's, a path, another set's file) stops
// the load and the save of that name with the message of the .map, and nothing is renamed or
// removed. Whether the writer lives is never read from the record's pid line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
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

// Every file under `root`, by its path there: its size and a hash of its bytes, or where it links to.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (name.find("child.") != std::string::npos) continue;  // the run's own script and messages
        if (entry.is_symlink()) files[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) {
            const std::string bytes = testing_support::text_file(entry.path());
            files[name] = std::to_string(bytes.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return files;
}

// A set ZZZZ in root/set, files of its user's elsewhere in root/home, and another set Y beside ZZZZ.
fs::path set_beside_home(const fs::path& root) {
    fs::create_directories(root / "set");
    fs::create_directories(root / "home");
    write_bank(root / "set", "ZZZZ", varied_bank(3));
    write_file(root / "set" / "Y.map", std::string("Y's own map\n"));
    write_file(root / "home" / ".bashrc", std::string("the user's shell\n"));
    write_file(root / "home" / "important.doc", std::string("the user's work\n"));
    return root / "set";
}

TEST(CommitRecords, ARecordNamingAnythingButTheSetsOwnFilesIsNeverActedOn) {
    const std::string head = "pixane commit record 1\npid 999999999\n";
    const std::string tmp = ".pixane-1-0000abcd.tmp", old = ".pixane-1-0000abcd.old";
    const struct {
        const char* what;
        std::string record;
        std::map<std::string, std::string> files = {};  // made in the set's directory first
        std::map<std::string, std::string> links = {};  // the same, as symlinks: name, target
    } cases[] = {
        {"paths out of the directory",
         head + "forward\npayload ../home/.bashrc -\ngone.tmp ZZZZ.map ../home/important.doc\n", {{"payload", "planted\n"}}},
        {"an absolute path", head + "forward\n" + "ZZZZ.map" + tmp + " %%ABS%%/home/.bashrc -\n", {{"ZZZZ.map" + tmp, "planted\n"}}},
        {"a temporary in another directory", head + "forward\n../home/.bashrc" + tmp + " ZZZZ.map -\n"},
        {"another set's file", head + "forward\nY.map" + tmp + " Y.map -\n", {{"Y.map" + tmp, "planted\n"}}},
        {"the file of set ZZZZ.x", head + "forward\nZZZZ.x.map" + tmp + " ZZZZ.x.map -\n", {{"ZZZZ.x.map" + tmp, "planted\n"}}},
        {"another file's temporary", head + "forward\nY.map" + tmp + " ZZZZ.map -\n", {{"Y.map" + tmp, "planted\n"}}},
        {"a backup not of its file", head + "back\nZZZZ.map" + tmp + " ZZZZ.map Y.map\n"},
        {"the record itself as a file", head + "forward\nZZZZ.pixane-commit" + tmp + " ZZZZ.pixane-commit -\n",
         {{"ZZZZ.pixane-commit" + tmp, "planted\n"}}},
        {"one file twice", head + "forward\nZZZZ.map" + tmp + " ZZZZ.map -\nZZZZ.map.pixane-2-0000abcd.tmp ZZZZ.map -\n",
         {{"ZZZZ.map" + tmp, "planted\n"}}},
        {"a temporary that is a link to the user's file", head + "forward\nZZZZ.map" + tmp + " ZZZZ.map -\n", {},
         {{"ZZZZ.map" + tmp, "../home/.bashrc"}}},
        {"a backup that is a link to the user's file", head + "back\nZZZZ.map" + tmp + " ZZZZ.map ZZZZ.map" + old + "\n", {},
         {{"ZZZZ.map" + old, "../home/.bashrc"}}},
        // Undone, the link's file would go as one the save had made.
        {"a file that was new, undone through a link", head + "back\nimportant.doc" + tmp + " ZZZZ.std -\n", {},
         {{"ZZZZ.std", "../home/important.doc"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = testing_support::fresh_dir() / std::to_string(&c - cases);
        const fs::path dir = set_beside_home(root);
        std::string record = c.record;
        if (const auto at = record.find("%%ABS%%"); at != std::string::npos) record.replace(at, 7, root.string());
        write_file(dir / "ZZZZ.pixane-commit", record);
        for (const auto& [name, text] : c.files) write_file(dir / name, text);
        for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
        const auto before = tree(root);

        // Loaded, then saved: the save after a load carried out would write through a link.
        const auto run = run_child("pixane", dir, editor.start() + editor.load("ZZZZ") + editor.save_as("ZZZZ") + editor.quit());
        ASSERT_FALSE(run.hung);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "Cannot open Standard file.\nCannot open Standard file.\n") << "the load and the save refused";
        EXPECT_EQ(tree(root), before) << "nothing renamed, removed or written, in the set or outside it";
    }
}

TEST(CommitRecords, PixsheetReadsNothingOfASetWhoseRecordReachesOutside) {
    if (!PIXANE_WITH_PIXSHEET) GTEST_SKIP() << "this build has no pixsheet";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string record_name, record;
        std::string message;
    } cases[] = {
        {"import-map beside a record that replaces and removes", {"import-map", "cave.tmx", "out"}, "cave.pixane-commit",
         "pixane commit record 1\npid 999999999\nforward\npayload ../home/.bashrc -\ngone.tmp cave.tmx ../home/important.doc\n",
         "pixsheet: cave.tmx: an unfinished save of its set cannot be completed\n"},
        {"export beside a record that undoes by removing", {"export", "ZZZZ.std", "out.png"}, "ZZZZ.pixane-commit",
         "pixane commit record 1\npid 1\nback\nZZZZ.std.pixane-1-0000abcd.tmp ../home/important.doc -\n",
         "pixsheet: ZZZZ.std: an unfinished save of its set cannot be completed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = testing_support::fresh_dir() / std::to_string(&c - cases);
        const fs::path dir = set_beside_home(root);
        write_file(dir / "ZZZZ.std", std_file(varied_bank(3)));
        write_file(dir / "cave.tmx", std::string("<map/>\n"));
        write_file(dir / "payload", std::string("planted\n"));
        write_file(dir / c.record_name, c.record);
        const auto before = tree(root);
        const auto run = run_child("pixsheet", dir, "", {.args = c.args});
        ASSERT_FALSE(run.hung);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(tree(root), before) << "nothing written, renamed or removed";
    }
}

TEST(CommitRecords, ARecordNoProcessHoldsIsCarriedOutWhateverItsPidLineSays) {
    // A pid line is no sign of a writer: its pid may be reused, of another pid namespace, or
    // not a number at all.
    const std::string live_unrelated = std::to_string(::getpid());
    for (const std::string& pid : {std::string("0"), std::string("-1"), std::string("abc"), std::string("99999999999999999999"),
                                  std::string(""), std::string("1"), live_unrelated}) {
        SCOPED_TRACE("pid " + pid);
        const fs::path dir = testing_support::fresh_dir() / ("pid" + pid);
        fs::create_directories(dir);
        write_bank(dir, "Z", varied_bank(7));
        const std::string temporary = "Z.map.pixane-" + live_unrelated + "-0000abcd.tmp";
        write_file(dir / temporary, std::string("-1\n"));
        write_file(dir / "Z.pixane-commit", "pixane commit record 1\npid " + pid + "\nforward\n" + temporary + " Z.map -\n");
        const auto run = run_child("pixane", dir, editor.start() + editor.load("Z") + editor.quit());
        ASSERT_FALSE(run.hung);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(testing_support::text_file(dir / "Z.map"), "-1\n") << "the temporary took its name before the load";
        EXPECT_EQ(testing_support::names_in(dir),
                  (std::set<std::string>{"Z.map", "Z.inf", "Z.dat", "child.script", "child.err"}))
            << "the record and the lock gone";
    }
}

TEST(CommitRecords, ARecordOfALinkedFileIsCarriedOutBesideTheLinksEnd) {
    const fs::path dir = testing_support::fresh_dir();
    write_bank(dir, "Z", varied_bank(7));
    fs::create_directories(dir / "kept");
    fs::rename(dir / "Z.inf", dir / "kept" / "real.inf");
    fs::create_symlink("kept/real.inf", dir / "Z.inf");
    const std::string temporary = "real.inf.pixane-1-0000abcd.tmp", backup = "real.inf.pixane-1-0000abcd.old";
    const Bytes new_inf(27200, 5);
    write_file(dir / "kept" / temporary, new_inf);
    fs::create_hard_link(dir / "kept" / "real.inf", dir / "kept" / backup);
    write_file(dir / "Z.pixane-commit", "pixane commit record 1\npid 1\nforward\n" + temporary + " Z.inf " + backup + "\n");
    const auto run = run_child("pixane", dir, editor.start() + editor.load("Z") + editor.quit());
    ASSERT_FALSE(run.hung);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(testing_support::read_file(dir / "kept" / "real.inf") == new_inf) << "the link's end took the new file";
    EXPECT_EQ(fs::read_symlink(dir / "Z.inf"), "kept/real.inf") << "the link stays";
    EXPECT_EQ(testing_support::names_in(dir / "kept"), std::set<std::string>{"real.inf"}) << "temporary and backup gone";
    EXPECT_FALSE(fs::exists(dir / "Z.pixane-commit"));
}

}  // namespace
}  // namespace files_testing
