/*
 * Writes a bank to files that share a base name and reads them back. The Bank overload of
 * write_bank turns the model into byte images and passes them to the other overload. read_saved
 * goes the other way, keeping the raw contents, from which Saved::bank() builds a model.
 */
#include "support/bank_files.h"

#include "support/files.h"

namespace testing_support {

bool write_bank(const std::filesystem::path& dir, std::string_view name, const bankfile::Bank& bank,
                bool with_std) {
    bool ok = write_bank(dir, name, BankImages{bank.inf_image(), bank.dat_image(), bank.map});
    if (with_std) ok = write_file((dir / name).string() + ".std", bank.std_image()) && ok;
    return ok;
}

bool write_bank(const std::filesystem::path& dir, std::string_view name, const BankImages& images) {
    const std::string base = (dir / name).string();
    bool ok = write_file(base + ".map", images.map.text());
    // The write stands left of &&, so a failed .map doesn't keep this file from being tried.
    ok = write_file(base + ".inf", images.inf) && ok;
    ok = write_file(base + ".dat", images.dat) && ok;
    return ok;
}

bankfile::Bank Saved::bank() const {
    bankfile::Bank b = bankfile::Bank::from_images(inf, dat);
    b.map = map.value_or(bankfile::Map::fresh());
    return b;
}

Saved read_saved(const std::filesystem::path& dir, std::string_view name) {
    const std::string base = (dir / name).string();
    Saved s;
    s.inf = read_file(base + ".inf");
    s.dat = read_file(base + ".dat");
    s.std = read_file(base + ".std");
    s.map_text = text_file(base + ".map");
    s.map = bankfile::Map::parse(s.map_text);
    return s;
}

void set_map_line(std::string& map_text, int x, int y, std::string_view text) {
    std::size_t at = 0;
    for (int line = 0; line < bankfile::map_line(x, y); ++line) at = map_text.find('\n', at) + 1;
    // Stops short of the newline, so the lines after it keep their numbers.
    map_text.replace(at, map_text.find('\n', at) - at, text);
}

}  // namespace testing_support
