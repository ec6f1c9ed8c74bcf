/*
 * Walks one directory and hands each saved file, by its extension, to a check that appends a line
 * of text for each fault to a shared list, so an empty list means that nothing was found. Each
 * check first makes sure the file has its fixed size or can be parsed, and stops after one line if
 * not, since the later steps index into the contents. Counting complete sets is a separate pass
 * that looks at names only, not at contents.
 */
#include "saved_files.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "bankfile/bankfile.h"
#include "support/files.h"

namespace soak {

namespace fs = std::filesystem;

namespace {

using bankfile::Bytes;

void check_inf(const std::string& name, const Bytes& inf, std::vector<std::string>& problems) {
    if (inf.size() != bankfile::inf_bytes) {
        problems.push_back(name + ": " + std::to_string(inf.size()) + " bytes");
        return;
    }
    // Only the records matter here, so the .dat image is left empty.
    const bankfile::Bank bank = bankfile::Bank::from_images(inf, {});
    for (int k = 0; k < bankfile::object_count; ++k) {
        const bankfile::Record& r = bank.records[k];
        const std::string where = name + " record " + std::to_string(k);
        if (r.flag != 0 && r.flag != 1) problems.push_back(where + ": flag " + std::to_string(r.flag));
        const std::pair<const char*, int> unused[] = {{"w", r.w}, {"h", r.h}, {"n", r.n}, {"c", r.c}, {"rowflag", r.rowflag}};
        for (const auto& [field, value] : unused)
            if (value != 0) problems.push_back(where + ": " + field + " not 0");
        // The spare bytes follow the 256 pixels, so spare[3] is reported as pixel byte 259.
        for (std::size_t i = 0; i < r.spare.size(); ++i)
            if (r.spare[i] != 0) problems.push_back(where + ": pixel byte " + std::to_string(256 + i) + " not 0");
    }
}

void check_std(const std::string& name, const Bytes& std_file, const Bytes& inf, std::vector<std::string>& problems) {
    if (std_file.size() != bankfile::std_bytes) {
        problems.push_back(name + ": " + std::to_string(std_file.size()) + " bytes");
        return;
    }
    // Without a full .inf there is nothing to compare with. A wrong size is reported by check_inf
    // under that file's own name, so no second line is added here.
    if (inf.size() != bankfile::inf_bytes) return;
    const Bytes pixels = bankfile::Bank::from_images(inf, {}).std_image();
    // Block k is bytes 256 * k up to 256 * (k + 1): block 99 ends at 25600, the length checked
    // above, so the comparison stays inside the file.
    for (std::size_t k = 0; k < 100; ++k)
        if (!std::equal(pixels.begin() + 256 * k, pixels.begin() + 256 * (k + 1), std_file.begin() + 256 * k))
            problems.push_back(name + ": block " + std::to_string(k) + " is not the pixels of its .inf record");
}

void check_dat(const std::string& name, const Bytes& dat, std::vector<std::string>& problems) {
    if (dat.size() != bankfile::dat_bytes) {
        problems.push_back(name + ": " + std::to_string(dat.size()) + " bytes");
        return;
    }
    bankfile::Bank bank = bankfile::Bank::from_images({}, dat);
    // The rows as read must be copied before point_slots overwrites the bank's slots with the
    // right offsets; otherwise the loop would compare the computed values with themselves.
    const auto rows = bank.rows;
    bank.point_slots();
    for (int r = 0; r < bankfile::bank_rows; ++r) {
        const bankfile::Row& row = rows[r];
        const std::string where = name + " row " + std::to_string(r);
        if (row.posx != 100 || row.posy != 100) problems.push_back(where + ": posx or posy not 100");
        const auto zero = [](const auto& bytes) { return std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 0; }); };
        if (!zero(row.reserved1) || !zero(row.reserved2) || !zero(row.reserved3))
            problems.push_back(where + ": a reserved byte not 0");
        if (row.objcount < 0) problems.push_back(where + ": objcount " + std::to_string(row.objcount));
        // A slot gives one line at most, even when both its offset and its segment are wrong.
        for (int s = 0; s < bankfile::row_objects; ++s)
            if (row.slot_offset[s] != bank.rows[r].slot_offset[s] || row.slot_segment[s] != 0)
                problems.push_back(where + ": slot " + std::to_string(s) + " not at its own record");
    }
}

void check_map(const std::string& name, const Bytes& text, std::vector<std::string>& problems) {
    const auto map = bankfile::Map::parse(std::string(text.begin(), text.end()));
    if (!map) {
        problems.push_back(name + ": not 10000 lines of one number each");
        return;
    }
    for (int y = 0; y < bankfile::map_side; ++y)
        for (int x = 0; x < bankfile::map_side; ++x) {
            const int v = map->at(x, y);
            // The condition picks the rule by row: a shown row takes -1 to 99, any other row only
            // 0. So -1 is fine at row 49 but a fault at row 50.
            if (y < bankfile::shown_map_rows ? (v < -1 || v > 99) : v != 0)
                problems.push_back(name + ": cell " + std::to_string(x) + ", " + std::to_string(y) + " holds " +
                                   std::to_string(v));
        }
}

}  // namespace

std::vector<std::string> saved_file_problems(const fs::path& dir) {
    std::vector<std::string> problems;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const fs::path p = entry.path();
        const std::string name = p.filename().string();
        // Only the last extension counts, so set.inf.tmp is taken as a temporary and not checked
        // as an .inf.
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
            // The .std is checked against the .inf of the same base name beside it.
            fs::path inf = p;
            inf.replace_extension(".inf");
            check_std(name, testing_support::read_file(p), testing_support::read_file(inf), problems);
        }
    }
    // The lines come in the order the directory was walked, which is unspecified, so callers
    // should not rely on it.
    return problems;
}

int saved_sets(const fs::path& dir) {
    // Candidates come from the .inf files alone; a base name without one is never counted.
    std::set<std::string> bases;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".inf") bases.insert(entry.path().stem().string());
    int sets = 0;
    for (const std::string& base : bases) {
        bool whole = true;
        for (const char* ext : {".map", ".std", ".dat"}) whole = whole && fs::exists(dir / (base + ext));
        // Adds 1 for a whole set and 0 otherwise: with A complete and B lacking its .dat, the
        // result is 1.
        sets += whole;
    }
    return sets;
}

}  // namespace soak
