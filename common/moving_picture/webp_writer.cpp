// WebP through libwebp's animation encoder: lossless, with millisecond timestamps counted from
// the picture's start. It keeps the frames until the end, where the file is written at once. A
// frame goes to the encoder once the next different one has come a millisecond later or more: of
// two frames within the same millisecond, the later one is what stays on the screen.
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "moving_picture/formats.h"

namespace moving_picture {

namespace {

constexpr char no_encoder[] = "the WebP encoder would not start";

std::string write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

struct MuxDelete {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// Browsers show a frame of 10 ms or less for a tenth of a second; the repeat of a still picture
// lasts longer than that.
constexpr int repeat_ms = 20;

// The encoder makes a still picture of an animation of one frame, and so does the muxer, which
// says nothing of how long it lasts. Such a picture becomes an animation of two frames that
// last `duration_ms` together: the whole picture, then its top-left pixel again (`corner`,
// 0xAARRGGBB) for the last moment.
bool keep_animated(WebPData& data, std::uint32_t corner, int duration_ms) {
    std::uint32_t flags = 0;
    {
        const std::unique_ptr<WebPMux, MuxDelete> made(WebPMuxCreate(&data, 0));
        if (!made || WebPMuxGetFeatures(made.get(), &flags) != WEBP_MUX_OK) return false;
    }
    if ((flags & ANIMATION_FLAG) || duration_ms < 2) return true;
    const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(corner >> 16), static_cast<std::uint8_t>(corner >> 8),
                                  static_cast<std::uint8_t>(corner), static_cast<std::uint8_t>(corner >> 24)};
    std::uint8_t* pixel = nullptr;
    const std::size_t pixel_size = WebPEncodeLosslessRGBA(rgba, 1, 1, 4, &pixel);
    const int repeat = std::min(repeat_ms, duration_ms / 2);
    const std::unique_ptr<WebPMux, MuxDelete> moving(WebPMuxNew());
    WebPMuxFrameInfo whole{};
    whole.bitstream = data;
    whole.duration = duration_ms - repeat;
    whole.id = WEBP_CHUNK_ANMF;
    whole.dispose_method = WEBP_MUX_DISPOSE_NONE;
    whole.blend_method = WEBP_MUX_NO_BLEND;
    WebPMuxFrameInfo again = whole;
    again.bitstream = {pixel, pixel_size};
    again.duration = repeat;
    WebPMuxAnimParams params{};
    params.bgcolor = 0xFFFFFFFFu;  // the encoder's own
    params.loop_count = 0;
    WebPData animated;
    WebPDataInit(&animated);
    const bool ok = pixel_size > 0 && moving && WebPMuxPushFrame(moving.get(), &whole, 1) == WEBP_MUX_OK &&
                    WebPMuxPushFrame(moving.get(), &again, 1) == WEBP_MUX_OK &&
                    WebPMuxSetAnimationParams(moving.get(), &params) == WEBP_MUX_OK &&
                    WebPMuxAssemble(moving.get(), &animated) == WEBP_MUX_OK;
    WebPFree(pixel);
    if (!ok) return false;
    WebPDataClear(&data);
    data = animated;
    return true;
}

class WebpWriter final : public Writer {
public:
    WebpWriter(Shape shape, int fd) : Writer(std::move(shape)), fd_(fd) {}
    ~WebpWriter() override {
        if (encoder_) WebPAnimEncoderDelete(encoder_);
    }

    bool begin(std::string& error) {
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config_) || !WebPConfigLosslessPreset(&config_, 1)) {
            error = no_encoder;
            return false;
        }
        options.anim_params.loop_count = 0;  // over and over
        encoder_ = WebPAnimEncoderNew(shape().width, shape().height, &options);
        if (encoder_ == nullptr) {
            error = no_encoder;
            return false;
        }
        return true;
    }

private:
    bool change(std::uint64_t t_ns, std::string& error) override {
        const std::uint64_t ms = rounded(t_ns, ns_per_ms);
        if (ms <= shown_ms_) return true;
        if (!put(error)) return false;
        shown_ms_ = ms;
        return true;
    }

    bool end(std::uint64_t t_ns, std::string& error) override {
        if (!put(error)) return false;
        const std::uint64_t ms = std::max(rounded(t_ns, ns_per_ms), shown_ms_ + 1);
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(ms), nullptr) || !WebPAnimEncoderAssemble(encoder_, &data)) {
            error = WebPAnimEncoderGetError(encoder_);
            return false;
        }
        if (!keep_animated(data, argb(0), static_cast<int>(ms))) {
            WebPDataClear(&data);
            error = "the WebP muxer would not make the animation";
            return false;
        }
        error = write_all(fd_, data.bytes, data.size);
        WebPDataClear(&data);
        return error.empty();
    }

    // The frame shown now, from shown_ms_ on.
    bool put(std::string& error) {
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) {
            error = no_encoder;
            return false;
        }
        const int width = shape().width, height = shape().height;
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        if (!WebPPictureAlloc(&picture)) {
            error = "out of memory";
            return false;
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.argb[y * picture.argb_stride + x] = argb(static_cast<std::size_t>(y) * width + x);
        const bool ok = WebPAnimEncoderAdd(encoder_, &picture, static_cast<int>(shown_ms_), &config_);
        WebPPictureFree(&picture);
        if (!ok) error = WebPAnimEncoderGetError(encoder_);
        return ok;
    }

    // Pixel i of the frame shown now, as the encoder takes it.
    std::uint32_t argb(std::size_t i) const {
        const std::uint32_t p = shown()[i];
        if (shape().palette.empty()) return 0xFF000000u | p;
        return shape().transparent == p ? 0 : 0xFF000000u | shape().palette[p];
    }

    int fd_;
    WebPAnimEncoder* encoder_ = nullptr;
    WebPConfig config_{};
    std::uint64_t shown_ms_ = 0;  // when the frame shown now started
};

}  // namespace

std::unique_ptr<Writer> start_webp(int fd, Shape shape, std::string& error) {
    auto writer = std::make_unique<WebpWriter>(std::move(shape), fd);
    if (!writer->begin(error)) return nullptr;
    return writer;
}

}  // namespace moving_picture
