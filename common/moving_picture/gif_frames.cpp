// GIF frames handed to a sink (moving_picture.h): the rules of gif_delays.h, no file of its own.
#include <algorithm>

#include "moving_picture/gif_delays.h"
#include "moving_picture/moving_picture.h"

namespace moving_picture {

namespace {

// Each call from Writer becomes zero, one or two calls to the sink: `delays_` turns the time into
// delays, and `write` hands over the frame still in shown().
class GifFrames final : public Writer {
public:
    GifFrames(Shape shape, GifFrameSink& sink) : Writer(std::move(shape)), sink_(sink) {}

private:
    bool change(std::uint64_t t_ns, std::string& error) override {
        const auto delay = delays_.change(t_ns);
        // No delay counts as success: the frame is dropped, and since nothing is added to
        // `delays_`, the next frame's delay covers its time too.
        return !delay || write(*delay, error);
    }

    bool end(std::uint64_t t_ns, std::string& error) override {
        for (const std::uint64_t delay : delays_.end(t_ns))
            if (!write(delay, error)) return false;
        return sink_.end(error);
    }

    bool write(std::uint64_t delay_cs, std::string& error) {
        if (!sink_.frame(shown(), static_cast<int>(std::min<std::uint64_t>(delay_cs, 65535)), error)) return false;
        // Counted only once the sink has taken the frame, and in full even where the sink was
        // given the cap of 65535.
        delays_.written(delay_cs);
        return true;
    }

    GifFrameSink& sink_;
    GifDelays delays_;
};

}  // namespace

std::unique_ptr<Writer> start_gif_frames(Shape shape, GifFrameSink& sink, std::string& error) {
    // With a palette, shown() would hold indices, which the sink would take for 0x00RRGGBB.
    if (!shape.palette.empty()) {
        error = "frames handed over are colours";
        return nullptr;
    }
    if (shape.width <= 0 || shape.height <= 0) {
        error = "a picture of " + std::to_string(shape.width) + " x " + std::to_string(shape.height) + " pixels";
        return nullptr;
    }
    return std::make_unique<GifFrames>(std::move(shape), sink);
}

}  // namespace moving_picture
