#include "host_kit/capture.h"

#include <algorithm>

#include "host_kit/capture_formats.h"
#include "pc/render.h"
#include "pc/timing.h"

namespace host_kit {

std::string cannot_write_capture(const std::filesystem::path& path, const std::string& why) {
    return path.string() + ": cannot write the capture (" + why + ")";
}

void render_capture_frame(const pc::Frame& frame, std::vector<std::uint32_t>& out) {
    static thread_local pc::Image image;
    pc::render(frame, image);
    out.resize(static_cast<std::size_t>(capture_width) * capture_height);
    if (image.width == capture_width && image.height == capture_height) {
        std::copy(image.pixels.begin(), image.pixels.end(), out.begin());
        return;
    }
    // 320 x 200: each pixel twice across and twice down
    for (int y = 0; y < capture_height; ++y) {
        const std::uint32_t* src = &image.pixels[static_cast<std::size_t>(y / 2) * image.width];
        std::uint32_t* dst = &out[static_cast<std::size_t>(y) * capture_width];
        for (int x = 0; x < capture_width; ++x) dst[x] = src[x / 2];
    }
}

bool end_of_run(Capture& capture, std::uint64_t t_ns, const pc::Frame& last, std::string& error) {
    const std::uint64_t next = pc::frame_at(t_ns) + 1;
    return capture.add(pc::frame_start_ns(next), last, error) && capture.finish(pc::frame_start_ns(next + 1), error);
}

std::unique_ptr<Capture> Capture::start(const std::filesystem::path& path, std::uint64_t t_ns, const pc::Frame& frame,
                                        std::string& error) {
    const std::string ext = path.extension().string();
    if (ext == ".gif") return start_gif(path, t_ns, frame, error);
    if (ext == ".webp") return start_webp(path, t_ns, frame, error);
    error = cannot_write_capture(path, "only .gif and .webp");
    return nullptr;
}

}  // namespace host_kit
