#pragma once
// What a player's objects must hold after reading a .std file of these bytes: block k into
// object k, byte by byte, and 255 wherever the file has run out.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "fuzz_machine.h"

namespace fuzzing {

inline std::uint8_t expected_std_pixel(std::span<const std::uint8_t> file, std::size_t object, std::size_t i) {
    const std::size_t at = object * 256 + i;
    return at < file.size() ? file[at] : 255;
}

// The fuzz input as the player's file: missing altogether when the input is empty.
inline void put_std_file(const char* name, std::span<const std::uint8_t> bytes) {
    std::filesystem::remove(name);
    if (!bytes.empty()) std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace fuzzing
