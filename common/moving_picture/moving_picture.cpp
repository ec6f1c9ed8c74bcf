/*
 * Takes timed frames, checks them, and passes on only real changes to the format's own writer.
 * Writer::start checks the shape and picks the format; both add() overloads meet in add_pixels,
 * which holds the latest frame back in `shown_` until a different one arrives and then calls
 * change() with the time the held one ends. finish() calls end() for the last frame. Formats see
 * times counted from the first frame, never the caller's clock.
 */
#include "moving_picture/moving_picture.h"

#include <algorithm>
#include <type_traits>

#include "moving_picture/formats.h"

namespace moving_picture {

namespace {

constexpr std::size_t palette_size = 256;

// An empty string means the shape will do. 0xFFFF is the most that GIF's 16-bit width and height
// can hold.
std::string shape_problem(const Shape& shape) {
    if (shape.width <= 0 || shape.height <= 0 || shape.width > 0xFFFF || shape.height > 0xFFFF)
        return "a picture of " + std::to_string(shape.width) + " x " + std::to_string(shape.height) + " pixels";
    if (!shape.palette.empty() && shape.palette.size() != palette_size) return "a palette of other than 256 colours";
    if (shape.transparent && shape.palette.empty()) return "a transparent index without a palette";
    return {};
}

}  // namespace

std::optional<Format> format_for(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    // The comparison is exact: ".GIF" gives no format.
    if (ext == ".gif") return Format::gif;
    if (ext == ".webp") return Format::webp;
    return std::nullopt;
}

std::unique_ptr<Writer> Writer::start(Format format, int fd, Shape shape, std::string& error) {
    error = shape_problem(shape);
    if (!error.empty()) return nullptr;
    return format == Format::gif ? start_gif(fd, std::move(shape), error) : start_webp(fd, std::move(shape), error);
}

template <typename Pixel>
bool Writer::add_pixels(std::uint64_t t_ns, std::span<const Pixel> pixels, std::string& error) {
    const bool indexed = !shape_.palette.empty();
    if (indexed != std::is_same_v<Pixel, std::uint8_t>) {
        error = indexed ? "a frame of colours for a picture of palette indices" : "a frame of palette indices for a picture of colours";
        return false;
    }
    if (pixels.size() != static_cast<std::size_t>(shape_.width) * shape_.height) {
        error = "a frame of " + std::to_string(pixels.size()) + " pixels for a picture of " + std::to_string(shape_.width) +
                " x " + std::to_string(shape_.height);
        return false;
    }
    if (finished_) {
        error = "a frame after the end";
        return false;
    }
    // Equal times pass: the frame before then lasted no time at all.
    if (started_ && t_ns < latest_ns_) {
        error = "a frame before the one before it";
        return false;
    }
    if (!started_) {
        // The first frame only sets the origin; there is nothing before it to write.
        started_ = true;
        start_ns_ = t_ns;
    } else if (std::equal(pixels.begin(), pixels.end(), shown_.begin())) {
        latest_ns_ = t_ns;
        return true;
    } else if (!change(t_ns - start_ns_, error)) {
        return false;
    }
    latest_ns_ = t_ns;
    // Replaced only after change() has succeeded, since change() writes the old frame out of
    // `shown_`.
    shown_.assign(pixels.begin(), pixels.end());
    return true;
}

bool Writer::add(std::uint64_t t_ns, std::span<const std::uint32_t> colours, std::string& error) {
    return add_pixels(t_ns, colours, error);
}

bool Writer::add(std::uint64_t t_ns, std::span<const std::uint8_t> indices, std::string& error) {
    return add_pixels(t_ns, indices, error);
}

bool Writer::finish(std::uint64_t t_ns, std::string& error) {
    if (!started_ || finished_) {
        error = started_ ? "the picture has ended already" : "no frames";
        return false;
    }
    // Set before end() runs, so a finish that failed cannot be tried again.
    finished_ = true;
    // An end before the latest frame is moved up to it, which also keeps the unsigned subtraction
    // from wrapping.
    return end(std::max(t_ns, latest_ns_) - start_ns_, error);
}

}  // namespace moving_picture
