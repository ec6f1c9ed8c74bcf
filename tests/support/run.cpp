/*
 * Starts child programs with their streams redirected and collects the results. run_script writes
 * the script into the run's directory, starts the program through spawn_and_wait, and reads the
 * two output files once the child has ended. spawn does the starting for both ways of running,
 * with its variables from ChildEnvironment.
 */
#include "support/run.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

std::filesystem::path build_dir() { return PIXANE_BUILD_DIR; }
std::filesystem::path source_dir() { return PIXANE_SOURCE_DIR; }

int vanished_pid() {
    // Counts down to the first id that kill reports as ESRCH. Signal 0 only probes, and an EPERM
    // means that the process exists, so that id is passed over too.
    pid_t pid = 4000000;
    while (::kill(pid, 0) == 0 || errno != ESRCH) --pid;
    return pid;
}

fs::path fresh_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "run";
    // Names of parameterized tests contain slashes, which would otherwise become nested
    // directories.
    for (char& c : name)
        if (c == '/' || c == ' ') c = '_';
    // The process id keeps test processes that run side by side out of each other's directories.
    fs::path dir = fs::temp_directory_path() / ("pixane-test-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

ChildEnvironment::ChildEnvironment(std::vector<std::string> extra) : strings_(std::move(extra)) {
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("PIXANE_", 0) != 0) strings_.emplace_back(*e);
    // Pointers are taken only when strings_ is complete: growing the vector can move its strings,
    // and the characters of a short one move with it.
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
}

int spawn(const fs::path& exe, const std::vector<std::string>& args, const fs::path& dir,
          const std::vector<std::string>& extra_env, const fs::path& out_file, const fs::path& err_file) {
    ChildEnvironment env(extra_env);
    // argv only points into these strings, so they must stay alive and unchanged until posix_spawn
    // returns. The first is the program's own path.
    std::vector<std::string> arg_strings = {exe.string()};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added. The outputs are opened before this change of directory,
    // so relative output paths start from the caller's directory, not from dir.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.envp());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << exe;
        return -1;
    }
    return pid;
}

int spawn_and_wait(const fs::path& exe, const std::vector<std::string>& args, const fs::path& dir,
                   const std::vector<std::string>& extra_env, const fs::path& out_file,
                   const fs::path& err_file) {
    const int pid = spawn(exe, args, dir, extra_env, out_file, err_file);
    if (pid < 0) return -1;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // An exit with 3 gives 3; a death by signal 11 gives 128 + 11 = 139.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

Run run_script(const std::string& program, const std::string& script, fs::path dir) {
    Run run;
    run.dir = dir.empty() ? fresh_dir() : dir;
    const fs::path script_path = run.dir / "script.txt";
    write_file(script_path, script);
    const fs::path out_path = run.dir / "stdout.txt";
    const fs::path err_path = run.dir / "stderr.txt";
    // The program runs in the run's directory with the headless host and no standard input.
    run.status = spawn_and_wait(build_dir() / program, {}, run.dir,
                                {"PIXANE_HOST=headless", "PIXANE_SCRIPT=" + script_path.string()},
                                out_path, err_path);
    run.out = text_file(out_path);
    run.err = text_file(err_path);
    return run;
}

}  // namespace testing_support
