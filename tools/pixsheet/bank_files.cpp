#include "bank_files.h"

#include <algorithm>
#include <string>

#include "errors.h"
#include "file_names.h"
#include "input_file.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> read_whole(const fs::path& path, std::size_t expected,
                                     const char* kind) {
    InputBytes input = read_input(path, expected + 1);
    if (input.size != expected || input.bytes.size() != expected)
        throw InputError(path.string() + ": " + std::to_string(input.size) + " bytes; the editor's " + kind +
                         " files have " + std::to_string(expected));
    return std::move(input.bytes);
}

// The bank as the editor would save it: records with only flag and pixels set, rows of a fresh
// bank whose objcount is the number of objects there that hold data (which is what painting
// each of them once gives), every slot at its own record.
bankfile::Bank as_saved(const Bank& bank) {
    bankfile::Bank saved = bankfile::Bank::fresh();
    for (int k = 0; k < object_count; ++k) {
        saved.records[k].flag = bank.used[k] ? 1 : 0;
        saved.records[k].pixels = bank.objects[k];
    }
    for (int r = 0; r < bank_rows; ++r) {
        saved.rows[r].objcount = static_cast<std::int16_t>(
            std::count(bank.used.begin() + r * row_objects, bank.used.begin() + (r + 1) * row_objects, true));
    }
    saved.point_slots();
    return saved;
}

}  // namespace

bool is_inf_name(const fs::path& path) { return lower_extension(path) == ".inf"; }
bool is_std_name(const fs::path& path) { return lower_extension(path) == ".std"; }

Bank read_bank(const fs::path& path) {
    Bank bank;
    if (is_std_name(path)) {
        const auto bytes = read_whole(path, std_file_bytes, ".std");
        for (int k = 0; k < object_count; ++k)
            std::copy_n(bytes.begin() + k * object_bytes, object_bytes, bank.objects[k].begin());
        return bank;
    }
    const auto records = bankfile::Bank::from_images(read_whole(path, inf_file_bytes, ".inf"), {}).records;
    bank.has_flags = true;
    for (int k = 0; k < object_count; ++k) {
        bank.objects[k] = records[k].pixels;
        // The editor's own test for an object that holds data compares with 1.
        bank.used[k] = records[k].flag == 1;
    }
    return bank;
}

Bank bank_from_pixels(const std::array<ObjectPixels, object_count>& objects) {
    Bank bank;
    bank.objects = objects;
    bank.has_flags = true;
    for (int k = 0; k < object_count; ++k)
        bank.used[k] = std::any_of(objects[k].begin(), objects[k].end(), [](auto v) { return v != 0; });
    return bank;
}

std::vector<std::uint8_t> std_image(const Bank& bank) { return as_saved(bank).std_image(); }
std::vector<std::uint8_t> inf_image(const Bank& bank) { return as_saved(bank).inf_image(); }
std::vector<std::uint8_t> dat_image(const Bank& bank) { return as_saved(bank).dat_image(); }

}  // namespace pixsheet
