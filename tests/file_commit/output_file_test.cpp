// open_output: what it writes and what it refuses, each kind of thing that can stand at a name,
// symlinks followed or not by the sticky-directory rule.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "file_commit/output_file.h"
#include "support/files.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// The number needs no account behind it; it only has to differ from the user running the tests.
constexpr uid_t someone_else = 4242;

void own_link(const fs::path& target, const fs::path& link) { fs::create_symlink(target, link); }

// lchown changes the owner of the link itself, where chown would follow it and change the target,
// or fail when the target does not exist yet. The ASSERT leaves only this helper, so the calling
// case still goes on to return its path.
void foreign_link(const fs::path& target, const fs::path& link, uid_t owner = someone_else) {
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
}

// Writes `text` through open_output; the why of a refusal, or "" when it was written.
std::string write_through(const fs::path& path, const std::string& text) {
    std::string why;
    const int fd = file_commit::open_output(path.string(), why);
    // An empty reason is replaced, because "" is what stands for a successful write and a refusal
    // would otherwise pass as one.
    if (fd < 0) return why.empty() ? "refused without a why" : why;
    // A short write counts as a failure too.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written ? "" : "write failed";
}

struct Case {
    const char* what;
    // Sets things up in `dir` (with `dir`/shared a sticky directory anyone may write to, and
    // `dir`/victim a file that must stay as it is); the path to open.
    std::function<fs::path(const fs::path& dir)> make;
    // Compared whole, so the system's own error texts must match word for word.
    const char* why;        // "" when it is written
    // nullptr for the refused cases, which skips the check of the landing place.
    const char* written;    // then, where the text lands (relative to dir)
};

// The name gives each case of a test its own directory, so links and files left by one cannot
// affect the next.
void check(const Case& c, const std::string& name) {
    SCOPED_TRACE(c.what);
    const fs::path dir = testing_support::fresh_dir() / name;
    fs::create_directories(dir / "shared");
    // Set explicitly because the mode given at creation is cut down by the umask; the result is
    // mode 1777, as on a shared temporary directory.
    fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
    ASSERT_TRUE(testing_support::write_file(dir / "victim", "kept"));
    // Runs only now because the cases may link to the victim or put entries in the shared
    // directory.
    const fs::path path = c.make(dir);
    EXPECT_EQ(write_through(path, "new"), c.why);
    if (c.written != nullptr) {
        // The whole file is compared, so leftovers of a longer old text would fail here.
        EXPECT_EQ(testing_support::text_file(dir / c.written), "new");
    }
    // Checked after refusals and successes alike: a refusal must not have emptied or changed the
    // file before it was reported.
    EXPECT_EQ(testing_support::text_file(dir / "victim"), "kept");
}

}  // namespace

TEST(OutputFile, WritesRegularFilesOnlyAndSaysWhyNot) {
    const Case cases[] = {
        {"a new file", [](const fs::path& d) { return d / "new"; }, "", "new"},
        {"an old file, emptied first",
         [](const fs::path& d) {
             testing_support::write_file(d / "old", "a much longer text than the new one");
             return d / "old";
         },
         "", "old"},
        {"a FIFO with no reader", [](const fs::path& d) { ::mkfifo((d / "fifo").c_str(), 0600); return d / "fifo"; },
         "not a regular file", nullptr},
        {"a device through this user's link", [](const fs::path& d) { own_link("/dev/null", d / "null"); return d / "null"; },
         "not a regular file", nullptr},
        {"a directory", [](const fs::path& d) { return d / "shared"; }, "Is a directory", nullptr},
        {"a file named as a directory",
         [](const fs::path& d) {
             testing_support::write_file(d / "plain", "x");
             // The slash is added to the string so that the path keeps it: "plain/" asks for a
             // directory, and the regular file there must be refused.
             return fs::path((d / "plain").string() + "/");
         },
         "Not a directory", nullptr},
        {"a folder that is not there", [](const fs::path& d) { return d / "nowhere" / "file"; }, "No such file or directory",
         nullptr},
        {"a loop of links",
         [](const fs::path& d) {
             // A link may be made before its target exists, so the two can point at each other.
             own_link(d / "loop-b", d / "loop-a");
             own_link(d / "loop-a", d / "loop-b");
             return d / "loop-a";
         },
         "Too many levels of symbolic links", nullptr},
        {"this user's dangling link in the sticky directory: its target is made",
         [](const fs::path& d) { own_link(d / "made", d / "shared" / "mine"); return d / "shared" / "mine"; }, "", "made"},
        {"a relative link through a folder",
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             // A relative target counts from the folder holding the link, not from the working
             // directory: sub/../rel-target is rel-target in the case's directory.
             own_link("../rel-target", d / "sub" / "rel");
             return d / "sub" / "rel";
         },
         "", "rel-target"},
    };
    // The reference matters: the address of c minus the start of the array is the case's index,
    // used as its directory name.
    for (const Case& c : cases) check(c, std::to_string(&c - cases));
}

// Whatever the kernel's protected_symlinks is set to (0 on many containers).
TEST(OutputFile, AnotherUsersLinkInAStickyDirectoryIsNotFollowed) {
    // Giving a link to another user takes root's rights, so other users skip the test rather than
    // fail it.
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user's can be made only as root";
    const Case cases[] = {
        {"another user's link in the sticky directory",
         [](const fs::path& d) { foreign_link(d / "victim", d / "shared" / "planted"); return d / "shared" / "planted"; },
         "another user's symlink in a sticky directory", nullptr},
        {"another user's link to a folder, on the way",
         [](const fs::path& d) {
             // The link is a folder in the middle of the path and the last name is a plain file,
             // so checking only the last name would let this through to the victim.
             foreign_link(d, d / "shared" / "planted-dir");
             return d / "shared" / "planted-dir" / "victim";
         },
         "another user's symlink in a sticky directory", nullptr},
        {"another user's link in a folder that is not sticky",
         [](const fs::path& d) {
             // The same foreign owner as above, but the case's directory has no sticky bit, so the
             // link is followed and its target created.
             foreign_link(d / "theirs-target", d / "theirs");
             return d / "theirs";
         },
         "", "theirs-target"},
        {"the sticky directory's owner's link",
         [](const fs::path& d) {
             fs::create_directory(d / "owned");
             fs::permissions(d / "owned", fs::perms::all | fs::perms::sticky_bit);
             // The directory and the link now have one owner, which is what lets the link through;
             // in shared, the link's owner is neither the user running the test nor the
             // directory's owner.
             EXPECT_EQ(::chown((d / "owned").c_str(), someone_else, someone_else), 0);
             foreign_link(d / "owner-target", d / "owned" / "link");
             return d / "owned" / "link";
         },
         "", "owner-target"},
    };
    for (const Case& c : cases) check(c, std::to_string(&c - cases));
}
