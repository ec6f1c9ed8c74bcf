/*
 * Both public writers reduce their picture to a table of row pointers and hand it to one routine
 * that drives libpng: create the structs, arm the error jump, record the header, then write
 * header, rows and end. Pixel memory stays with the callers for the whole write, and the stream is
 * flushed but left open.
 */
#include "png/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace pngio {

namespace {

// libpng reports errors by longjmp; everything that owns memory is set up before it can jump.
bool write_png(std::FILE* stream, int width, int height, int colour_type,
               const std::vector<png_bytep>& rows, std::span<const pixels::Rgb, 256>* palette,
               bool vga_aspect, std::optional<std::uint8_t> transparent = std::nullopt) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers a failure of either create call; libpng's destroy accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_color colours[256];
    png_byte alpha[256];
    // A libpng error in any call below lands here with a non-zero value, so both structs are freed
    // on that path too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        for (int i = 0; i < 256; ++i) colours[i] = {(*palette)[i].r, (*palette)[i].g, (*palette)[i].b};
        png_set_PLTE(png, info, colours, 256);
        if (transparent) {
            // The entries after the see-through one are opaque without being listed.
            std::fill(alpha, alpha + *transparent, png_byte{255});
            // With index 3, entries 0 to 2 get 255, entry 3 gets 0, and four entries are written.
            alpha[*transparent] = 0;
            png_set_tRNS(png, info, alpha, *transparent + 1, nullptr);
        }
    }
    if (vga_aspect) png_set_pHYs(png, info, 5, 6, PNG_RESOLUTION_UNKNOWN);
    // The setters only record their values; this call writes them out, so palette and transparency
    // must be set before it.
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Bytes may still sit in the stdio buffer, so a late write error shows up only at this flush.
    return std::fflush(stream) == 0;
}

// The rows point into `indices` without copying, so it must hold width * height bytes and outlive
// the table. At width 320, row 2 starts at byte 640.
std::vector<png_bytep> indexed_rows(int width, int height, std::span<const std::uint8_t> indices) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(indices.data() + static_cast<std::size_t>(y) * width);
    return rows;
}

}  // namespace

bool write_indexed(std::FILE* stream, int width, int height, std::span<const std::uint8_t> indices,
                   std::span<const pixels::Rgb, 256> palette, bool vga_aspect, std::optional<std::uint8_t> transparent) {
    // The temporary row table lives until the call returns.
    return write_png(stream, width, height, PNG_COLOR_TYPE_PALETTE, indexed_rows(width, height, indices), &palette,
                     vga_aspect, transparent);
}

bool write_rgb(std::FILE* stream, const pixels::Image& image) {
    // Sized from width and height but filled by pixel count, so the two must agree.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const pixels::Rgb c = pixels::unpacked(image.pixels[i]);
        bytes[3 * i] = c.r;
        bytes[3 * i + 1] = c.g;
        bytes[3 * i + 2] = c.b;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) rows[y] = bytes.data() + static_cast<std::size_t>(y) * image.width * 3;
    return write_png(stream, image.width, image.height, PNG_COLOR_TYPE_RGB, rows, nullptr, false);
}

}  // namespace pngio
