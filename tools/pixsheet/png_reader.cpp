#include "png_reader.h"

#include <string>

#include "errors.h"
#include "input_file.h"
#include "png/png_reader.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

constexpr int largest_sheet_side = 160;
constexpr int sheet_step = 16;
// A 160 x 160 sheet takes a few kilobytes; a file of many megabytes is not one of ours.
constexpr std::uintmax_t largest_png_file = 16u << 20;

std::string sheet_size_check(int width, int height) {
    const auto fits = [](int side) { return side >= sheet_step && side <= largest_sheet_side && side % sheet_step == 0; };
    if (fits(width) && fits(height)) return {};
    return std::to_string(width) + " x " + std::to_string(height) +
           " pixels; a sheet is 16 to 160 pixels each way, in steps of 16";
}

}  // namespace

SheetPicture read_sheet_png(const fs::path& path) {
    const std::string name = path.string();
    InputBytes input = read_input(path, largest_png_file + 1);
    if (input.size > largest_png_file || input.bytes.size() > largest_png_file)
        throw InputError(name + ": too large for a sprite sheet");
    pngio::Picture png = pngio::read_png(input.bytes, sheet_size_check);
    if (!png.ok) throw InputError(name + ": " + png.error);

    SheetPicture picture;
    picture.width = png.width;
    picture.height = png.height;
    picture.indexed = png.indexed();
    if (picture.indexed) {
        picture.indices = std::move(png.pixels);
        for (std::size_t i = 0; i < png.palette.size(); ++i) {
            const std::uint8_t alpha = i < png.palette_alpha.size() ? png.palette_alpha[i] : 0xFF;
            const auto over_black = [alpha](std::uint8_t c) { return static_cast<std::uint8_t>((c * alpha + 127) / 255); };
            const pc::Rgb& c = png.palette[i];
            picture.palette.push_back({over_black(c.r), over_black(c.g), over_black(c.b)});
            picture.opaque.push_back(alpha == 0xFF);
        }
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
