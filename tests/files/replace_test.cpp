// A save replaces its files as an editor does: permission bits and owner kept, a symlink saved
// through to its target, stale temporaries neither in the way nor left, and a save that cannot
// replace every file (a sticky directory, files of another user) replaces none.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "child_run.h"
#include "files_fixture.h"
#include "support/files.h"
#include "support/run.h"

namespace files_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::names_in;
using testing_support::write_file;

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
const char* const extensions[] = {".map", ".std", ".inf", ".dat"};

// Paints object 0, stores it, saves it as each of the names.
std::string save_script(std::initializer_list<const char*> names) {
    Script s = editor.start() + editor.paint_cell(3, 4) + editor.next_object() + editor.previous_object();
    for (const char* name : names) s.then(editor.save_as(name));
    return s + editor.quit();
}

struct stat stat_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

TEST(Replace, EachFileKeepsItsPermissionBitsAndOwner) {
    const fs::path dir = testing_support::fresh_dir();
    const mode_t modes[] = {0600, 0640, 0604, 0660};
    for (int i = 0; i < 4; ++i) {
        const fs::path p = dir / (std::string("Z") + extensions[i]);
        ASSERT_TRUE(write_file(p, "earlier"));
        ::chmod(p.c_str(), modes[i]);
    }
    // Root may give a file to anyone: the .inf stays nobody's.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((dir / "Z.inf").c_str(), nobody, nogroup), 0);
    }
    const auto r = testing_support::run_script("pixane", save_script({"Z", "P"}), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(extensions[i]);
        const std::string name = std::string("Z") + extensions[i];
        const struct stat st = stat_of(dir / name);
        EXPECT_EQ(st.st_mode & 07777, modes[i]);
        EXPECT_TRUE(testing_support::text_file(dir / name) == testing_support::text_file(dir / (std::string("P") + extensions[i]))) << "the new file";
        if (root) {
            EXPECT_EQ(st.st_uid, i == 2 ? nobody : 0u);
        }
    }
}

TEST(Replace, ASymlinkedFileIsSavedThroughToItsTarget) {
    const fs::path dir = testing_support::fresh_dir();
    fs::create_directories(dir / "kept");
    ASSERT_TRUE(write_file(dir / "kept" / "real.std", "earlier"));
    fs::create_symlink("kept/real.std", dir / "Z.std");
    // A link to a file not there yet: the save makes the file the link names.
    fs::create_symlink(dir / "kept" / "new.inf", dir / "Z.inf");
    const auto r = testing_support::run_script("pixane", save_script({"Z", "P"}), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::read_symlink(dir / "Z.std"), "kept/real.std");
    EXPECT_EQ(fs::read_symlink(dir / "Z.inf"), dir / "kept" / "new.inf");
    EXPECT_TRUE(testing_support::text_file(dir / "kept" / "real.std") == testing_support::text_file(dir / "P.std")) << "the link's target saved";
    EXPECT_TRUE(testing_support::text_file(dir / "kept" / "new.inf") == testing_support::text_file(dir / "P.inf")) << "the dangling link's file made";
    EXPECT_EQ(names_in(dir / "kept"), (std::set<std::string>{"new.inf", "real.std"})) << "nothing else beside them";
}

TEST(Replace, ASymlinkAnotherUserPlantedInAStickyDirectoryIsNotSavedThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a symlink to another user";
    const fs::path dir = testing_support::fresh_dir();
    ::chmod(dir.c_str(), 01777);
    const fs::path victim = dir.parent_path() / "victim";
    ASSERT_TRUE(write_file(victim, "not to be written"));
    fs::create_symlink(victim, dir / "Z.std");
    ASSERT_EQ(::lchown((dir / "Z.std").c_str(), nobody, nogroup), 0);
    const auto r = testing_support::run_script("pixane", save_script({"Z"}), dir);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Cannot open Standard file.\n");
    EXPECT_EQ(testing_support::text_file(victim), "not to be written");
}

TEST(Replace, StaleTemporariesNeitherBlockTheSaveNorStay) {
    const fs::path dir = testing_support::fresh_dir();
    // A process that is gone: the owner of temporaries a killed save left.
    const int gone = testing_support::vanished_pid();
    std::vector<std::string> foreign;
    for (int n = 0; n < 100; ++n) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", n);
        for (const char* ext : extensions) {
            for (const char* kind : {".tmp", ".old"})
                ASSERT_TRUE(write_file(dir / ("Z" + std::string(ext) + ".pixane-" + std::to_string(gone) + "-" + hex + kind), "stale"));
        }
        // Not of this scheme: somebody's own files, left alone.
        foreign.push_back("Z.std." + std::to_string(n) + ".tmp");
        ASSERT_TRUE(write_file(dir / foreign.back(), "mine"));
    }
    const auto r = testing_support::run_script("pixane", save_script({"Z"}), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "");
    std::set<std::string> expected(foreign.begin(), foreign.end());
    expected.insert({"Z.map", "Z.std", "Z.inf", "Z.dat", "script.txt", "stdout.txt", "stderr.txt"});
    EXPECT_EQ(names_in(dir), expected);
}

TEST(Replace, FilesOfAnotherUserInAStickyDirectoryStopTheWholeSave) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to two users";
    if (!PIXANE_WITH_PIXSHEET) GTEST_SKIP() << "pixsheet makes the sheet of the set; this build has no pixsheet";
    // The editor's save, and pixsheet's import of a sheet over the same set.
    const struct {
        const char* program;
        std::vector<std::string> args;
        int status;
        const char* message;
    } writers[] = {
        {"pixane", {}, 0, "Cannot open output file.\n"},
        {"pixsheet", {"import", "in.png", "Z", "--inf", "--map", "--force"}, 1,
         "pixsheet: Z.inf: cannot replace it (Operation not permitted)\n"},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.program);
        const fs::path dir = testing_support::fresh_dir();
        ::chmod(dir.c_str(), 01777);
        ASSERT_TRUE(write_file(dir / "in.std", std::string(25600, '\x07')));
        ASSERT_EQ(testing_support::spawn_and_wait(testing_support::build_dir() / "pixsheet", {"export", "in.std", "in.png"}, dir,
                                                  {}, "/dev/null", "/dev/null"),
                  0);
        // nobody's own .map and .std, which nobody may replace; root's .inf and .dat, writable by
        // all but in a sticky directory replaceable only by root.
        for (int i = 0; i < 4; ++i) {
            const fs::path p = dir / (std::string("Z") + extensions[i]);
            ASSERT_TRUE(write_file(p, std::string("earlier ") + extensions[i]));
            ::chmod(p.c_str(), i < 2 ? 0644 : 0666);
            if (i < 2) {
                ASSERT_EQ(::chown(p.c_str(), nobody, nogroup), 0);
            }
        }
        const auto run = run_child(writer.program, dir, save_script({"Z"}), {.uid = nobody, .gid = nogroup, .args = writer.args});
        if (run.status == cannot_start) GTEST_SKIP() << "nobody may not run the programs where this build lies";
        ASSERT_FALSE(run.hung);
        EXPECT_EQ(run.status, writer.status);
        EXPECT_EQ(run.err, writer.message);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(extensions[i]);
            const fs::path p = dir / (std::string("Z") + extensions[i]);
            EXPECT_EQ(testing_support::text_file(p), std::string("earlier ") + extensions[i]);
            EXPECT_EQ(stat_of(p).st_uid, i < 2 ? nobody : 0u);
        }
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"Z.dat", "Z.inf", "Z.map", "Z.std", "child.err", "child.script",
                                                            "in.png", "in.std"}))
            << "nothing left of the save";
    }
}

}  // namespace
}  // namespace files_testing
