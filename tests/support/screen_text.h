#pragma once
// Reads text back from dumps: the 8 x 8 cells of a graphics-mode dump (colour 7 on 0, as the
// console draws them) and the character cells of a text-mode dump.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The characters of `length` cells from text position (column, row), both from 1; a cell that
// holds no console character reads as '\1'.
std::string graphics_text(const std::vector<std::uint8_t>& dump, int column, int row, int length);
std::string text_mode_text(const std::vector<std::uint8_t>& dump, int column, int row, int length);
std::uint8_t text_mode_attribute(const std::vector<std::uint8_t>& dump, int column, int row);

// The 16 x 16 block of a graphics dump whose top-left pixel is (x, y), row by row: an object
// as the editor and the players draw it.
std::vector<std::uint8_t> block(const std::vector<std::uint8_t>& dump, int x, int y);

// Pixel (x, y) of a graphics dump.
inline std::uint8_t pixel(const std::vector<std::uint8_t>& dump, int x, int y) { return dump.at(y * 320 + x); }

}  // namespace testing_support
