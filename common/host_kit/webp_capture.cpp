/*
 * Captures the display as an animated WebP, with each frame held back until its successor is
 * known. begin renders the first frame into pending_, add hands the pending frame to the encoder
 * when a different one arrives at a later millisecond, and finish hands over the last, sets the
 * end time and writes the assembled file in one go. The calls must come in that order, and finish
 * closes the file, so nothing may be added after it.
 */
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "file_commit/output_file.h"
#include "host_kit/capture_formats.h"

namespace host_kit {

namespace {

constexpr std::uint64_t ms_ns = capture_ms_ns;

// WebP: libwebp's animation encoder, lossless, with millisecond timestamps counted from the
// capture's start. It keeps the frames until the end, where the file is written at once. A frame
// goes to the encoder once the next different one has come a millisecond later or more: of two
// frames within the same millisecond, the later one is what stays on the screen.
class WebpCapture final : public Capture {
public:
    // Takes over the open file: finish closes it, or the destructor when finish was not reached or
    // failed early.
    WebpCapture(std::filesystem::path path, std::FILE* file, std::uint64_t t_ns)
        : Capture(std::move(path)), file_(file), start_ns_(t_ns) {}
    ~WebpCapture() override {
        if (encoder_) WebPAnimEncoderDelete(encoder_);
        if (file_) std::fclose(file_);
    }

    bool begin(const pc::Frame& frame, std::string& error) {
        WebPAnimEncoderOptions options;
        // Level 1 of the lossless presets, which run from 0 to 9, favours speed over file size.
        if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config_) || !WebPConfigLosslessPreset(&config_, 1)) {
            error = cannot_write_capture(path(), "the WebP encoder would not start");
            return false;
        }
        options.anim_params.loop_count = 0;  // over and over
        encoder_ = WebPAnimEncoderNew(capture_width, capture_height, &options);
        if (encoder_ == nullptr) {
            error = cannot_write_capture(path(), "the WebP encoder would not start");
            return false;
        }
        render_capture_frame(frame, pending_);
        return true;
    }

    bool add(std::uint64_t t_ns, const pc::Frame& frame, std::string& error) override {
        render_capture_frame(frame, next_);
        // An unchanged picture adds nothing; the pending frame simply stays on longer.
        if (next_ == pending_) return true;
        const std::uint64_t ms = rounded(t_ns - start_ns_, ms_ns);
        // With A pending from 0, B at 5 and C also at 5: B sends A with time 0 and waits from 5,
        // then C replaces B, which never reaches the encoder. The times handed over therefore
        // strictly increase.
        if (ms > pending_ms_) {
            if (!put(pending_, pending_ms_, error)) return false;
            pending_ms_ = ms;
        }
        // Swapping keeps both buffers allocated for the next render.
        pending_.swap(next_);
        return true;
    }

    bool finish(std::uint64_t t_ns, std::string& error) override {
        if (!put(pending_, pending_ms_, error)) return false;
        // The end lies at least 1 ms after the last frame's start, so that frame has a duration
        // even when the capture stops at once.
        const std::uint64_t ms = std::max(rounded(t_ns - start_ns_, ms_ns), pending_ms_ + 1);
        WebPData data;
        WebPDataInit(&data);
        // A null picture adds no frame: its time marks where the last one ends, and it must come
        // before the assembly.
        bool ok = WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(ms), nullptr) &&
                  WebPAnimEncoderAssemble(encoder_, &data);
        if (!ok) {
            error = cannot_write_capture(path(), WebPAnimEncoderGetError(encoder_));
            return false;
        }
        ok = std::fwrite(data.bytes, 1, data.size, file_) == data.size;
        WebPDataClear(&data);
        // Saved before fclose can overwrite it, so that the message names the write's failure and
        // not the closing's.
        const int close_errno = ok ? 0 : errno;
        // fclose stands left of && so that it runs after a failed write too.
        ok = std::fclose(file_) == 0 && ok;
        // Keeps the destructor from closing the file a second time.
        file_ = nullptr;
        if (!ok) error = cannot_write_capture(path(), std::strerror(close_errno != 0 ? close_errno : errno));
        return ok;
    }

private:
    bool put(const std::vector<std::uint32_t>& pixels, std::uint64_t ms, std::string& error) {
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) {
            error = cannot_write_capture(path(), "the WebP encoder would not start");
            return false;
        }
        picture.use_argb = 1;
        picture.width = capture_width;
        picture.height = capture_height;
        if (!WebPPictureAlloc(&picture)) {
            error = cannot_write_capture(path(), "out of memory");
            return false;
        }
        // Rows are argb_stride apart, which may be more than the width. The top byte is set to
        // make each pixel opaque.
        for (int y = 0; y < capture_height; ++y)
            for (int x = 0; x < capture_width; ++x)
                picture.argb[y * picture.argb_stride + x] = 0xFF000000u | pixels[static_cast<std::size_t>(y) * capture_width + x];
        const bool ok = WebPAnimEncoderAdd(encoder_, &picture, static_cast<int>(ms), &config_);
        // The encoder is done with the picture when the add returns, so it is freed on success and
        // failure alike.
        WebPPictureFree(&picture);
        if (!ok) {
            error = cannot_write_capture(path(), WebPAnimEncoderGetError(encoder_));
            return false;
        }
        return true;
    }

    std::FILE* file_;
    std::uint64_t start_ns_;
    WebPAnimEncoder* encoder_ = nullptr;
    WebPConfig config_{};
    std::vector<std::uint32_t> pending_;  // shown from pending_ms_ on, not given to the encoder yet
    std::uint64_t pending_ms_ = 0;
    std::vector<std::uint32_t> next_;
};

}  // namespace

std::unique_ptr<Capture> start_webp(const std::filesystem::path& path, std::uint64_t t_ns, const pc::Frame& frame,
                                    std::string& error) {
    std::string why;
    std::FILE* file = file_commit::fopen_output(path.string(), why);
    if (file == nullptr) {
        error = cannot_write_capture(path, why);
        return nullptr;
    }
    auto capture = std::make_unique<WebpCapture>(path, file, t_ns);
    // On failure the capture is destroyed here, and its destructor closes the file.
    if (!capture->begin(frame, error)) return nullptr;
    return capture;
}

}  // namespace host_kit
