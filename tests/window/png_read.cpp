/*
 * Decodes a palette or RGB PNG through libpng and copies out its samples, palette and pixel shape;
 * the file closes through its unique_ptr, while libpng's structs are freed by hand before each
 * return that follows their creation.
 */
#include "png_read.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace pngread {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

std::optional<Picture> read(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null png leaves info null too, so one test catches either creation failing.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    Picture picture;
    // libpng's errors jump back here with a nonzero value, so a truncated file ends in this
    // branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    const int type = png_get_color_type(png, info);
    picture.indexed = type == PNG_COLOR_TYPE_PALETTE;
    const int channels = picture.indexed ? 1 : 3;
    // The copy below counts one byte a sample: a 320-pixel row is 320 bytes indexed, 960 in RGB.
    if (png_get_bit_depth(png, info) != 8 || (!picture.indexed && type != PNG_COLOR_TYPE_RGB)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < picture.height; ++y)
        picture.pixels.insert(picture.pixels.end(), rows[y], rows[y] + picture.width * channels);
    png_colorp colours = nullptr;
    int count = 0;
    if (picture.indexed && png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i) picture.palette.insert(picture.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
    png_uint_32 x = 0, yres = 0;
    int unit = 0;
    // Without a pHYs chunk the flag stays false; the ratio is not reduced, so 10 by 12 does not
    // count.
    if (png_get_pHYs(png, info, &x, &yres, &unit)) picture.pixel_shape_5_6 = x == 5 && yres == 6;
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

}  // namespace pngread
