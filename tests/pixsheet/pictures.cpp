/*
 * Builds picture files for the tests and takes finished ones apart into plain structs of sizes,
 * pixels and timings. Ordinary PNGs go through libpng, while the ones it would not write are put
 * together by hand: the chunk builders return a type and its data, and png_from_chunks adds the
 * signature, lengths and checksums. The GIF and WebP readers start from a result whose ok is false
 * and set it only near their end, so callers look at ok first. No state is shared between calls.
 */
#include "pictures.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/files.h"

namespace pixsheet_test {

namespace fs = std::filesystem;

// Returns nothing even when the file cannot be opened or libpng gives up, so a test notices a
// failed write only when it reads the picture back.
void write_png(const fs::path& path, int width, int height, int colour_type, int bit_depth,
               const std::vector<std::uint16_t>& samples, const std::vector<pixels::Rgb>& palette, bool interlaced) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = colour_type == PNG_COLOR_TYPE_RGB          ? 3
                         : colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                    : 1;
    // Depths below 8 still take a whole byte per sample here; libpng packs them while writing.
    const int sample_bytes = bit_depth == 16 ? 2 : 1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * channels * sample_bytes);
    // Stops at the shorter of the two: samples that are not given stay 0, and surplus ones are
    // dropped.
    for (std::size_t i = 0; i < samples.size() && i * sample_bytes < bytes.size(); ++i) {
        if (sample_bytes == 2) {
            // PNG keeps 16-bit samples high byte first, whatever the machine's order: 0x1234
            // becomes 0x12, 0x34.
            bytes[2 * i] = static_cast<std::uint8_t>(samples[i] >> 8);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(samples[i]);
        } else {
            bytes[i] = static_cast<std::uint8_t>(samples[i]);
        }
    }
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = bytes.data() + static_cast<std::size_t>(y) * width * channels * sample_bytes;
    std::vector<png_color> colours;
    for (const auto& c : palette) colours.push_back({c.r, c.g, c.b});
    // libpng reports an error by jumping back here. The vectors are built before this point, so
    // the jump skips no destructor and the return frees them as usual.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bit_depth, colour_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // image data.
    if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    // Lets the rows hold one sample per byte: at depth 1, a row of 17 samples goes out as 3 bytes.
    if (bit_depth < 8) png_set_packing(png);
    // Takes whole rows for interlaced pictures too, since png_write_image runs the Adam7 passes
    // itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Checks neither the order nor the content of the chunks, so a test can build a broken file whose
// lengths and checksums are still right.
std::vector<std::uint8_t> png_from_chunks(const std::vector<Chunk>& chunks) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    for (const auto& [type, data] : chunks) {
        put32(static_cast<std::uint32_t>(data.size()));
        const std::size_t type_at = out.size();
        out.insert(out.end(), type.begin(), type.end());
        out.insert(out.end(), data.begin(), data.end());
        // The checksum covers the type and the data but not the length, hence the start at
        // type_at.
        put32(static_cast<std::uint32_t>(crc32(0, out.data() + type_at, static_cast<uInt>(out.size() - type_at))));
    }
    return out;
}

Chunk ihdr_chunk(int width, int height, int bit_depth, int colour_type) {
    std::vector<std::uint8_t> d;
    for (const int v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) d.push_back(static_cast<std::uint8_t>(v >> shift));
    // The three zeros are the compression, filter and interlace methods, so the picture is
    // declared as not interlaced. With two 4-byte sizes before them the data comes to the 13 bytes
    // an IHDR needs.
    d.insert(d.end(), {static_cast<std::uint8_t>(bit_depth), static_cast<std::uint8_t>(colour_type), 0, 0, 0});
    return {"IHDR", d};
}

Chunk idat_chunk(int width, int height, std::uint8_t index, std::size_t extra_bytes) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), width, index);
    }
    // Deflated a piece at a time, so that the extra bytes are never all in memory.
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::vector<std::uint8_t> packed;
    const std::vector<std::uint8_t> zeros(1 << 20);
    std::uint8_t out[65536];
    // Runs deflate until it leaves room in the output buffer. A full buffer may mean that more
    // output is waiting, and stopping there would lose it or leave input unread.
    const auto feed = [&](const std::uint8_t* bytes, std::size_t n, int flush) {
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.insert(packed.end(), out, out + (sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(raw.data(), raw.size(), Z_NO_FLUSH);
    // Each round feeds at most 1 MiB, so 8 MiB of extra bytes take eight rounds and 0 takes none.
    for (std::size_t left = extra_bytes; left > 0;) {
        const std::size_t n = std::min(left, zeros.size());
        feed(zeros.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    // Z_FINISH flushes what deflate still holds and writes the stream's end; without it the data
    // would be cut short.
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return {"IDAT", packed};
}

GifFile read_gif(const fs::path& path) {
    GifFile result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return result;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return result;
    }
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    result.aspect_byte = gif->AspectByte;
    // Only the global colour table is taken; a file without one leaves colours empty.
    if (gif->SColorMap)
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            result.colours.push_back({c.Red, c.Green, c.Blue});
        }
    // giflib hangs the extensions that come before an image on that image.
    const auto look_for_loop = [&](int count, const ExtensionBlock* blocks) {
        for (int i = 0; i < count; ++i)
            if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
                std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0)
                result.loops = true;
    };
    // The file's own list holds the extensions after the last image, so both places are searched.
    look_for_loop(gif->ExtensionBlockCount, gif->ExtensionBlocks);
    for (int i = 0; i < gif->ImageCount; ++i)
        look_for_loop(gif->SavedImages[i].ExtensionBlockCount, gif->SavedImages[i].ExtensionBlocks);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // The frame has the size of the whole canvas, and what its image does not cover stays
        // index 0. Nothing is carried over from the frame before, so this is the stored image, not
        // what a viewer would show.
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(result.width) * result.height, 0);
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x)
                frame[static_cast<std::size_t>(d.Top + y) * result.width + d.Left + x] = image.RasterBits[y * d.Width + x];
        result.frames.push_back(std::move(frame));
        GraphicsControlBlock control{};
        // Fails when the image has no graphics control block. All three lists then get -1, which
        // keeps them in step with frames. giflib also gives -1 as the transparent colour when the
        // block names none.
        const bool has_control = DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK;
        result.delays_cs.push_back(has_control ? control.DelayTime : -1);
        result.transparent.push_back(has_control ? control.TransparentColor : -1);
        result.disposal.push_back(has_control ? control.DisposalMode : -1);
    }
    DGifCloseFile(gif, &error);
    result.ok = true;
    return result;
}

WebpFile read_webp(const fs::path& path) {
    WebpFile result;
    // The demuxer and the decoder only point into these bytes, so the vector has to outlive both.
    const std::vector<std::uint8_t> bytes = testing_support::read_file(path);
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr) return result;
    result.width = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH));
    result.height = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT));
    result.animated = (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
    result.lossless = true;
    WebPIterator it;
    // Frame numbers start at 1; 0 would ask for the last frame.
    if (WebPDemuxGetFrame(demux, 1, &it)) {
        do {
            result.durations_ms.push_back(it.duration);
            WebPBitstreamFeatures features;
            // Format 2 is libwebp's number for lossless. One frame that is lossy or cannot be
            // parsed turns the result false for good.
            result.lossless = result.lossless && WebPGetFeatures(it.fragment.bytes, it.fragment.size, &features) == VP8_STATUS_OK &&
                              features.format == 2;
        } while (WebPDemuxNextFrame(&it));
        WebPDemuxReleaseIterator(&it);
    }
    WebPDemuxDelete(demux);
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // Sets the byte order that the frames are promised in.
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) return result;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) break;
        // The pixels belong to the decoder, which reuses them for the next frame, so they are
        // copied at once. Each frame is the full canvas with earlier frames already blended in, 4
        // bytes a pixel.
        result.frames.emplace_back(rgba, rgba + static_cast<std::size_t>(result.width) * result.height * 4);
    }
    WebPAnimDecoderDelete(decoder);
    result.ok = true;
    return result;
}

}  // namespace pixsheet_test
