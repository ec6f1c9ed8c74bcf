/*
 * Decodes PNG files into tightly packed RGB pictures and writes packed RGB or RGBA pictures back,
 * reporting failure as an empty optional or false.
 */
#include "png_files.h"

#include <png.h>

#include "png/png_reader.h"

namespace docs {

Picture blank_picture(int width, int height, int channels) {
    Picture p;
    p.width = width;
    p.height = height;
    p.channels = channels;
    // The cast comes first so that the whole product is computed in size_t rather than int.
    p.bytes.assign(static_cast<std::size_t>(width) * height * channels, 0);
    return p;
}

std::optional<Picture> read_rgb(const std::string& path) {
    const pngio::Picture png = pngio::read_png_file(path);
    if (!png.ok) return std::nullopt;
    Picture p = blank_picture(png.width, png.height, 3);
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            std::uint8_t* out = p.at(x, y);
            if (png.indexed()) {
                const std::uint8_t i = png.at(x, y);
                // An index past the palette's end yields a default Rgb instead of an out-of-range
                // read.
                const pixels::Rgb c = i < png.palette.size() ? png.palette[i] : pixels::Rgb{};
                out[0] = c.r, out[1] = c.g, out[2] = c.b;
                continue;
            }
            // Laid over black where the picture is not opaque.
            const std::uint8_t* in = &png.pixels[4 * (static_cast<std::size_t>(y) * png.width + x)];
            // Adding 127 rounds to nearest: 100 at alpha 129 gives 13027 / 255 = 51, not 50; alpha
            // 255 changes nothing.
            for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>((in[k] * in[3] + 127) / 255);
        }
    return p;
}

bool write_png(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = picture.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Row stride 0 tells libpng the rows are packed, which is how Picture::at addresses them.
    return png_image_write_to_file(&image, path.c_str(), 0, picture.bytes.data(), 0, nullptr) != 0;
}

}  // namespace docs
