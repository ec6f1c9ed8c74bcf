// Whether a save of a set is at work is known from the set's lock (an open-file-description
// lock on NAME.pixane-lock that the kernel drops when its holder ends), never from a process
// id: a load waits for a save at work and reads the set it leaves, not the half-renamed one in
// front of it; a set held past the wait is neither loaded nor saved; two editors saving one
// name take turns; pixsheet takes one lock for one set; and something else at the lock's name
// stops the load and the save.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "files_fixture.h"

namespace files_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;

// The lock a save of Z holds, taken as file-formats.md tells another program to take it.
class HeldLock {
public:
    explicit HeldLock(const fs::path& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        const auto lock = [&](short type, off_t at) {
            struct flock l {};
            l.l_type = type;
            l.l_whence = SEEK_SET;
            l.l_start = at;
            l.l_len = 1;
            return ::fcntl(fd_, F_OFD_SETLK, &l) == 0;
        };
        // Byte 1 shared (it means to take the set), byte 0 alone (it holds it).
        held_ = fd_ >= 0 && lock(F_RDLCK, 1) && lock(F_WRLCK, 0);
    }
    ~HeldLock() { release(); }
    bool held() const { return held_; }
    // As a save ends: the lock file goes, then the lock.
    void release() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

private:
    fs::path path_;
    int fd_ = -1;
    bool held_ = false;
};

pid_t start_editor(const fs::path& dir, const std::string& name, const std::string& script,
                   std::vector<std::string> env = {}) {
    write_file(dir / (name + ".script"), script);
    env.insert(env.end(), {"PIXANE_HOST=headless", "PIXANE_SCRIPT=" + name + ".script"});
    return testing_support::spawn(testing_support::build_dir() / "pixane", {}, dir, env, "/dev/null", dir / (name + ".err"));
}

int wait_for(pid_t pid) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

bool still_running(pid_t pid) {
    int wstatus = 0;
    return ::waitpid(pid, &wstatus, WNOHANG) == 0;
}

const char* const load_exts[] = {".map", ".inf", ".dat"};

// The three files a load reads, of the set `name` in `dir`.
std::vector<Bytes> loaded_files(const fs::path& dir, const std::string& name = "Y") {
    std::vector<Bytes> files;
    for (const char* ext : load_exts) files.push_back(read_file(dir / (name + ext)));
    return files;
}

// What the editor saves as Y after loading these three files as Z (in `dir`, a directory of its
// own): the bank a load of them gives.
std::vector<Bytes> loaded_as_saved(const std::vector<Bytes>& files, const fs::path& dir) {
    fs::create_directories(dir);
    for (int f = 0; f < 3; ++f) write_file(dir / (std::string("Z") + load_exts[f]), files[f]);
    const auto run = testing_support::run_script("pixane", editor.start() + editor.load("Z") + editor.save_as("Y") + editor.quit(), dir);
    EXPECT_EQ(run.err, "");
    return loaded_files(dir);
}

std::vector<Bytes> set_of(const Bank& b) { return {as_bytes(map_file(b)), b.inf, b.dat}; }

TEST(SetLocks, ALoadWaitsForASaveAtWorkAndReadsTheSetItLeaves) {
    const fs::path dir = testing_support::fresh_dir();
    const Bank old_bank = varied_bank(1), new_bank = varied_bank(2);
    write_bank(dir, "Z", old_bank);
    // A save at work, stopped between its renames: the lock held, the record there, Z.map new
    // and Z.inf still old. It is about to find a rename refused and put the old set back.
    HeldLock lock(dir / "Z.pixane-lock");
    ASSERT_TRUE(lock.held());
    const std::string map_tmp = "Z.map.pixane-7-00000001.tmp", map_old = "Z.map.pixane-7-00000002.old";
    const std::string inf_tmp = "Z.inf.pixane-7-00000003.tmp", inf_old = "Z.inf.pixane-7-00000004.old";
    fs::create_hard_link(dir / "Z.map", dir / map_old);
    fs::create_hard_link(dir / "Z.inf", dir / inf_old);
    write_file(dir / map_tmp, map_file(new_bank));
    write_file(dir / inf_tmp, new_bank.inf);
    write_file(dir / "Z.pixane-commit", "pixane commit record 1\npid " + std::to_string(::getpid()) + "\nforward\n" + map_tmp +
                                            " Z.map " + map_old + "\n" + inf_tmp + " Z.inf " + inf_old + "\n");
    fs::rename(dir / map_tmp, dir / "Z.map");

    const pid_t loader = start_editor(dir, "loader", editor.start() + editor.load("Z") + editor.save_as("Y") + editor.quit());
    ASSERT_GT(loader, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const bool waited = still_running(loader);
    // The writer puts the old set back and lets go.
    fs::rename(dir / map_old, dir / "Z.map");
    fs::remove(dir / inf_tmp);
    fs::remove(dir / inf_old);
    fs::remove(dir / "Z.pixane-commit");
    lock.release();
    EXPECT_EQ(wait_for(loader), 0);
    EXPECT_TRUE(waited) << "the load went on while the set was held";
    EXPECT_EQ(testing_support::text_file(dir / "loader.err"), "");
    const auto loaded = loaded_files(dir);
    EXPECT_FALSE(fs::exists(dir / "Z.pixane-lock"));
    EXPECT_TRUE(loaded == loaded_as_saved(set_of(old_bank), dir / "reference")) << "the load read the set the save left, the old one";
}

TEST(SetLocks, ASetHeldPastTheWaitIsNeitherLoadedNorSaved) {
    const fs::path dir = testing_support::fresh_dir();
    write_bank(dir, "Z", varied_bank(1));
    const auto before = testing_support::names_in(dir);
    const Bytes map = read_file(dir / "Z.map");
    HeldLock lock(dir / "Z.pixane-lock");  // by a writer that was stopped (SIGSTOP) mid-save
    ASSERT_TRUE(lock.held());
    // Painted, loaded (refused: the bank stays), saved (refused: nothing written).
    const auto run = run_child("pixane", dir, editor.start() + editor.paint_cell(2, 2) + editor.load("Z") + editor.save_as("Z") + editor.quit());
    ASSERT_FALSE(run.hung);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "Cannot open Standard file.\nCannot open Standard file.\n");
    EXPECT_TRUE(read_file(dir / "Z.map") == map);
    auto after = testing_support::names_in(dir);
    after.erase("child.script");
    after.erase("child.err");
    after.erase("Z.pixane-lock");
    EXPECT_EQ(after, before) << "no temporary left";
}

TEST(SetLocks, TwoEditorsSavingOneNameTakeTurns) {
    // Editor A stops for a second between two renames of its save (the save-fault shim holds
    // it there); editor B saves its own bank as Z meanwhile. B must wait for A's commit to end
    // and then save whole, not put its files in place among A's (nor remove A's record).
    const fs::path root = testing_support::fresh_dir();
    const std::string save_a = editor.start() + editor.load("A") + editor.save_as("Z") + editor.quit();
    const auto shim = [&](const std::string& mode, const fs::path& log) {
        return std::vector<std::string>{std::string("LD_PRELOAD=") + PIXANE_FAULT_SHIM, "PIXANE_FAULT_NAME=Z.",
                                        "PIXANE_FAULT_MODE=" + mode, "PIXANE_FAULT_LOG=" + log.string(),
                                        "ASAN_OPTIONS=verify_asan_link_order=0"};
    };
    // Which call of A's save renames its second file, Z.std, into place.
    const fs::path counted = root / "counted";
    fs::create_directories(counted);
    write_bank(counted, "A", varied_bank(1));
    ASSERT_EQ(wait_for(start_editor(counted, "a", save_a, shim("count", counted / "calls"))), 0);
    std::istringstream calls(testing_support::text_file(counted / "calls"));
    long second_rename = 0;
    for (std::string line; std::getline(calls, line) && second_rename == 0;)
        if (line.ends_with(" rename Z.std")) second_rename = std::stol(line);
    ASSERT_GT(second_rename, 0) << "the shim saw the save's renames";

    const fs::path dir = root / "both";
    fs::create_directories(dir);
    write_bank(dir, "A", varied_bank(1));
    write_bank(dir, "B", varied_bank(2));
    auto env_a = shim("pause", dir / "a.paused");
    env_a.push_back("PIXANE_FAULT_AT=" + std::to_string(second_rename));
    const pid_t a = start_editor(dir, "a", save_a, env_a);
    ASSERT_GT(a, 0);
    for (int i = 0; i < 500 && !fs::exists(dir / "a.paused"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(dir / "a.paused")) << "A reached its pause";
    EXPECT_EQ(wait_for(start_editor(dir, "b", editor.start() + editor.load("B") + editor.save_as("Z") + editor.quit())), 0);
    EXPECT_EQ(wait_for(a), 0);
    EXPECT_EQ(testing_support::text_file(dir / "a.err"), "");
    EXPECT_EQ(testing_support::text_file(dir / "b.err"), "") << "B waited for A, well within the bound";
    const auto z = loaded_files(dir, "Z");
    for (const std::string& name : testing_support::names_in(dir))
        EXPECT_EQ(name.find(".pixane-"), std::string::npos) << name << " left behind";
    EXPECT_TRUE(z == loaded_as_saved(set_of(varied_bank(2)), root / "reference")) << "Z is B's whole save, the later one";
}

TEST(SetLocks, PixsheetTakesOneLockForOneSetHoweverItsDirectoryIsSpelt) {
    if (!PIXANE_WITH_PIXSHEET) GTEST_SKIP() << "this build has no pixsheet";
    // out.png and out.tmx are one set (out), out-sheet.png another: were ./out and out two
    // sets, the second would wait for the first's lock, held by the same process, and give up.
    const fs::path dir = testing_support::fresh_dir();
    write_bank(dir, "Z", varied_bank(1));
    write_file(dir / "Z.std", std_file(varied_bank(1)));
    const auto run = run_child("pixsheet", dir, "", {.args = {"map", "Z.map", "Z.std", "./out.png", "--tmx", "out.tmx"}});
    ASSERT_FALSE(run.hung);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* name : {"out.png", "out.tmx", "out-sheet.png"}) EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
    for (const std::string& name : testing_support::names_in(dir))
        EXPECT_EQ(name.find(".pixane-"), std::string::npos) << name << " left behind";
}

TEST(SetLocks, SomethingElseAtTheLocksNameStopsTheLoadAndTheSave) {
    const struct {
        const char* what;
        void (*make)(const fs::path& lock, const fs::path& victim);
    } cases[] = {
        {"a symlink", [](const fs::path& lock, const fs::path& victim) { fs::create_symlink(victim, lock); }},
        {"a FIFO", [](const fs::path& lock, const fs::path&) { ::mkfifo(lock.c_str(), 0666); }},
        {"a directory", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = testing_support::fresh_dir() / std::to_string(&c - cases);
        const fs::path dir = root / "set";
        fs::create_directories(dir);
        write_bank(dir, "Z", varied_bank(1));
        const Bytes map = read_file(dir / "Z.map");
        write_file(root / "victim", std::string("not to be written\n"));
        c.make(dir / "Z.pixane-lock", root / "victim");
        const auto run = run_child("pixane", dir, editor.start() + editor.paint_cell(2, 2) + editor.load("Z") + editor.save_as("Z") + editor.quit());
        ASSERT_FALSE(run.hung);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "Cannot open Standard file.\nCannot open Standard file.\n");
        EXPECT_EQ(testing_support::text_file(root / "victim"), "not to be written\n");
        EXPECT_TRUE(read_file(dir / "Z.map") == map);
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "Z.pixane-lock"))) << "left as it was found";
    }
}

}  // namespace
}  // namespace files_testing
