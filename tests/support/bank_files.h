#pragma once
// The shared model of the bank files (common/bankfile) on disk: a bank written for the editor to
// load, and what a save left read back.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "bankfile/bankfile.h"

namespace testing_support {

// NAME.map, NAME.inf and NAME.dat in `dir` (what a load reads); with_std adds NAME.std. False
// when a file cannot be written.
bool write_bank(const std::filesystem::path& dir, std::string_view name, const bankfile::Bank& bank,
                bool with_std = false);
// The same from byte images, which a test may cut short or fill with anything.
struct BankImages {
    bankfile::Bytes inf, dat;
    bankfile::Map map;
};
bool write_bank(const std::filesystem::path& dir, std::string_view name, const BankImages& images);

// What a save left in `dir` under NAME: each file as it is (empty when missing), and the map
// when it parses.
struct Saved {
    bankfile::Bytes inf, dat, std;
    std::string map_text;
    std::optional<bankfile::Map> map;

    // The .inf and the .dat at their full size.
    bool whole() const { return inf.size() == bankfile::inf_bytes && dat.size() == bankfile::dat_bytes; }
    // The files as a bank (what they lack as in a fresh one, the map too).
    bankfile::Bank bank() const;
};
Saved read_saved(const std::filesystem::path& dir, std::string_view name);

// A map's text with the line of cell (x, y) replaced by `text` (another number, or anything).
void set_map_line(std::string& map_text, int x, int y, std::string_view text);

}  // namespace testing_support
