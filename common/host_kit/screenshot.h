#pragma once
// Screenshots: what the display shows as a PNG (F12 in a live host, `shot` in a script), under
// the first free name of a directory.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "pc/frame.h"

namespace host_kit {

// PROGRAM-NNNN.EXT (ext with its dot) with the first number from 0001 that no file in `dir`
// has yet; nothing when all 9999 are taken.
std::optional<std::filesystem::path> first_free_name(const std::filesystem::path& dir, std::string_view program,
                                                     std::string_view ext);

// PROGRAM-NNNN.png with the first number from 0001 that no file in `dir` has yet; nothing when
// all 9999 are taken.
std::optional<std::filesystem::path> first_free_screenshot(const std::filesystem::path& dir, std::string_view program);

// What the display shows as a PNG, to a stream the caller opened (and closes): in graphics mode
// the 320 x 200 picture, indexed, with its palette and the 5:6 pixel shape; in text mode the
// screen as rendered, in true colour.
bool write_frame_png(std::FILE* stream, const pc::Frame& frame);

// Writes the frame there, as write_frame_png does. The path written, or nothing.
std::optional<std::filesystem::path> save_screenshot(const std::filesystem::path& dir, std::string_view program,
                                                     const pc::Frame& frame);

}  // namespace host_kit
