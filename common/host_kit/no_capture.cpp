// A build made without giflib or libwebp: a capture says so instead of starting.
#include "host_kit/capture_formats.h"

namespace host_kit {

namespace {
std::unique_ptr<Capture> not_built(const std::filesystem::path& path, std::string& error) {
    error = cannot_write_capture(path, "this build of pixane was made without giflib and libwebp");
    return nullptr;
}
}  // namespace

std::unique_ptr<Capture> start_gif(const std::filesystem::path& path, std::uint64_t, const pc::Frame&, std::string& error) {
    return not_built(path, error);
}

std::unique_ptr<Capture> start_webp(const std::filesystem::path& path, std::uint64_t, const pc::Frame&, std::string& error) {
    return not_built(path, error);
}

}  // namespace host_kit
