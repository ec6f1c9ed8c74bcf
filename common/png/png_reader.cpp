#include "png/png_reader.h"

#include <png.h>
#include <zlib.h>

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

// What the image data of a picture of this header inflates to: for each row (of each pass of an
// interlaced picture) a filter byte and its pixels. 0 when the header is none libpng would take.
std::uint64_t image_data_bytes(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                               bool interlaced) {
    int channels = 0;
    switch (colour_type) {
        case 0: channels = 1; break;  // grey
        case 2: channels = 3; break;  // RGB
        case 3: channels = 1; break;  // palette
        case 4: channels = 2; break;  // grey and alpha
        case 6: channels = 4; break;  // RGBA
        default: return 0;
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(bit_depth);
    const auto pass_bytes = [bits](std::uint64_t w, std::uint64_t h) { return w == 0 ? 0 : h * (1 + (w * bits + 7) / 8); };
    if (!interlaced) return pass_bytes(width, height);
    // Adam7: where each of the seven passes starts and how far it steps, across and down.
    constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
    constexpr int y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        const std::uint64_t w = width > static_cast<std::uint32_t>(x0[p]) ? (width - x0[p] + dx[p] - 1) / dx[p] : 0;
        const std::uint64_t h = height > static_cast<std::uint32_t>(y0[p]) ? (height - y0[p] + dy[p] - 1) / dy[p] : 0;
        total += pass_bytes(w, h);
    }
    return total;
}

// libpng inflates the whole of the image data, also what follows the last row, before it hands
// the picture over: a small file can hold gigabytes of it. The data is inflated here first, and
// never further than the picture holds; the file is refused when there is more.
std::string check_image_data(std::span<const std::uint8_t> bytes) {
    std::size_t at = sizeof png_signature;
    if (bytes.size() - at < 8 + 13 || std::memcmp(&bytes[at + 4], "IHDR", 4) != 0) return {};  // libpng says why
    const std::uint8_t* header = &bytes[at + 8];
    const std::uint64_t holds = image_data_bytes(big_endian32(header), big_endian32(header + 4), header[8], header[9],
                                                 header[12] != 0);
    if (holds == 0) return {};
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "out of memory";
    std::uint8_t out[16384];
    std::uint64_t inflated = 0;
    int result = Z_OK;
    for (; result == Z_OK && inflated <= holds; at += 12 + big_endian32(&bytes[at])) {
        const std::uint32_t length = big_endian32(&bytes[at]);
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) break;
        if (std::memcmp(&bytes[at + 4], "IDAT", 4) != 0) continue;
        z.next_in = const_cast<Bytef*>(&bytes[at + 8]);
        z.avail_in = length;
        while (result == Z_OK && z.avail_in > 0 && inflated <= holds) {
            z.next_out = out;
            z.avail_out = sizeof out;
            result = inflate(&z, Z_NO_FLUSH);
            inflated += sizeof out - z.avail_out;
            if (result == Z_BUF_ERROR) result = Z_OK;  // no progress this round: the next chunk goes on
        }
    }
    inflateEnd(&z);
    if (inflated > holds) return "damaged PNG file (more image data than its picture holds)";
    return {};  // a stream that is damaged or ends early: libpng says so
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
    // Only once the picture's size is one the caller takes: that is what bounds the inflating.
    if (reader.refusal.empty()) reader.refusal = check_image_data(file);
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
