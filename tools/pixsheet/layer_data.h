#pragma once
// A Tiled tile layer's data as its files hold it: the gids as CSV text, or as little-endian 32-bit
// words in base64, bare or compressed with zlib, gzip or Zstandard.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pixsheet {

enum class LayerCompression { none, zlib, gzip, zstd };

// The compression that Tiled names so ("" for none); throws InputError for another.
LayerCompression layer_compression(std::string_view name);

// Exactly `count` gids, or InputError saying what the text holds instead.
std::vector<std::uint32_t> csv_gids(std::string_view text, std::size_t count);
std::vector<std::uint32_t> base64_gids(std::string_view text, LayerCompression compression, std::size_t count);

}  // namespace pixsheet
