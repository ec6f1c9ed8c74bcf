#include "png_reader.h"

#include <string>

#include "errors.h"
#include "input_file.h"
#include "png/png_reader.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

// The largest sheet, 10 x 10 objects at scale 16 with a grid, takes a few megabytes at most; a
// file larger still is not one of ours.
constexpr std::uintmax_t largest_png_file = 16u << 20;

}  // namespace

SheetPicture read_sheet_png(const fs::path& path, std::optional<int> scale, bool grid) {
    const std::string name = path.string();
    InputBytes input = read_input(path, largest_png_file + 1);
    if (input.size > largest_png_file || input.bytes.size() > largest_png_file)
        throw InputError(name + ": too large for a sprite sheet");
    SheetPicture picture;
    const auto size_check = [&](int width, int height) {
        std::string error;
        if (const auto layout = sheet_layout(width, height, scale, grid, error)) picture.layout = *layout;
        return error;
    };
    pngio::Picture png = pngio::read_png(input.bytes, size_check);
    if (!png.ok) throw InputError(name + ": " + png.error);

    picture.width = png.width;
    picture.height = png.height;
    picture.indexed = png.indexed();
    if (picture.indexed) {
        picture.indices = std::move(png.pixels);
        picture.palette = std::move(png.palette);
        picture.alpha = std::move(png.palette_alpha);
        picture.alpha.resize(picture.palette.size(), 0xFF);
        return picture;
    }
    picture.colours.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.colours.size(); ++i) {
        const std::uint8_t* px = &png.pixels[4 * i];
        // Over black: a transparent pixel is the editor's empty colour 0.
        const auto over_black = [alpha = px[3]](std::uint8_t c) {
            return static_cast<std::uint8_t>((c * alpha + 127) / 255);
        };
        picture.colours[i] = {over_black(px[0]), over_black(px[1]), over_black(px[2])};
    }
    return picture;
}

}  // namespace pixsheet
