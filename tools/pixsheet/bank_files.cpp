#include "bank_files.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "errors.h"
#include "input_file.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

// Byte offsets inside one 272-byte record and one 66-byte row record.
constexpr std::size_t flag_offset = 8;
constexpr std::size_t shp_offset = 12;
constexpr std::size_t posx_offset = 10;
constexpr std::size_t posy_offset = 12;
constexpr std::size_t objcount_offset = 22;
constexpr std::size_t obj_offset = 26;
constexpr std::int16_t fresh_position = 100;

std::string lower_extension(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::int16_t get16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::vector<std::uint8_t> read_whole(const fs::path& path, std::size_t expected,
                                     const char* kind) {
    InputBytes input = read_input(path, expected + 1);
    if (input.size != expected || input.bytes.size() != expected)
        throw InputError(path.string() + ": " + std::to_string(input.size) + " bytes; the editor's " + kind +
                         " files have " + std::to_string(expected));
    return std::move(input.bytes);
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
    const auto bytes = read_whole(path, inf_file_bytes, ".inf");
    bank.has_flags = true;
    for (int k = 0; k < object_count; ++k) {
        const std::size_t record = k * record_bytes;
        std::copy_n(bytes.begin() + record + shp_offset, object_bytes, bank.objects[k].begin());
        // The editor's own test for an object that holds data compares with 1.
        bank.used[k] = get16(bytes, record + flag_offset) == 1;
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

std::vector<std::uint8_t> std_image(const Bank& bank) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std_file_bytes);
    for (const auto& object : bank.objects) bytes.insert(bytes.end(), object.begin(), object.end());
    return bytes;
}

std::vector<std::uint8_t> inf_image(const Bank& bank) {
    std::vector<std::uint8_t> bytes(inf_file_bytes, 0);
    for (int k = 0; k < object_count; ++k) {
        const std::size_t record = k * record_bytes;
        put16(bytes, record + flag_offset, bank.used[k] ? 1 : 0);
        std::copy(bank.objects[k].begin(), bank.objects[k].end(), bytes.begin() + record + shp_offset);
    }
    return bytes;
}

std::vector<std::uint8_t> dat_image(const Bank& bank) {
    std::vector<std::uint8_t> bytes(dat_file_bytes, 0);
    for (int r = 0; r < bank_rows; ++r) {
        const std::size_t row = r * row_record_bytes;
        put16(bytes, row + posx_offset, fresh_position);
        put16(bytes, row + posy_offset, fresh_position);
        int count = 0;
        for (int s = 0; s < row_objects; ++s) {
            const int k = r * row_objects + s;
            if (bank.used[k]) ++count;
            // Offset word, then segment word 0; no reader looks at them.
            put16(bytes, row + obj_offset + 4 * s, static_cast<std::uint16_t>(k * record_bytes));
        }
        put16(bytes, row + objcount_offset, static_cast<std::uint16_t>(count));
    }
    return bytes;
}

}  // namespace pixsheet
