/*
 * Turns palette pictures into writers that are run later, with a file descriptor. Each writer owns
 * its pictures, moved into the lambda, so the caller's may be gone by then. A failure comes back
 * as text and success as an empty string.
 */
#include "animation_file.h"

#include <cmath>
#include <string>

namespace pixsheet {

namespace {

moving_picture::Shape shape_of(const IndexedImage& picture, std::optional<std::uint8_t> transparent) {
    moving_picture::Shape shape;
    shape.width = picture.width;
    shape.height = picture.height;
    shape.gif_aspect_byte = moving_picture::gif_aspect_5_6;
    for (const pixels::Rgb& c : default_palette()) shape.palette.push_back(pixels::packed(c));
    shape.transparent = transparent;
    return shape;
}

// Rounds to the nearest nanosecond, as a product that falls just short of a whole number would
// lose one if it were cut off.
std::uint64_t ns_of(double ms) { return static_cast<std::uint64_t>(std::llround(ms * 1e6)); }

}  // namespace

Animation evenly_timed(std::vector<IndexedImage> frames, double frame_ms) {
    Animation animation;
    for (std::size_t i = 0; i < frames.size(); ++i) animation.start_ms.push_back(frame_ms * static_cast<double>(i));
    // The end is where one more frame would start: three frames of 100 ms start at 0, 100 and 200
    // and end at 300. It is worked out before the frames are moved away.
    animation.end_ms = frame_ms * static_cast<double>(frames.size());
    animation.frames = std::move(frames);
    return animation;
}

OutputFiles::Writer animation_file(moving_picture::Format format, Animation animation) {
    return [format, animation = std::move(animation)](int fd) -> std::string {
        // The shape is taken from the first frame, so there has to be one.
        if (animation.frames.empty()) return "no frames";
        std::string error;
        auto writer = moving_picture::Writer::start(
            format, fd, shape_of(animation.frames.front(), animation.transparent), error);
        if (!writer) return "cannot write it (" + error + ")";
        for (std::size_t i = 0; i < animation.frames.size(); ++i)
            if (!writer->add(ns_of(animation.start_ms[i]), std::span<const std::uint8_t>(animation.frames[i].pixels), error))
                return "cannot write it (" + error + ")";
        // No later frame follows the last one, so this time is what says how long it stays.
        if (!writer->finish(ns_of(animation.end_ms), error)) return "cannot write it (" + error + ")";
        return {};
    };
}

OutputFiles::Writer still_gif_file(IndexedImage picture) {
    return [picture = std::move(picture)](int fd) -> std::string {
        std::string error;
        if (!moving_picture::write_still_gif(fd, shape_of(picture, std::nullopt), picture.pixels, error))
            return "cannot write it (" + error + ")";
        return {};
    };
}

}  // namespace pixsheet
