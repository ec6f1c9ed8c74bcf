// The headless host's own input and output through the real program: scripts that cannot be
// read, lines a name would be cut short in, scripts longer than memory would hold, files that
// cannot be written or are not to be (FIFOs, devices, another user's symlinks), a heap too large,
// a long type line.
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

// Every file a script writes is opened by the rules of a save. The kinds of output, each with
// the script that writes PATH and the line it stops with when PATH is refused for `why`.
struct OutputKind {
    const char* command;
    const char* ext;
    bool at_start;  // host speakerlog: opened before the program starts, from line 1
    bool capture;   // a capture's message names the file only
};
constexpr OutputKind output_kinds[] = {
    {"dump", ".dump", false, false},
    {"shot", ".png", false, false},
    {"capture", ".gif", false, true},
    {"capture", ".webp", false, true},
    {"host speakerlog", ".log", true, false},
};

std::string writing(const OutputKind& k, const std::string& path) {
    const std::string command = std::string(k.command) + " " + path + "\n";
    return k.at_start ? command + "wait 50\n" : "wait 50\n" + command + "wait 50\n";
}

std::string refusal(const OutputKind& k, const fs::path& script, const std::string& path, const std::string& why) {
    if (k.capture) return path + ": cannot write the capture (" + why + ")\n";
    return script.string() + (k.at_start ? ":1" : ":2") + ": cannot write " + path + " (" + why + ")\n";
}

// A FIFO once kept the run in open() for ever; a device is not written either, as a save does
// not write one.
TEST(ScriptOutputs, AFifoOrADeviceIsRefusedAtOnceInOneLine) {
    const fs::path dir = testing_support::fresh_dir();
    for (const OutputKind& k : output_kinds)
        for (const bool fifo : {true, false}) {
            const std::string name = std::string(fifo ? "fifo" : "null") + k.ext;
            SCOPED_TRACE(std::string(k.command) + " onto " + name);
            if (fifo) {
                ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
            } else {
                fs::create_symlink("/dev/null", dir / name);
            }
            ASSERT_TRUE(testing_support::write_file(dir / "script.txt", writing(k, name)));
            const Result r = run_on("pixane", dir / "script.txt", dir);
            EXPECT_EQ(r.status, 2) << "124: it hung";
            EXPECT_EQ(r.err, refusal(k, dir / "script.txt", name, "not a regular file"));
            if (fifo) {
                EXPECT_TRUE(fs::is_fifo(dir / name));
            }
        }
}

// In a sticky directory anyone may write to (as /tmp), a symlink that another user made is not
// followed, whatever the kernel's protected_symlinks says: as root, a dump once overwrote root's
// file through one. This user's own link there is followed, as anywhere.
TEST(ScriptOutputs, AnotherUsersSymlinkInAStickyDirectoryIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user's can be made only as root";
    const fs::path dir = testing_support::fresh_dir();
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    ASSERT_TRUE(testing_support::write_file(dir / "victim", "root's own"));
    constexpr uid_t someone_else = 4242;
    for (const OutputKind& k : output_kinds) {
        SCOPED_TRACE(std::string(k.command) + " " + k.ext);
        const std::string planted = (shared / ("planted" + std::string(k.ext))).string();
        fs::create_symlink(dir / "victim", planted);
        ASSERT_EQ(::lchown(planted.c_str(), someone_else, someone_else), 0);
        ASSERT_TRUE(testing_support::write_file(dir / "script.txt", writing(k, planted)));
        Result r = run_on("pixane", dir / "script.txt", dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, refusal(k, dir / "script.txt", planted, "another user's symlink in a sticky directory"));
        EXPECT_EQ(testing_support::text_file(dir / "victim"), "root's own");

        const std::string own = (shared / ("own" + std::string(k.ext))).string();
        const fs::path target = dir / ("written" + std::string(k.ext));
        fs::create_symlink(target, own);
        ASSERT_TRUE(testing_support::write_file(dir / "script.txt", writing(k, own)));
        r = run_on("pixane", dir / "script.txt", dir);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_TRUE(fs::is_regular_file(target)) << "written through this user's own link";
    }
}

// The script is read as the run goes: a million lines cost no more than a few, and a line that
// is wrong stops the run before the program starts even when it is the last of many.
TEST(ScriptInput, ALongScriptIsReadAsItRunsAndCheckedWholeFirst) {
    const fs::path dir = testing_support::fresh_dir();
    std::string body = "wait 5\ndump early\n";
    for (int i = 0; i < 1'000'000; ++i) body += "mouse 100 100\n";
    ASSERT_TRUE(testing_support::write_file(dir / "script.txt", body + "mouse 100 200\n"));
    Result r = run_on("pixane", dir / "script.txt", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, (dir / "script.txt").string() + ":1000003: 'mouse' takes X 0..319 (or X.5) and Y 0..199\n");
    EXPECT_EQ(r.out, "") << "the program did not start";
    EXPECT_FALSE(fs::exists(dir / "early"));
    // A line is held whole while it is read, so it has a bound of its own.
    ASSERT_TRUE(testing_support::write_file(dir / "script.txt", "wait 5\ntype " + std::string(16u << 20, 'q') + "\n"));
    r = run_on("pixane", dir / "script.txt", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, (dir / "script.txt").string() + ":2: the line is longer than 16 MiB\n");
#if !defined(__SANITIZE_ADDRESS__)  // which reserves more address space than the limit allows
    // Held whole, the commands took 180 MB (958 MB for five million); read as it runs, the
    // script fits into a limit that holds the program and little else.
    ASSERT_TRUE(testing_support::write_file(dir / "script.txt", body + "dump late\n"));
    r = run_on("pixane", dir / "script.txt", dir, {"/usr/bin/prlimit", "--as=60000000"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(testing_support::read_file(dir / "late").size(), 4000u) << "its start banner still, in text mode";
#endif
}

TEST(ScriptInput, AHeapLargerThanTheMachineCanGiveStopsTheRunAtItsLine) {
    const fs::path dir = testing_support::fresh_dir();
    ASSERT_TRUE(testing_support::write_file(dir / "script.txt", "# all of it\nhost heap 18446744073709551615\nwait 5\n"));
    const Result r = run_on("pixane", dir / "script.txt", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, (dir / "script.txt").string() +
                         ":2: 'host heap' asks for 18446744073709551615 bytes, more than this machine can give\n");
    EXPECT_EQ(r.out, "");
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
