#include "tool.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/run.h"

namespace pixsheet_test {

namespace fs = std::filesystem;

int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

ToolRun run_pixsheet(const fs::path& dir, const std::vector<std::string>& args) {
    ToolRun run;
    const fs::path out_path = dir / ".pixsheet-stdout";
    const fs::path err_path = dir / ".pixsheet-stderr";
    run.status = testing_support::spawn_and_wait(testing_support::build_dir() / "pixsheet", args, dir, {},
                                                 out_path, err_path);
    const auto text = [](const fs::path& p) {
        return testing_support::text_file(p);
    };
    run.out = text(out_path);
    run.err = text(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return run;
}

}  // namespace pixsheet_test
