#pragma once
// Inside the captures: the formats behind Capture::start, one file each (gif_capture.cpp,
// webp_capture.cpp), or no_capture.cpp in a build made without their libraries.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host_kit/capture.h"

namespace host_kit {

inline constexpr std::uint64_t capture_cs_ns = 10'000'000;
inline constexpr std::uint64_t capture_ms_ns = 1'000'000;

// `ns` in whole `unit`s, to the nearest.
inline std::uint64_t rounded(std::uint64_t ns, std::uint64_t unit) { return (ns + unit / 2) / unit; }

// The line for the user: "FILE: cannot write the capture (why)".
std::string cannot_write_capture(const std::filesystem::path& path, const std::string& why);

// As Capture::start, for a .gif and a .webp file.
std::unique_ptr<Capture> start_gif(const std::filesystem::path& path, std::uint64_t t_ns, const pc::Frame& frame,
                                   std::string& error);
std::unique_ptr<Capture> start_webp(const std::filesystem::path& path, std::uint64_t t_ns, const pc::Frame& frame,
                                    std::string& error);

}  // namespace host_kit
