// Commands that cannot go through: each says which file failed, and nothing is lost.
#include <signal.h>
#include <sys/resource.h>

#include "files_fixture.h"

namespace files_testing {
namespace {

using FailureTest = EditorFiles;
namespace fs = std::filesystem;

// The message as it reached standard error, and as it stands on the screen below the prompt.
void expect_message(const testing_support::Run& r, const Bytes& screen, const std::string& message) {
    EXPECT_EQ(r.err, message);
    EXPECT_EQ(testing_support::graphics_text(screen, 1, 23, static_cast<int>(message.size()) - 1),
              message.substr(0, message.size() - 1));
}

TEST_F(FailureTest, LoadThatCannotOpenAFileSaysWhichAndKeepsTheBank) {
    struct Case {
        const char* missing;
        const char* message;
    };
    const Case cases[] = {
        {"B.map", "Cannot open Standard file.\n"},
        {"B.inf", "Cannot open input file.\n"},
        {"B.dat", "Cannot open output file.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        dir = testing_support::fresh_dir();
        const Bank a = varied_bank(11);
        ASSERT_TRUE(write_bank(dir, "A", a));
        ASSERT_TRUE(write_bank(dir, "B", varied_bank(12)));
        fs::remove(dir / c.missing);

        const auto r = run(editor.load("A") + editor.load("B") + "dump screen.bin\n" + editor.save_as("C"));
        ASSERT_EQ(r.status, 0);
        const Bytes screen = file("screen.bin");
        expect_message(r, screen, c.message);
        EXPECT_EQ(working_copy(screen), record_pixels(a, 0));
        EXPECT_EQ(file("C.map"), as_bytes(map_file(a)));
        EXPECT_EQ(file("C.inf"), a.inf);
        EXPECT_EQ(file("C.dat"), dat_with_own_slots(a.dat));
    }
}

// A directory in the way of one of the four files: a DOS open would have failed on it.
TEST_F(FailureTest, SaveThatCannotOpenAFileSaysWhichAndLeavesEveryFileAsItWas) {
    struct Case {
        const char* in_the_way;
        const char* message;
    };
    const Case cases[] = {
        {"Z.map", "Cannot open Standard file.\n"},
        {"Z.std", "Cannot open Standard file.\n"},
        {"Z.inf", "Cannot open output file.\n"},
        {"Z.dat", "Cannot open output file.\n"},
    };
    const std::vector<std::string> names = {"Z.dat", "Z.inf", "Z.map", "Z.std"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in_the_way);
        dir = testing_support::fresh_dir();
        for (const std::string& name : names) {
            if (name == c.in_the_way)
                fs::create_directory(dir / name);
            else
                write_file(dir / name, "old " + name);
        }

        const auto r = run(editor.save_as("Z") + "dump screen.bin\n");
        ASSERT_EQ(r.status, 0);
        expect_message(r, file("screen.bin"), c.message);
        EXPECT_EQ(data_files(), names);  // no temporaries left behind
        for (const std::string& name : names) {
            if (name != c.in_the_way) {
                EXPECT_EQ(file(name), as_bytes("old " + name)) << name;
            }
        }
        EXPECT_TRUE(fs::is_directory(dir / c.in_the_way));
    }
}

// /proc takes no new files from anyone, root included.
TEST_F(FailureTest, SaveIntoADirectoryThatTakesNoFilesSaysSo) {
    const auto r = run(editor.save_as("/proc/a") + "dump screen.bin\n");
    ASSERT_EQ(r.status, 0);
    expect_message(r, file("screen.bin"), "Cannot open Standard file.\n");
    EXPECT_FALSE(fs::exists("/proc/a.map"));
}

// Lets the files a run writes grow only so far, as a disk that fills up would: a write past
// the limit fails (EFBIG) instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
        old_handler_ = signal(SIGXFSZ, SIG_IGN);  // ignored signals stay ignored in the child
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    sighandler_t old_handler_;
};

TEST_F(FailureTest, SaveThatRunsOutOfRoomSaysWhichFileAndLeavesEveryFileAsItWas) {
    struct Case {
        rlim_t room;  // the .map takes 25000 bytes, the .std 25600, the .inf 27200
        const char* message;
    };
    const Case cases[] = {
        {20000, "Cannot open Standard file.\n"},  // the .map does not fit
        {26000, "Cannot open output file.\n"},    // the .inf does not
    };
    const std::vector<std::string> names = {"Z.dat", "Z.inf", "Z.map", "Z.std"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        dir = testing_support::fresh_dir();
        for (const std::string& name : names) write_file(dir / name, "old " + name);
        testing_support::Run r;
        {
            FileSizeLimit limit(c.room);
            r = run(editor.save_as("Z"));
        }
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(data_files(), names);
        for (const std::string& name : names) EXPECT_EQ(file(name), as_bytes("old " + name)) << name;
    }
}

// Esc at the name prompt abandons the command: nothing read, written or cleared.
TEST_F(FailureTest, EscAtTheNamePromptAbandonsTheCommand) {
    struct Case {
        const char* key;
        int blanked;  // the width the command blanks its prompt line with
    };
    const Case cases[] = {{"s", 39}, {"l", 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        dir = testing_support::fresh_dir();
        const Bank a = varied_bank(13);
        ASSERT_TRUE(write_bank(dir, "A", a));
        ASSERT_TRUE(write_bank(dir, "B", varied_bank(14)));
        const std::string command = std::string("key ") + c.key + "\ntype B\nkey Esc\nwait 100\ndump screen.bin\n";
        const auto r = run(editor.load("A") + command + editor.save_as("C"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const Bytes screen = file("screen.bin");
        EXPECT_EQ(testing_support::graphics_text(screen, 1, 22, 39), std::string(39, ' '));
        EXPECT_EQ(working_copy(screen), record_pixels(a, 0));
        EXPECT_EQ(file("C.inf"), a.inf);
        EXPECT_EQ(file("C.map"), as_bytes(map_file(a)));
        EXPECT_EQ(file("B.inf"), varied_bank(14).inf);  // a save abandoned writes nothing
    }
}

}  // namespace
}  // namespace files_testing
