#pragma once
// A full bank as the editor could have saved it, for sessions that start from one: most objects
// holding data, row counters set, and a layout whose top-left block is thick with the frames of
// the background animation (objects 35, 36 and 37).

#include <cstdint>
#include <filesystem>
#include <string>

namespace soak {

void write_full_bank(const std::filesystem::path& dir, const std::string& name, std::uint32_t seed);

}  // namespace soak
