#include "tool.h"

#include <algorithm>

#include "support/run.h"

namespace pixsheet_test {

namespace fs = std::filesystem;

int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

ToolRun run_pixsheet(const fs::path& dir, const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const fs::path& out) {
    ToolRun run;
    const fs::path out_path = out.empty() ? dir / ".pixsheet-stdout" : out;
    const fs::path err_path = dir / ".pixsheet-stderr";
    run.status = testing_support::spawn_and_wait(testing_support::build_dir() / "pixsheet", args, dir, env,
                                                 out_path, err_path);
    if (out.empty()) {
        run.out = testing_support::text_file(out_path);
        fs::remove(out_path);
    }
    run.err = testing_support::text_file(err_path);
    fs::remove(err_path);
    return run;
}

}  // namespace pixsheet_test
