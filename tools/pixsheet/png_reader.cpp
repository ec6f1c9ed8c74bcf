#include "png_reader.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "errors.h"
#include "input_file.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

constexpr int largest_sheet_side = 160;
constexpr int sheet_step = 16;
// A 160 x 160 sheet takes a few kilobytes; a file of many megabytes is not one of ours.
constexpr std::uintmax_t largest_png_file = 16u << 20;
constexpr char truncated[] = "truncated PNG file";
constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t big_endian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// libpng checks the chunks' contents; walking their headers first gives the failures that
// people actually meet a plain name: a file cut short, a palette of more than 256 colours.
void check_chunks(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < sizeof png_signature || std::memcmp(bytes.data(), png_signature, sizeof png_signature) != 0)
        throw InputError(name + ": not a PNG file");
    std::size_t at = sizeof png_signature;
    for (;;) {
        if (bytes.size() - at < 12) throw InputError(name + ": " + truncated);
        const std::uint32_t length = big_endian32(&bytes[at]);
        const char* type = reinterpret_cast<const char*>(&bytes[at + 4]);
        if (length > bytes.size() - at - 12) throw InputError(name + ": " + truncated);
        if (std::memcmp(type, "PLTE", 4) == 0) {
            if (length % 3 != 0) throw InputError(name + ": damaged PNG palette");
            if (length / 3 > 256)
                throw InputError(name + ": the palette has " + std::to_string(length / 3) +
                                 " colours; a PNG palette has at most 256");
        }
        if (std::memcmp(type, "IEND", 4) == 0) return;
        at += 12 + length;
    }
}

struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
    char message[200];
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->bytes->size() - reader->at < count) png_error(png, truncated);
    std::memcpy(out, reader->bytes->data() + reader->at, count);
    reader->at += count;
}

void keep_error(png_structp png, png_const_charp text) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", text);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

}  // namespace

SheetPicture read_sheet_png(const fs::path& path) {
    const std::string name = path.string();
    InputBytes input = read_input(path, largest_png_file + 1);
    if (input.size > largest_png_file || input.bytes.size() > largest_png_file)
        throw InputError(name + ": too large for a sprite sheet");
    std::vector<std::uint8_t> bytes = std::move(input.bytes);
    check_chunks(name, bytes);

    // Everything that owns memory exists before setjmp: libpng leaves by longjmp on errors.
    SheetPicture picture;
    std::vector<std::uint8_t> decoded;
    std::vector<png_bytep> rows;
    Reader reader{&bytes, 0, ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, keep_error, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw InputError(name + ": out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (std::strcmp(reader.message, truncated) == 0) throw InputError(name + ": " + truncated);
        throw InputError(name + ": damaged PNG file (" + reader.message + ")");
    }
    png_set_read_fn(png, &reader, read_from_memory);
    png_read_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    const auto fits = [](int side) {
        return side >= sheet_step && side <= largest_sheet_side && side % sheet_step == 0;
    };
    if (!fits(picture.width) || !fits(picture.height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw InputError(name + ": " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                         " pixels; a sheet is 16 to 160 pixels each way, in steps of 16");
    }
    const int colour_type = png_get_color_type(png, info);
    picture.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (picture.indexed) {
        png_set_packing(png);  // 1, 2 and 4-bit indices to one byte each
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        png_bytep alphas = nullptr;
        int alpha_count = 0;
        png_get_tRNS(png, info, &alphas, &alpha_count, nullptr);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t alpha = i < alpha_count ? alphas[i] : 0xFF;
            const auto over_black = [alpha](std::uint8_t c) { return static_cast<std::uint8_t>((c * alpha + 127) / 255); };
            picture.palette.push_back({over_black(entries[i].red), over_black(entries[i].green), over_black(entries[i].blue)});
            picture.opaque.push_back(alpha == 0xFF);
        }
    } else {
        png_set_expand(png);  // low-bit grey to 8 bits, a tRNS colour to alpha
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque pictures get an alpha of 255
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t channels = picture.indexed ? 1 : 4;
    if (png_get_rowbytes(png, info) != channels * picture.width) png_error(png, "unexpected PNG layout");
    decoded.resize(channels * picture.width * picture.height);
    rows.resize(picture.height);
    for (int y = 0; y < picture.height; ++y) rows[y] = decoded.data() + channels * picture.width * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    if (picture.indexed) {
        picture.indices = std::move(decoded);
        return picture;
    }
    picture.colours.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.colours.size(); ++i) {
        const std::uint8_t* px = &decoded[4 * i];
        // Over black: a transparent pixel is the editor's empty colour 0.
        const auto over_black = [alpha = px[3]](std::uint8_t c) {
            return static_cast<std::uint8_t>((c * alpha + 127) / 255);
        };
        picture.colours[i] = {over_black(px[0]), over_black(px[1]), over_black(px[2])};
    }
    return picture;
}

}  // namespace pixsheet
