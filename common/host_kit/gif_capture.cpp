#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "file_commit/output_file.h"
#include "host_kit/capture_formats.h"

namespace host_kit {

namespace {

constexpr std::uint64_t cs_ns = capture_cs_ns;

// GIF: written as it goes, each frame as the rectangle that changed since the frame before,
// with a colour table of its own. A frame is written once the next different one arrives, when
// its delay is known; one that would last less than the shortest delay browsers keep gives its
// time to the frame after it. The delays are whole hundredths counted from the capture's start,
// so their sum never strays from the machine's time by more than half of one.
class GifCapture final : public Capture {
public:
    GifCapture(std::filesystem::path path, GifFileType* gif, std::uint64_t t_ns)
        : Capture(std::move(path)), gif_(gif), start_ns_(t_ns) {}
    ~GifCapture() override {
        if (gif_) EGifCloseFile(gif_, nullptr);
    }

    bool begin(const pc::Frame& frame, std::string& error) {
        EGifSetGifVersion(gif_, true);
        gif_->AspectByte = gif_aspect_byte;
        if (EGifPutScreenDesc(gif_, capture_width, capture_height, 8, 0, nullptr) == GIF_ERROR) return failed(error);
        // Played over and over, as a moving picture on a page is.
        static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop_forever[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof netscape, netscape) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof loop_forever, loop_forever) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            return failed(error);
        render_capture_frame(frame, pending_);
        return true;
    }

    bool add(std::uint64_t t_ns, const pc::Frame& frame, std::string& error) override {
        render_capture_frame(frame, next_);
        if (next_ == pending_) return true;
        const std::uint64_t delay = rounded(t_ns - start_ns_, cs_ns) - written_cs_;
        if (delay >= gif_shortest_delay_cs && !write(pending_, delay, error)) return false;
        pending_.swap(next_);
        return true;
    }

    bool finish(std::uint64_t t_ns, std::string& error) override {
        // The last frame cannot give its time to a next one: it takes the delay that leaves the
        // sum nearest the end, at least the shortest, or it is left out when that is nearer.
        const std::uint64_t end_ns = t_ns - start_ns_;
        const std::uint64_t written_ns = written_cs_ * cs_ns;
        const std::uint64_t left_ns = end_ns > written_ns ? end_ns - written_ns : 0;
        const std::uint64_t shortest_ns = gif_shortest_delay_cs * cs_ns;
        const bool left_out = written_cs_ > 0 && left_ns < shortest_ns && left_ns < shortest_ns - left_ns;
        const std::uint64_t delay = std::max<std::uint64_t>(gif_shortest_delay_cs, rounded(left_ns, cs_ns));
        if (!left_out && !write(pending_, delay, error)) return false;
        int code = 0;
        const int result = EGifCloseFile(gif_, &code);
        gif_ = nullptr;
        if (result == GIF_ERROR) {
            error = cannot_write_capture(path(), GifErrorString(code));
            return false;
        }
        return true;
    }

private:
    bool failed(std::string& error) {
        error = cannot_write_capture(path(), GifErrorString(gif_->Error));
        return false;
    }

    bool write(const std::vector<std::uint32_t>& pixels, std::uint64_t delay_cs, std::string& error) {
        // The rectangle that differs from what is shown already (all of it at first).
        int x0 = 0, y0 = 0, x1 = capture_width, y1 = capture_height;
        if (!shown_.empty()) {
            x0 = capture_width, y0 = capture_height, x1 = 0, y1 = 0;
            for (int y = 0; y < capture_height; ++y) {
                const std::uint32_t* a = &pixels[static_cast<std::size_t>(y) * capture_width];
                const std::uint32_t* b = &shown_[static_cast<std::size_t>(y) * capture_width];
                if (std::equal(a, a + capture_width, b)) continue;
                y0 = std::min(y0, y);
                y1 = y + 1;
                int first = 0, last = capture_width - 1;
                while (a[first] == b[first]) ++first;
                while (a[last] == b[last]) --last;
                x0 = std::min(x0, first);
                x1 = std::max(x1, last + 1);
            }
            if (y1 == 0) x0 = y0 = 0, x1 = y1 = 1;  // nothing changed: one pixel carries the delay
        }
        const int w = x1 - x0, h = y1 - y0;

        // The colours of the rectangle; a VGA picture never has more than 256.
        std::unordered_map<std::uint32_t, GifByteType> index;
        std::vector<GifColorType> colours;
        std::vector<GifByteType> line(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y0 + y) * capture_width + x0 + x];
                auto [it, added] = index.try_emplace(p, static_cast<GifByteType>(colours.size()));
                if (added) {
                    if (colours.size() == 256) {
                        error = cannot_write_capture(path(), "more than 256 colours in one frame");
                        return false;
                    }
                    colours.push_back({static_cast<GifByteType>(p >> 16), static_cast<GifByteType>(p >> 8),
                                       static_cast<GifByteType>(p)});
                }
                line[static_cast<std::size_t>(y) * w + x] = it->second;
            }
        const int bits = std::max(1, GifBitSize(static_cast<int>(colours.size())));
        colours.resize(std::size_t{1} << bits, GifColorType{0, 0, 0});
        ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
        if (map == nullptr) {
            error = cannot_write_capture(path(), "out of memory");
            return false;
        }
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = static_cast<int>(std::min<std::uint64_t>(delay_cs, 65535));
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&gcb, extension);
        bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR &&
                  EGifPutImageDesc(gif_, x0, y0, w, h, false, map) != GIF_ERROR;
        for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif_, &line[static_cast<std::size_t>(y) * w], w) != GIF_ERROR;
        GifFreeMapObject(map);
        if (!ok) return failed(error);
        written_cs_ += delay_cs;
        shown_ = pixels;
        return true;
    }

    GifFileType* gif_;
    std::uint64_t start_ns_;
    std::uint64_t written_cs_ = 0;      // the delays written so far
    std::vector<std::uint32_t> pending_;  // shown from written_cs_ on, not written yet
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> shown_;    // the picture the written frames leave
};

}  // namespace

std::unique_ptr<Capture> start_gif(const std::filesystem::path& path, std::uint64_t t_ns, const pc::Frame& frame,
                                   std::string& error) {
    // Opened here rather than by giflib, which would make the file readable by its owner only.
    std::string why;
    const int fd = file_commit::open_output(path.string(), why);
    if (fd < 0) {
        error = cannot_write_capture(path, why);
        return nullptr;
    }
    int code = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &code);
    if (gif == nullptr) {
        ::close(fd);
        error = cannot_write_capture(path, GifErrorString(code));
        return nullptr;
    }
    auto capture = std::make_unique<GifCapture>(path, gif, t_ns);
    if (!capture->begin(frame, error)) return nullptr;
    return capture;
}

}  // namespace host_kit
