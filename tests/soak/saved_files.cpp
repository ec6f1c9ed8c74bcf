#include "saved_files.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "support/files.h"

namespace soak {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t record_bytes = 272, pixels_at = 12, row_bytes = 66;

std::int16_t word(const Bytes& b, std::size_t at) {
    std::int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

void check_inf(const std::string& name, const Bytes& inf, std::vector<std::string>& problems) {
    if (inf.size() != 100 * record_bytes) {
        problems.push_back(name + ": " + std::to_string(inf.size()) + " bytes");
        return;
    }
    for (std::size_t k = 0; k < 100; ++k) {
        const std::size_t at = k * record_bytes;
        const std::string where = name + " record " + std::to_string(k);
        const std::int16_t flag = word(inf, at + 8);
        if (flag != 0 && flag != 1) problems.push_back(where + ": flag " + std::to_string(flag));
        for (std::size_t field : {0, 2, 4, 6, 10})
            if (word(inf, at + field) != 0) problems.push_back(where + ": field at " + std::to_string(field) + " not 0");
        for (std::size_t i = 256; i < 260; ++i)
            if (inf[at + pixels_at + i] != 0) problems.push_back(where + ": pixel byte " + std::to_string(i) + " not 0");
    }
}

void check_std(const std::string& name, const Bytes& std_file, const Bytes& inf, std::vector<std::string>& problems) {
    if (std_file.size() != 100 * 256) {
        problems.push_back(name + ": " + std::to_string(std_file.size()) + " bytes");
        return;
    }
    if (inf.size() != 100 * record_bytes) return;
    for (std::size_t k = 0; k < 100; ++k)
        if (std::memcmp(std_file.data() + 256 * k, inf.data() + k * record_bytes + pixels_at, 256) != 0)
            problems.push_back(name + ": block " + std::to_string(k) + " is not the pixels of its .inf record");
}

void check_dat(const std::string& name, const Bytes& dat, std::vector<std::string>& problems) {
    if (dat.size() != 10 * row_bytes) {
        problems.push_back(name + ": " + std::to_string(dat.size()) + " bytes");
        return;
    }
    for (std::size_t r = 0; r < 10; ++r) {
        const std::size_t at = r * row_bytes;
        const std::string where = name + " row " + std::to_string(r);
        if (word(dat, at + 10) != 100 || word(dat, at + 12) != 100) problems.push_back(where + ": posx or posy not 100");
        for (std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25})
            if (dat[at + i] != 0) problems.push_back(where + ": reserved byte " + std::to_string(i) + " not 0");
        if (word(dat, at + 22) < 0) problems.push_back(where + ": objcount " + std::to_string(word(dat, at + 22)));
        for (std::size_t s = 0; s < 10; ++s) {
            const auto off = static_cast<std::uint16_t>(word(dat, at + 26 + 4 * s));
            if (off != (10 * r + s) * record_bytes || word(dat, at + 28 + 4 * s) != 0)
                problems.push_back(where + ": slot " + std::to_string(s) + " not at its own record");
        }
    }
}

void check_map(const std::string& name, const Bytes& map, std::vector<std::string>& problems) {
    std::size_t at = 0;
    for (int line = 0; line < 10000; ++line) {
        const std::size_t start = at;
        if (at < map.size() && map[at] == '-') ++at;
        while (at < map.size() && map[at] >= '0' && map[at] <= '9') ++at;
        if (at == start || at >= map.size() || map[at] != '\n' || at - start > 6) {
            problems.push_back(name + ": line " + std::to_string(line) + " is not one number");
            return;
        }
        const int v = std::stoi(std::string(map.begin() + static_cast<std::ptrdiff_t>(start),
                                            map.begin() + static_cast<std::ptrdiff_t>(at)));
        ++at;
        const int y = line / 100;
        if (y < 50 ? (v < -1 || v > 99) : v != 0)
            problems.push_back(name + ": cell " + std::to_string(line % 100) + ", " + std::to_string(y) + " holds " +
                               std::to_string(v));
    }
    if (at != map.size()) problems.push_back(name + ": more than 10000 lines");
}

}  // namespace

std::vector<std::string> saved_file_problems(const fs::path& dir) {
    std::vector<std::string> problems;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const fs::path p = entry.path();
        const std::string name = p.filename().string();
        const std::string ext = p.extension().string();
        if (ext == ".tmp") {
            problems.push_back(name + ": a save's temporary left behind");
        } else if (ext == ".inf") {
            check_inf(name, testing_support::read_file(p), problems);
        } else if (ext == ".dat") {
            check_dat(name, testing_support::read_file(p), problems);
        } else if (ext == ".map") {
            check_map(name, testing_support::read_file(p), problems);
        } else if (ext == ".std") {
            fs::path inf = p;
            inf.replace_extension(".inf");
            check_std(name, testing_support::read_file(p), testing_support::read_file(inf), problems);
        }
    }
    return problems;
}

int saved_sets(const fs::path& dir) {
    std::set<std::string> bases;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".inf") bases.insert(entry.path().stem().string());
    int sets = 0;
    for (const std::string& base : bases) {
        bool whole = true;
        for (const char* ext : {".map", ".std", ".dat"}) whole = whole && fs::exists(dir / (base + ext));
        sets += whole;
    }
    return sets;
}

}  // namespace soak
