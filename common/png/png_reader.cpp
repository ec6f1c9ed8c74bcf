#include "png/png_reader.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace pngio {

namespace fs = std::filesystem;

namespace {

constexpr char truncated[] = "truncated PNG file";
constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t big_endian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

Picture failed(std::string why) {
    Picture p;
    p.error = std::move(why);
    return p;
}

// libpng checks the chunks' contents; walking their headers first gives the failures that
// people actually meet a plain name: a file cut short, a palette of more than 256 colours.
std::string check_chunks(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < sizeof png_signature || std::memcmp(bytes.data(), png_signature, sizeof png_signature) != 0)
        return "not a PNG file";
    std::size_t at = sizeof png_signature;
    for (;;) {
        if (bytes.size() - at < 12) return truncated;
        const std::uint32_t length = big_endian32(&bytes[at]);
        const char* type = reinterpret_cast<const char*>(&bytes[at + 4]);
        if (length > bytes.size() - at - 12) return truncated;
        if (std::memcmp(type, "PLTE", 4) == 0) {
            if (length % 3 != 0) return "damaged PNG palette";
            if (length / 3 > 256)
                return "the palette has " + std::to_string(length / 3) + " colours; a PNG palette has at most 256";
        }
        if (std::memcmp(type, "IEND", 4) == 0) return {};
        at += 12 + length;
    }
}

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    char message[200] = "";
    std::string refusal;  // what the size check said
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->bytes.size() - reader->at < count) png_error(png, truncated);
    std::memcpy(out, reader->bytes.data() + reader->at, count);
    reader->at += count;
}

void keep_error(png_structp png, png_const_charp text) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", text);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

}  // namespace

Picture read_png(std::span<const std::uint8_t> file, const SizeCheck& accept) {
    if (std::string why = check_chunks(file); !why.empty()) return failed(why);

    // Everything that owns memory exists before setjmp: libpng leaves by longjmp on errors.
    Picture picture;
    std::vector<png_bytep> rows;
    Reader reader;
    reader.bytes = file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, keep_error, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return failed("out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (!reader.refusal.empty()) return failed(reader.refusal);
        if (std::strcmp(reader.message, truncated) == 0) return failed(truncated);
        return failed(std::string("damaged PNG file (") + reader.message + ")");
    }
    png_set_read_fn(png, &reader, read_from_memory);
    png_read_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.bit_depth = png_get_bit_depth(png, info);
    picture.colour_type = png_get_color_type(png, info);
    if (accept) reader.refusal = accept(picture.width, picture.height);
    if (!reader.refusal.empty()) png_longjmp(png, 1);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i) picture.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    png_bytep alphas = nullptr;
    int alpha_count = 0;
    if (picture.indexed() && png_get_tRNS(png, info, &alphas, &alpha_count, nullptr))
        picture.palette_alpha.assign(alphas, alphas + alpha_count);
    png_uint_32 px = 0, py = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &px, &py, &unit)) {
        picture.has_phys = true;
        picture.phys_x = px;
        picture.phys_y = py;
        picture.phys_unit = unit;
    }
    if (picture.indexed()) {
        png_set_packing(png);  // 1, 2 and 4-bit indices to one byte each
    } else {
        png_set_expand(png);  // low-bit grey to 8 bits, a tRNS colour to alpha
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque pictures get an alpha of 255
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t channels = picture.indexed() ? 1 : 4;
    const std::size_t row_bytes = channels * static_cast<std::size_t>(picture.width);
    if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "unexpected PNG layout");
    picture.pixels.resize(row_bytes * picture.height);
    rows.resize(picture.height);
    for (int y = 0; y < picture.height; ++y) rows[y] = picture.pixels.data() + row_bytes * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    picture.ok = true;
    return picture;
}

Picture read_png_file(const fs::path& path, std::uintmax_t max_bytes, const SizeCheck& accept) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) return failed(error.message());
    if (size > max_bytes) return failed("too large a file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) return failed("cannot read it");
    return read_png(bytes, accept);
}

}  // namespace pngio
