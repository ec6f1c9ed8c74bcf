#pragma once
// PNG pictures for the documentation tools, through libpng's simplified interface.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace docs {

// Eight bits a channel, rows top to bottom, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 3;  // 3: RGB, 4: RGBA
    std::vector<std::uint8_t> bytes;

    std::uint8_t* at(int x, int y) {
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
    const std::uint8_t* at(int x, int y) const {
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
};

Picture blank_picture(int width, int height, int channels);

// Any PNG, as RGB; nothing when it cannot be read.
std::optional<Picture> read_rgb(const std::string& path);
bool write_png(const std::string& path, const Picture& picture);

}  // namespace docs
