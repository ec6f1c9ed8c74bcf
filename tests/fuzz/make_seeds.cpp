// Builds the seed corpora of the fuzz targets from files our own programs wrote:
//   make_seeds OUT_DIR BASE... [--scripts SCRIPT...]
// For each BASE (a saved set, BASE.map, .inf, .dat and .std) it writes OUT_DIR/map/NAME.map,
// OUT_DIR/load/NAME (the three files packed as the load target takes them) and
// OUT_DIR/std/NAME.std; each SCRIPT goes to OUT_DIR/script.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "load_input.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> must_read(const fs::path& p) {
    if (!fs::is_regular_file(p)) {
        std::fprintf(stderr, "make_seeds: cannot read %s\n", p.c_str());
        std::exit(1);
    }
    return testing_support::read_file(p);
}

void must_write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    if (!testing_support::write_file(p, bytes)) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", p.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds OUT_DIR BASE... [--scripts SCRIPT...]\n");
        return 2;
    }
    const fs::path out = argv[1];
    bool scripts = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--scripts") {
            scripts = true;
            continue;
        }
        const fs::path path = arg;
        if (scripts) {
            must_write(out / "script" / path.filename(), must_read(path));
            continue;
        }
        const std::string name = path.filename().string();
        auto part = [&](const char* ext) { return must_read(path.string() + ext); };
        const auto map = part(".map");
        must_write(out / "map" / (name + ".map"), map);
        must_write(out / "std" / (name + ".std"), part(".std"));
        must_write(out / "load" / name, fuzzing::pack_load_input(map, part(".inf"), part(".dat")));
    }
    return 0;
}
