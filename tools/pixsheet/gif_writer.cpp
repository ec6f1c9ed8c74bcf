/*
 * Writes indexed pictures that share one palette and one size as a GIF through giflib, onto a
 * duplicate of the caller's descriptor. The order is fixed: version and aspect, screen description
 * with the palette, loop block, then for each frame its delay, description and rows. Errors come
 * back as text, and an empty string means success. Data may already have reached the descriptor
 * when an error is returned.
 */
#include "gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace pixsheet {

namespace {

// Closes the GIF on early returns, where an earlier error is already being reported, so the result
// of closing is dropped.
struct GifCloser {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
struct ColourMapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// GIF's aspect byte a stands for a width-to-height ratio of (a + 15) / 64; 5:6 is 53.3 / 64.
constexpr GifByteType vga_aspect_byte = 38;

std::string gif_error(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "GIF error " + std::to_string(code);
}

}  // namespace

// delay_cs is in hundredths of a second and applies to each frame alike; a single frame gets
// neither delay nor loop.
std::string write_gif(int to, std::span<const IndexedImage> frames, const Palette& palette, int delay_cs,
                      bool vga_aspect) {
    if (frames.empty()) return "no frames";
    // giflib closes the descriptor it writes to; the caller's stays open.
    const int fd = ::dup(to);
    if (fd < 0) return std::string("cannot write it (") + std::strerror(errno) + ")";
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpenFileHandle(fd, &error));
    if (!gif) {
        ::close(fd);
        return gif_error(error);
    }
    std::unique_ptr<ColorMapObject, ColourMapFree> colours(GifMakeMapObject(256, nullptr));
    if (!colours) return "out of memory";
    // The palette must hold 256 entries, as each is read here.
    for (int i = 0; i < 256; ++i) colours->Colors[i] = {palette[i].r, palette[i].g, palette[i].b};

    const int width = frames.front().width;
    const int height = frames.front().height;
    // Extensions (the loop, the frame delays) need GIF89a.
    EGifSetGifVersion(gif.get(), true);
    // 38 gives 53 / 64 = 0.828, close to 5 / 6 = 0.833; 0 states no ratio.
    gif->AspectByte = vga_aspect ? vga_aspect_byte : 0;
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, colours.get()) == GIF_ERROR)
        return gif_error(gif->Error);
    if (frames.size() > 1) {
        static constexpr GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block 1 carries the loop count, low byte first; a count of 0 repeats without end.
        static constexpr GifByteType loop_forever[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif.get(), sizeof netscape, netscape) == GIF_ERROR ||
            EGifPutExtensionBlock(gif.get(), sizeof loop_forever, loop_forever) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif.get()) == GIF_ERROR)
            return gif_error(gif->Error);
    }
    for (const IndexedImage& frame : frames) {
        if (frame.width != width || frame.height != height) return "frames of different sizes";
        if (frames.size() > 1) {
            GraphicsControlBlock control{};
            control.DisposalMode = DISPOSE_DO_NOT;
            control.DelayTime = delay_cs;
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            std::array<GifByteType, 4> block{};
            EGifGCBToExtension(&control, block.data());
            if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(block.size()), block.data()) ==
                GIF_ERROR)
                return gif_error(gif->Error);
        }
        if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
            return gif_error(gif->Error);
        for (int y = 0; y < height; ++y) {
            // giflib takes the line without const, but does not write to it.
            auto* line = const_cast<GifPixelType*>(frame.pixels.data() + static_cast<std::size_t>(y) * width);
            if (EGifPutLine(gif.get(), line, width) == GIF_ERROR) return gif_error(gif->Error);
        }
    }
    // Released first so that the deleter cannot close it again; closing writes the trailer, so its
    // failure must be reported.
    GifFileType* done = gif.release();
    if (EGifCloseFile(done, &error) == GIF_ERROR) return gif_error(error);
    return {};
}

}  // namespace pixsheet
