#pragma once
// PNG and GIF files as the tests make and check them, through libpng, zlib and giflib.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pixels/pixels.h"
#include "png/png_reader.h"

namespace pixsheet_test {

// PNG files are read with the programs' own reader.
using PngFile = pngio::Picture;
inline PngFile read_png(const std::filesystem::path& path) { return pngio::read_png_file(path); }

// Samples row by row, channels interleaved; 16-bit samples for bit_depth 16, else 0..255 (or
// indices below 2^bit_depth for a palette picture).
void write_png(const std::filesystem::path& path, int width, int height, int colour_type, int bit_depth,
               const std::vector<std::uint16_t>& samples, const std::vector<pixels::Rgb>& palette = {},
               bool interlaced = false);

// A PNG put together chunk by chunk, for files that libpng would refuse to write.
using Chunk = std::pair<std::string, std::vector<std::uint8_t>>;
std::vector<std::uint8_t> png_from_chunks(const std::vector<Chunk>& chunks);
Chunk ihdr_chunk(int width, int height, int bit_depth, int colour_type);
// Indexed 8-bit rows with filter byte 0, deflated; with `extra_bytes` zeros after them in the same
// stream (image data past what the picture holds).
Chunk idat_chunk(int width, int height, std::uint8_t index, std::size_t extra_bytes = 0);

struct GifFile {
    bool ok = false;
    int width = 0, height = 0;
    int aspect_byte = 0;
    std::vector<pixels::Rgb> colours;
    std::vector<std::vector<std::uint8_t>> frames;  // each width x height
    std::vector<int> delays_cs;                    // -1 for a frame without a delay
    std::vector<int> transparent;                  // each frame's see-through index, -1 for none
    std::vector<int> disposal;                     // each frame's disposal mode (GIF's numbers)
    bool loops = false;                            // a NETSCAPE2.0 loop block is there

    std::uint8_t at(std::size_t frame, int x, int y) const {
        return frames.at(frame).at(static_cast<std::size_t>(y) * width + x);
    }
};
GifFile read_gif(const std::filesystem::path& path);

// An animated WebP as libwebp's demuxer and animation decoder give it.
struct WebpFile {
    bool ok = false;
    bool animated = false;
    bool lossless = false;                        // every frame
    int width = 0, height = 0;
    std::vector<int> durations_ms;
    std::vector<std::vector<std::uint8_t>> frames;  // each red, green, blue, alpha as shown
};
WebpFile read_webp(const std::filesystem::path& path);

}  // namespace pixsheet_test
