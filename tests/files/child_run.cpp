/*
 * Prepares a script and an empty error file in the test's directory, then forks. The child
 * redirects its streams, applies the limit and the identity asked for, and replaces itself with
 * the program, while the parent polls it against a deadline and builds the result from its wait
 * status, usage and error file. The two file names are fixed, so runs that overlap need separate
 * directories.
 */
#include "child_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/run.h"

namespace files_testing {

namespace fs = std::filesystem;

ChildRun run_child(const std::string& program, const fs::path& dir, const std::string& script,
                   const ChildOptions& options) {
    const fs::path script_path = dir / "child.script";
    const fs::path err_path = dir / "child.err";
    testing_support::write_file(script_path, script);
    // Must exist before the fork: the child opens it without O_CREAT.
    testing_support::write_file(err_path, "");
    // Readable and writable by the user the child may become.
    for (const fs::path& p : {script_path, err_path}) ::chmod(p.c_str(), 0666);
    // Named from the child's own directory: a user the child becomes may not reach the path.
    testing_support::ChildEnvironment env({"PIXANE_HOST=headless", "PIXANE_SCRIPT=" + script_path.filename().string()});
    const std::string exe = (testing_support::build_dir() / program).string();

    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened before the chdir and the change of user, so both paths resolve as they do for the
        // parent.
        const int none = ::open("/dev/null", O_RDWR);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_TRUNC);
        if (none < 0 || err < 0 || ::dup2(none, 0) < 0 || ::dup2(none, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(dir.c_str()) != 0)
            ::_exit(cannot_set_up);
        if (options.address_space_bytes != 0) {
            const rlimit limit{options.address_space_bytes, options.address_space_bytes};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(cannot_set_up);
        }
        // Groups go first: once setuid has given up root, the process may no longer change them.
        if (options.gid != static_cast<gid_t>(-1) && (::setgroups(0, nullptr) != 0 || ::setgid(options.gid) != 0))
            ::_exit(cannot_set_up);
        if (options.uid != static_cast<uid_t>(-1) && ::setuid(options.uid) != 0) ::_exit(cannot_set_up);
        std::vector<char*> argv = {const_cast<char*>(exe.c_str())};
        for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execve(exe.c_str(), argv.data(), env.envp());
        ::_exit(cannot_start);
    }
    ChildRun run;
    // With no child to wait for, the status stays -1.
    if (pid < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.give_up_after_s);
    int wstatus = 0;
    rusage usage{};
    // With WNOHANG, 0 means the child is still running.
    while (::wait4(pid, &wstatus, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &wstatus, 0, &usage);
            run.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Exit code 3 gives 3; a kill by SIGKILL (9) gives 137.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.max_rss_kb = usage.ru_maxrss;
    run.err = testing_support::text_file(err_path);
    return run;
}

}  // namespace files_testing
