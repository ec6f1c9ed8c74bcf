// A build made without giflib or libwebp: a moving picture says so instead of starting.
#include "moving_picture/formats.h"

namespace moving_picture {

namespace {
constexpr char not_built[] = "this build of pixane was made without giflib and libwebp";
}  // namespace

std::unique_ptr<Writer> start_gif(int, Shape, std::string& error) {
    error = not_built;
    return nullptr;
}

std::unique_ptr<Writer> start_webp(int, Shape, std::string& error) {
    error = not_built;
    return nullptr;
}

bool write_still_gif(int, const Shape&, std::span<const std::uint8_t>, std::string& error) {
    error = not_built;
    return false;
}

}  // namespace moving_picture
