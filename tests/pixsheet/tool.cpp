#include "tool.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/run.h"

namespace pixsheet_test {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

ToolRun run_pixsheet(const fs::path& dir, const std::vector<std::string>& args) {
    ToolRun run;
    const fs::path out_path = dir / ".pixsheet-stdout";
    const fs::path err_path = dir / ".pixsheet-stderr";
    run.status = testing_support::spawn_and_wait(testing_support::build_dir() / "pixsheet", args, dir, {},
                                                 out_path, err_path);
    const auto text = [](const fs::path& p) {
        const auto bytes = read_bytes(p);
        return std::string(bytes.begin(), bytes.end());
    };
    run.out = text(out_path);
    run.err = text(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return run;
}

}  // namespace pixsheet_test
