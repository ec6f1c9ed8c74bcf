/*
 * Runs the editor as a grandchild of the calling process, so that limits and mounts made for a
 * fault end with the run. The caller's process writes the script and forks; the first child makes
 * any mounts and forks again; the second child redirects its streams, enters the disk directory
 * and becomes the editor. Exit statuses travel back up the same way, and text and files come back
 * through the work directory, which lies outside the faulty one.
 */
#include "faulty_run.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "support/run.h"

namespace savefaults {

namespace fs = std::filesystem;

namespace {

// The child's way of saying it could not set the fault up.
constexpr int cannot_set_up = 77;

// Takes regular files at the top level only, keyed by bare name; subdirectories are skipped.
std::map<std::string, std::string> read_all(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = testing_support::text_file(entry.path());
    return files;
}

void write_all(const fs::path& dir, const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) testing_support::write_file(dir / name, bytes);
}

// The editor itself, in `disk`, with the headless host on `script`.
[[noreturn]] void exec_editor(const fs::path& work, const fs::path& disk, Fault fault, std::size_t bytes) {
    if (fault == Fault::file_size_limit) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit changes, which needs no privilege up to the hard one. With 4096, a
        // 200-byte write at offset 4000 stores 96 bytes and the next one fails.
        limit.rlim_cur = bytes;
        // An ignored SIGXFSZ stays ignored across exec: the write fails instead of ending the run.
        if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(cannot_set_up);
    }
    // Both logs sit outside `disk`, so they take no room on a full tmpfs and still open when
    // `disk` is read-only.
    const int out = open((work / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((work / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || none < 0 || dup2(none, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(disk.c_str()) != 0)
        _exit(cannot_set_up);
    testing_support::ChildEnvironment env({"PIXANE_HOST=headless", "PIXANE_SCRIPT=" + (work / "script.txt").string()});
    const std::string exe = (testing_support::build_dir() / "pixane").string();
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    execve(exe.c_str(), argv, env.envp());
    _exit(127);
}

int wait_for(pid_t pid) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A death by signal 11 gives 139, which the first child passes on as an ordinary exit status.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// The first child: makes the fault in a mount namespace of its own when the fault needs one,
// runs the editor in a second child, and for a tmpfs copies out what the run left on it.
[[noreturn]] void set_up_and_run(const fs::path& work, const fs::path& disk, Fault fault, std::size_t bytes) {
    // Root is not held back by permission bits, so it needs the read-only mount.
    const bool namespaced = fault == Fault::full_file_system || (fault == Fault::read_only_directory && geteuid() == 0);
    if (namespaced) {
        // Without MS_PRIVATE, mounts made here could propagate to the namespace the tests run in.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(cannot_set_up);
        // The files are read before the mount hides them, and once written back they count against
        // `bytes`. The bind mount takes two calls because the first ignores MS_RDONLY.
        if (fault == Fault::full_file_system) {
            const auto earlier = read_all(disk);
            const std::string size = "size=" + std::to_string(bytes);
            if (mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0) _exit(cannot_set_up);
            write_all(disk, earlier);
        } else if (mount(disk.c_str(), disk.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                   mount(nullptr, disk.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            _exit(cannot_set_up);
        }
    }
    const pid_t editor = fork();
    if (editor < 0) _exit(cannot_set_up);
    if (editor == 0) exec_editor(work, disk, fault, bytes);
    const int status = wait_for(editor);
    // The tmpfs is visible only in this namespace and vanishes with it, so its files must be
    // copied before this process exits.
    if (fault == Fault::full_file_system) {
        fs::create_directories(work / "after");
        write_all(work / "after", read_all(disk));
    }
    _exit(status == cannot_set_up ? 1 : status);
}

}  // namespace

FaultyRun run_editor(const fs::path& work, const std::string& script, Fault fault, std::size_t bytes) {
    FaultyRun run;
    const fs::path disk = work / "disk";
    testing_support::write_file(work / "script.txt", script);
    const bool by_permissions = fault == Fault::read_only_directory && geteuid() != 0;
    if (by_permissions) fs::permissions(disk, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                        fs::perm_options::remove);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) set_up_and_run(work, disk, fault, bytes);
    const int status = child < 0 ? cannot_set_up : wait_for(child);
    // Comes before the early return, so the directory is writable again even when the set-up
    // failed.
    if (by_permissions) fs::permissions(disk, fs::perms::owner_write, fs::perm_options::add);
    if (status == cannot_set_up) {
        run.why_not = fault == Fault::file_size_limit ? "cannot limit the size of files"
                                                      : "cannot make a mount namespace of its own (needs CAP_SYS_ADMIN)";
        return run;
    }
    run.ran = true;
    run.status = status;
    run.err = testing_support::text_file(work / "stderr.txt");
    // From this process `disk` still shows the files from before the tmpfs covered it, hence the
    // copy.
    run.files = fault == Fault::full_file_system ? work / "after" : disk;
    return run;
}

}  // namespace savefaults
