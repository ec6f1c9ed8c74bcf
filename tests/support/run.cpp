#include "support/run.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

std::filesystem::path build_dir() { return PIXANE_BUILD_DIR; }
std::filesystem::path source_dir() { return PIXANE_SOURCE_DIR; }

fs::path fresh_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "run";
    for (char& c : name)
        if (c == '/' || c == ' ') c = '_';
    fs::path dir = fs::temp_directory_path() / ("pixane-test-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

int spawn_and_wait(const fs::path& exe, const std::vector<std::string>& args, const fs::path& dir,
                   const std::vector<std::string>& extra_env, const fs::path& out_file,
                   const fs::path& err_file) {
    std::vector<std::string> env_strings = extra_env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        if (s.rfind("PIXANE_", 0) != 0) env_strings.push_back(s);
    }
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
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
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << exe;
        return -1;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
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
