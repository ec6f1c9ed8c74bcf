#pragma once
// Inside the library: the formats behind Writer::start, one file each (gif_writer.cpp,
// webp_writer.cpp), or no_formats.cpp in a build made without their libraries.

#include <cstdint>
#include <memory>
#include <string>

#include "moving_picture/moving_picture.h"

namespace moving_picture {

inline constexpr std::uint64_t ns_per_cs = 10'000'000;
inline constexpr std::uint64_t ns_per_ms = 1'000'000;

// `ns` in whole `unit`s, to the nearest.
constexpr std::uint64_t rounded(std::uint64_t ns, std::uint64_t unit) { return (ns + unit / 2) / unit; }

// As Writer::start, the shape already checked.
std::unique_ptr<Writer> start_gif(int fd, Shape shape, std::string& error);
std::unique_ptr<Writer> start_webp(int fd, Shape shape, std::string& error);

}  // namespace moving_picture
