/*
 * Runs programs for the tests in a given directory and collects their status and output in a
 * ToolRun. Output passes through files of fixed names in that directory, removed once read, so two
 * runs there must not overlap.
 */
#include "tool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "support/run.h"

namespace pixsheet_test {

namespace fs = std::filesystem;

// Counts line ends, so a last line without one is left out: "a\nb" gives 1.
int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

ToolRun run_pixsheet(const fs::path& dir, const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const fs::path& out) {
    ToolRun run;
    const fs::path out_path = out.empty() ? dir / ".pixsheet-stdout" : out;
    const fs::path err_path = dir / ".pixsheet-stderr";
    run.status = testing_support::spawn_and_wait(testing_support::build_dir() / "pixsheet", args, dir, env,
                                                 out_path, err_path);
    // With a path given by the caller, standard output stays in that file and is not read into
    // run.out.
    if (out.empty()) {
        run.out = testing_support::text_file(out_path);
        fs::remove(out_path);
    }
    run.err = testing_support::text_file(err_path);
    fs::remove(err_path);
    return run;
}

fs::path program_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset PATH is searched as an empty list and gives the empty path, which callers test for.
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return fs::path(dir) / name;
    return {};
}

ToolRun run_program(const fs::path& exe, const std::vector<std::string>& args, const fs::path& dir,
                    const std::vector<std::string>& env) {
    ToolRun run;
    const fs::path out = dir / ".program-stdout", err = dir / ".program-stderr";
    run.status = testing_support::spawn_and_wait(exe, args, dir, env, out, err);
    run.out = testing_support::text_file(out);
    run.err = testing_support::text_file(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

ToolRun run_tiled_program(const std::string& name, const fs::path& dir, const std::vector<std::string>& args) {
    const fs::path runtime = dir / ".tiled-runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    // The offscreen platform lets Qt start without a display, and the private HOME keeps the
    // user's own settings out of the run.
    return run_program(program_on_path(name), args, dir,
                       {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.string(), "HOME=" + runtime.string()});
}

}  // namespace pixsheet_test
