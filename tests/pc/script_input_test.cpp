// The headless host's own input through the real program: scripts that cannot be read, lines a
// name would be cut short in, dumps and shots that cannot be written, and a long type line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include "dos.h"
#include "support/files.h"
#include "support/machine_fixture.h"
#include "support/run.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

// build/<program> in `dir` with PIXANE_SCRIPT naming `script`, under `wrapper` (commands that
// run the program themselves: a time limit, a memory limit). A run that hangs is ended by the
// time limit and shows as status 124.
Result run_on(const std::string& program, const fs::path& script, const fs::path& dir,
              std::vector<std::string> wrapper = {}) {
    wrapper.insert(wrapper.begin(), {"60"});
    wrapper.push_back((testing_support::build_dir() / program).string());
    Result r;
    r.status = testing_support::spawn_and_wait("/usr/bin/timeout", wrapper, dir,
                                               {"PIXANE_HOST=headless", "PIXANE_SCRIPT=" + script.string()},
                                               dir / "stdout.txt", dir / "stderr.txt");
    r.out = testing_support::text_file(dir / "stdout.txt");
    r.err = testing_support::text_file(dir / "stderr.txt");
    return r;
}

}  // namespace

TEST(ScriptInput, AScriptThatIsNoReadableFileStopsTheRunWithStatusTwo) {
    const fs::path dir = testing_support::fresh_dir();
    fs::create_directory(dir / "a-directory");
    ASSERT_EQ(mkfifo((dir / "a-fifo").c_str(), 0600), 0);
    ASSERT_TRUE(testing_support::write_file(dir / "unreadable", "wait 10\n"));
    fs::permissions(dir / "unreadable", fs::perms::none);
    struct Case {
        fs::path script;
        const char* why;
    };
    std::vector<Case> cases = {
        {dir / "a-directory", "a directory"},
        {dir / "a-fifo", "not a regular file"},  // with no writer: it once waited for ever
        {"/dev/null", "not a regular file"},
        {dir / "missing", "No such file"},
    };
    // The permission bits do not keep root out.
    if (geteuid() != 0) cases.push_back({dir / "unreadable", "Permission denied"});
    for (const Case& c : cases) {
        const Result r = run_on("num", c.script, dir);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_EQ(r.err, c.script.string() + ": cannot read the script (" + c.why +
                             (std::string(c.why) == "No such file" ? " or directory" : "") + ")\n");
        EXPECT_EQ(r.out, "") << "the program did not start: " << c.script;
    }
}

TEST(ScriptInput, ANulByteAnywhereInALineStopsTheRunAtThatLine) {
    const fs::path dir = testing_support::fresh_dir();
    const std::string cases[] = {
        "frames 2\ndump a\0b\n"s,   // once wrote a file named a
        "frames 2\nshot a\0b.png\n"s,
        "wait 5\n# a \0 in a note\n"s,
        "wait 5\ntype a\0\n"s,
    };
    for (const std::string& script : cases) {
        ASSERT_TRUE(testing_support::write_file(dir / "script.txt", script));
        const Result r = run_on("num", dir / "script.txt", dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, (dir / "script.txt").string() + ":2: the line holds a NUL byte\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(dir / "a"));
    }
}

TEST(ScriptInput, ADumpOrShotThatCannotBeWrittenEndsTheRunWithStatusTwo) {
    const fs::path dir = testing_support::fresh_dir();
    struct Case {
        const char* command;
        const char* target;
        const char* why;
    };
    const Case cases[] = {
        {"dump", "no-such-dir/a.dump", "No such file or directory"},
        {"shot", "no-such-dir/a.png", "No such file or directory"},
        {"dump", ".", "Is a directory"},
        // A device is never opened, not even one that would take the bytes and fail.
        {"dump", "/dev/full", "not a regular file"},
        {"shot", "/dev/full", "not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string script = "wait 50\n"s + c.command + " " + c.target + "\ndump after\n";
        const auto run = testing_support::run_script("pixane", script, dir);
        EXPECT_EQ(run.status, 2) << c.command << " " << c.target << ": " << run.err;
        EXPECT_EQ(run.err, (dir / "script.txt").string() + ":2: cannot write " + c.target + " (" + c.why + ")\n");
        EXPECT_FALSE(fs::exists(dir / "after")) << "the run went on after " << c.command << " " << c.target;
    }
    // The disk full part-way: here the largest file the process may write, 1 KiB (less than the
    // editor's screen takes either way), and the signal the system sends at it ignored, so that
    // the write fails as on a full disk.
    for (const char* command : {"dump", "shot"}) {
        ASSERT_TRUE(testing_support::write_file(dir / "script.txt", "key Space\nwait 300\n"s + command + " big\ndump after\n"));
        const Result r = run_on("pixane", dir / "script.txt", dir,
                                {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\""});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_EQ(r.err, (dir / "script.txt").string() + ":3: cannot write big (File too large)\n");
        EXPECT_FALSE(fs::exists(dir / "after"));
    }
    // And one that can, for contrast: the run goes on to the script's end.
    const auto run = testing_support::run_script("pixane", "wait 50\ndump first\n", dir);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.file("first").size(), 4000u) << "the start banner, in text mode";
}

// A 5 MB type line once cost 612 MB (a command of 80 bytes for each character); the run now stays
// within a memory limit that leaves room for the text a few times over and little else.
TEST(ScriptInput, ALongTypeLineCostsMemoryInProportionToItsText) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    const fs::path dir = testing_support::fresh_dir();
    constexpr std::size_t chars = 5'000'000;
    // q does nothing in the editor: the first one passes the start banner, the rest are taken
    // and ignored by the main loop.
    ASSERT_TRUE(testing_support::write_file(dir / "script.txt", "type " + std::string(chars, 'q') + "\n"));
    const Result r = run_on("pixane", dir / "script.txt", dir, {"/usr/bin/prlimit", "--as=80000000"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err, "script ended\n");
#endif
}

// A type line is held as its text and typed by the host a character a millisecond, each with the
// shift it needs, and the commands after it wait for its last character.
class TypedText : public testing_support::MachineTest {};

TEST_F(TypedText, EachCharacterArrivesOnItsOwnMillisecondWithItsShift) {
    boot("wait 10\ntype A b\nkey Esc\n");
    const std::pair<std::uint16_t, std::uint64_t> want[] = {
        {0x1E41, 10}, {0x3920, 11}, {0x3062, 12}, {0x011B, 13},  // A with Shift, Space, b, Esc
    };
    for (const auto& [word, at_ms] : want) {
        EXPECT_EQ(dos::bioskey(0), word);
        EXPECT_EQ(now() / 1'000'000, at_ms) << std::hex << word;
    }
}
