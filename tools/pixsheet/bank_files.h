#pragma once
// The editor's object bank as its files hold it: NAME.std (pixels only), NAME.inf (whole
// records) and NAME.dat (the row table). All little-endian byte images without a header.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "bankfile/bankfile.h"

namespace pixsheet {

// The layouts are the shared model's.
using bankfile::bank_rows;
using bankfile::object_bytes;
using bankfile::object_count;
using bankfile::object_side;
using bankfile::record_bytes;
using bankfile::row_objects;
inline constexpr std::size_t std_file_bytes = bankfile::std_bytes;
inline constexpr std::size_t inf_file_bytes = bankfile::inf_bytes;
inline constexpr std::size_t dat_file_bytes = bankfile::dat_bytes;

using ObjectPixels = bankfile::Pixels;

struct Bank {
    std::array<ObjectPixels, object_count> objects{};  // object number k = row * 10 + position
    // The records' flag words (1: the object holds data). A .std file has none; then all 0.
    std::array<bool, object_count> used{};
    bool has_flags = false;
};

// Reads a .std or a .inf file, told apart by the extension; the length must be the editor's.
Bank read_bank(const std::filesystem::path& path);
bool is_inf_name(const std::filesystem::path& path);
bool is_std_name(const std::filesystem::path& path);

// A bank as the editor would hold it after painting these pixels: an object holds data (flag 1)
// when any of its pixels is not 0.
Bank bank_from_pixels(const std::array<ObjectPixels, object_count>& objects);

std::vector<std::uint8_t> std_image(const Bank& bank);
// Records with w, h, n, c, rowflag and the four spare shp bytes 0, as the editor makes them.
std::vector<std::uint8_t> inf_image(const Bank& bank);
// The row table of a fresh bank (posx and posy 100) whose objcount of each row is the number of
// objects there that hold data, which is what painting each of them once gives. Each obj slot
// holds the record's offset in the object block, as the editor writes it.
std::vector<std::uint8_t> dat_image(const Bank& bank);

}  // namespace pixsheet
