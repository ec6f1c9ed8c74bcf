// GIF through giflib: written as it goes, each frame when GifDelays (gif_delays.h) says how long
// it shows.
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "moving_picture/formats.h"
#include "moving_picture/gif_delays.h"
#include "pixels/pixels.h"

namespace moving_picture {

namespace {

// GifErrorString gives null for a code it does not know; the number then stands in for the text.
std::string gif_error(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "GIF error " + std::to_string(code);
}

struct ColourMapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// GifMakeMapObject copies the colours, and gives null when memory runs out or the count is no
// power of two. Callers therefore pass 256 colours or pad their table first.
std::unique_ptr<ColorMapObject, ColourMapFree> colour_map(const std::vector<GifColorType>& colours) {
    return std::unique_ptr<ColorMapObject, ColourMapFree>(GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
}

GifColorType gif_colour(std::uint32_t pixel) {
    const pixels::Rgb c = pixels::unpacked(pixel);
    return {c.r, c.g, c.b};
}

std::vector<GifColorType> gif_colours(const std::vector<std::uint32_t>& palette) {
    std::vector<GifColorType> colours;
    for (const std::uint32_t c : palette) colours.push_back(gif_colour(c));
    return colours;
}

// A GIF89a file (the loop and the delays are extensions) on a descriptor of its own, since
// giflib closes the one it writes to; its screen descriptor written, with the palette as the
// global colour table.
GifFileType* open_gif(int fd, const Shape& shape, std::string& error) {
    const int own = ::dup(fd);
    if (own < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    int code = 0;
    GifFileType* gif = EGifOpenFileHandle(own, &code);
    // giflib has not taken `own` over when opening fails, so it has to be closed here.
    if (gif == nullptr) {
        ::close(own);
        error = gif_error(code);
        return nullptr;
    }
    // The version and the aspect byte go out with the screen descriptor, so both must be set
    // before EGifPutScreenDesc.
    EGifSetGifVersion(gif, true);
    gif->AspectByte = shape.gif_aspect_byte;
    const auto global = shape.palette.empty() ? nullptr : colour_map(gif_colours(shape.palette));
    if ((!shape.palette.empty() && !global) ||
        EGifPutScreenDesc(gif, shape.width, shape.height, 8, 0, global.get()) == GIF_ERROR) {
        // giflib's own error only applies when EGifPutScreenDesc was reached: with a palette but
        // no map, it was the map that could not be made.
        error = global || shape.palette.empty() ? gif_error(gif->Error) : "out of memory";
        EGifCloseFile(gif, nullptr);
        return nullptr;
    }
    return gif;
}

bool close_gif(GifFileType* gif, std::string& error) {
    int code = 0;
    // EGifCloseFile writes the trailer, closes the duplicate descriptor and frees `gif`. The
    // reason must come through `code`, as gif->Error can no longer be read.
    if (EGifCloseFile(gif, &code) == GIF_ERROR) {
        error = gif_error(code);
        return false;
    }
    return true;
}

// The control block before an image: its delay, and the index that shows through. Over a
// see-through index a frame must not leave the one before it showing: each such frame is
// cleared away before the next.
bool put_control(GifFileType* gif, int delay_cs, const std::optional<std::uint8_t>& transparent) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay_cs;
    gcb.TransparentColor = transparent ? *transparent : NO_TRANSPARENT_COLOR;
    // The block's four bytes are the flags, the delay in two bytes (hence at most 65535) and the
    // transparent index.
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&gcb, extension);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR;
}

// Expects an image descriptor of the same width and height just before it. EGifPutLine takes the
// line as writable and may mask its bytes, so callers pass a copy of their own, not the caller's
// frame.
bool put_lines(GifFileType* gif, std::vector<GifByteType>& pixels, int width, int height) {
    for (int y = 0; y < height; ++y)
        if (EGifPutLine(gif, &pixels[static_cast<std::size_t>(y) * width], width) == GIF_ERROR) return false;
    return true;
}

// Owns `gif_` from construction until end() closes it. start_gif calls begin() once, before any
// frame; after that Writer calls change() whenever a different frame arrives, and end() once. A
// frame is written only when its end is known, so what goes out is shown(), not the frame just
// arriving.
class GifWriter final : public Writer {
public:
    GifWriter(Shape shape, GifFileType* gif) : Writer(std::move(shape)), gif_(gif) {}
    // Closes the file when begin() failed or the picture was never finished; after end() `gif_` is
    // null and nothing is closed twice.
    ~GifWriter() override {
        if (gif_) EGifCloseFile(gif_, nullptr);
    }

    // The loop extension applies to the whole file and belongs straight after the screen
    // descriptor, ahead of the first image.
    bool begin(std::string& error) {
        // Played over and over, as a moving picture on a page is.
        static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // A sub-block id of 1, then the number of loops in two bytes, where 0 means without end.
        static const GifByteType loop_forever[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof netscape, netscape) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof loop_forever, loop_forever) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            return failed(error);
        return true;
    }

private:
    bool change(std::uint64_t t_ns, std::string& error) override {
        // With 10 hundredths written, a change at 113 ms rounds to 11 and leaves a delay of 1,
        // under the shortest: nothing is written. If the next change comes at 160 ms, the frame
        // shown by then gets 16 - 10 = 6.
        const auto delay = delays_.change(t_ns);
        return !delay || write(*delay, error);
    }

    bool end(std::uint64_t t_ns, std::string& error) override {
        bool ok = true;
        // After a failed write the remaining delays are skipped, but the file is still closed
        // below.
        for (const std::uint64_t delay : delays_.end(t_ns)) ok = ok && write(delay, error);
        GifFileType* gif = gif_;
        // Cleared before closing, because close_gif frees the file even as it reports an error and
        // the destructor must not see it again.
        gif_ = nullptr;
        // close_gif stands first so that it runs even when `ok` is false; if it fails as well, its
        // reason replaces the earlier one.
        return close_gif(gif, error) && ok;
    }

    bool failed(std::string& error) const {
        error = gif_error(gif_->Error);
        return false;
    }

    // The frame shown now, for `delay_cs`.
    bool write(std::uint64_t delay_cs, std::string& error) {
        const int delay = static_cast<int>(std::min<std::uint64_t>(delay_cs, 65535));
        const bool ok = shape().palette.empty() ? write_changes(delay, error) : write_whole(delay, error);
        // The uncapped delay is counted, so time beyond 65535 hundredths is dropped and not handed
        // to the next frame.
        if (ok) delays_.written(delay_cs);
        return ok;
    }

    // Palette indices: the whole frame, in the global colour table.
    bool write_whole(int delay_cs, std::string& error) {
        const int width = shape().width, height = shape().height;
        // shown() keeps indices widened to 32 bits; they came in as bytes, so narrowing them again
        // loses nothing.
        line_.assign(shown().begin(), shown().end());
        if (!put_control(gif_, delay_cs, shape().transparent) ||
            EGifPutImageDesc(gif_, 0, 0, width, height, false, nullptr) == GIF_ERROR || !put_lines(gif_, line_, width, height))
            return failed(error);
        return true;
    }

    // Colours: the rectangle that differs from what is shown already (all of it at first), with
    // a colour table of its own.
    bool write_changes(int delay_cs, std::string& error) {
        const int width = shape().width, height = shape().height;
        const std::vector<std::uint32_t>& pixels = shown();
        int x0 = 0, y0 = 0, x1 = width, y1 = height;
        // The comparison is with the last frame written, not the last one given: a frame too short
        // to be written never reached the screen.
        if (!on_screen_.empty()) {
            // An inside-out rectangle, so that the first differing row sets all four bounds.
            x0 = width, y0 = height, x1 = 0, y1 = 0;
            for (int y = 0; y < height; ++y) {
                const std::uint32_t* a = &pixels[static_cast<std::size_t>(y) * width];
                const std::uint32_t* b = &on_screen_[static_cast<std::size_t>(y) * width];
                // Past this line the row has at least one differing pixel, which is what stops the
                // two searches below.
                if (std::equal(a, a + width, b)) continue;
                y0 = std::min(y0, y);
                y1 = y + 1;
                int first = 0, last = width - 1;
                while (a[first] == b[first]) ++first;
                while (a[last] == b[last]) --last;
                // The right and bottom bounds are exclusive: a row that differs at columns 10 and
                // 20 gives x0 = 10 and x1 = 21, a width of 11.
                x0 = std::min(x0, first);
                x1 = std::max(x1, last + 1);
            }
            // This happens when a picture comes back after one too short to be written, or when
            // end() shows an unchanging picture twice. An image of no size could not carry the
            // delay.
            if (y1 == 0) x0 = y0 = 0, x1 = y1 = 1;  // nothing changed: one pixel carries the delay
        }
        const int w = x1 - x0, h = y1 - y0;

        // The colours of the rectangle; a VGA picture never has more than 256.
        std::unordered_map<std::uint32_t, GifByteType> index;
        std::vector<GifColorType> colours;
        line_.resize(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y0 + y) * width + x0 + x];
                // Colours are numbered in the order they are met. At a 257th the cast wraps to 0,
                // but the check below fails before that entry is used, and before any of this
                // frame is in the file.
                auto [it, added] = index.try_emplace(p, static_cast<GifByteType>(colours.size()));
                if (added) {
                    if (colours.size() == 256) {
                        error = "more than 256 colours in one frame";
                        return false;
                    }
                    colours.push_back(gif_colour(p));
                }
                line_[static_cast<std::size_t>(y) * w + x] = it->second;
            }
        // A GIF colour table has a power of two entries, at least 2: 5 colours need 3 bits, so the
        // table is filled up to 8 with black that no pixel refers to.
        const int bits = std::max(1, GifBitSize(static_cast<int>(colours.size())));
        colours.resize(std::size_t{1} << bits, GifColorType{0, 0, 0});
        const auto map = colour_map(colours);
        if (!map) {
            error = "out of memory";
            return false;
        }
        // Without a transparent index put_control leaves each frame in place, which the next
        // rectangle relies on to be drawn over it.
        if (!put_control(gif_, delay_cs, std::nullopt) || EGifPutImageDesc(gif_, x0, y0, w, h, false, map.get()) == GIF_ERROR ||
            !put_lines(gif_, line_, w, h))
            return failed(error);
        on_screen_ = pixels;
        return true;
    }

    GifFileType* gif_;
    GifDelays delays_;
    std::vector<std::uint32_t> on_screen_;  // the picture the written frames leave
    // The bytes handed to giflib, kept between frames to reuse the memory.
    std::vector<GifByteType> line_;
};

}  // namespace

std::unique_ptr<Writer> start_gif(int fd, Shape shape, std::string& error) {
    // Has to come before `shape` is moved into the writer.
    GifFileType* gif = open_gif(fd, shape, error);
    if (gif == nullptr) return nullptr;
    auto writer = std::make_unique<GifWriter>(std::move(shape), gif);
    // The writer owns the file by now, so dropping it here also closes it.
    if (!writer->begin(error)) return nullptr;
    return writer;
}

// Does not pass through Writer::start, so it checks the palette itself. The control block is
// written only for a transparent index; without one the file holds just the screen descriptor and
// the image.
bool write_still_gif(int fd, const Shape& shape, std::span<const std::uint8_t> indices, std::string& error) {
    if (shape.palette.size() != 256 || indices.size() != static_cast<std::size_t>(shape.width) * shape.height) {
        error = "a still picture needs a palette of 256 colours and width x height indices";
        return false;
    }
    GifFileType* gif = open_gif(fd, shape, error);
    if (gif == nullptr) return false;
    std::vector<GifByteType> pixels(indices.begin(), indices.end());
    const bool ok = (!shape.transparent || put_control(gif, 0, shape.transparent)) &&
                    EGifPutImageDesc(gif, 0, 0, shape.width, shape.height, false, nullptr) != GIF_ERROR &&
                    put_lines(gif, pixels, shape.width, shape.height);
    // Read before close_gif, which frees `gif`.
    if (!ok) error = gif_error(gif->Error);
    return close_gif(gif, error) && ok;
}

}  // namespace moving_picture
