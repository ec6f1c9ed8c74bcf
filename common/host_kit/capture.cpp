/*
 * Feeds the machine's frames to a moving-picture writer, each scaled to one size. start and
 * start_frames make a Capture and add its first frame; add takes the later ones, and finish ends
 * the picture and closes the file if there is one. Failures come back as a message that already
 * names the file. Once finish has run the writer is gone, so neither add nor finish may be called
 * again.
 */
#include "host_kit/capture.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_commit/output_file.h"
#include "pc/render.h"
#include "pc/timing.h"

namespace host_kit {

namespace {

// The line for the user: "FILE: cannot write the capture (why)".
std::string cannot_write_capture(const std::filesystem::path& path, const std::string& why) {
    return path.string() + ": cannot write the capture (" + why + ")";
}

// Every frame at capture size, with the 5:6 pixel.
moving_picture::Shape capture_shape() {
    moving_picture::Shape shape;
    shape.width = capture_width;
    shape.height = capture_height;
    shape.gif_aspect_byte = capture_gif_aspect_byte;
    return shape;
}

}  // namespace

void render_capture_frame(const pc::Frame& frame, std::vector<std::uint32_t>& out) {
    // Kept between calls on a thread, so that its storage can be used again for the next frame.
    static thread_local pixels::Image image;
    pc::render(frame, image);
    out.resize(static_cast<std::size_t>(capture_width) * capture_height);
    if (image.width == capture_width && image.height == capture_height) {
        std::copy(image.pixels.begin(), image.pixels.end(), out.begin());
        return;
    }
    // 320 x 200: each pixel twice across and twice down
    for (int y = 0; y < capture_height; ++y) {
        // Halving the coordinates picks the source pixel: the one at (5, 3) comes from (2, 1), and
        // (639, 399) from (319, 199).
        const std::uint32_t* src = &image.pixels[static_cast<std::size_t>(y / 2) * image.width];
        std::uint32_t* dst = &out[static_cast<std::size_t>(y) * capture_width];
        for (int x = 0; x < capture_width; ++x) dst[x] = src[x / 2];
    }
}

bool end_of_run(Capture& capture, std::uint64_t t_ns, const pc::Frame& last, std::string& error) {
    // A run that ends inside frame 4 shows its last screen from the start of frame 5 to the start
    // of frame 6. If add fails, finish is skipped and the error from add stands.
    const std::uint64_t next = pc::frame_at(t_ns) + 1;
    return capture.add(pc::frame_start_ns(next), last, error) && capture.finish(pc::frame_start_ns(next + 1), error);
}

Capture::Capture(std::filesystem::path path, int fd, std::unique_ptr<moving_picture::Writer> writer)
    : path_(std::move(path)), fd_(fd), writer_(std::move(writer)) {}

Capture::~Capture() {
    // The writer was started on this descriptor, so it goes before the descriptor is closed. After
    // finish fd_ is -1 and nothing is closed twice.
    writer_.reset();
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<Capture> Capture::start(const std::filesystem::path& path, std::uint64_t t_ns, const pc::Frame& frame,
                                        std::string& error) {
    // Settled before the file is opened, so a wrong extension neither creates nor empties a file.
    const auto format = moving_picture::format_for(path);
    if (!format) {
        error = cannot_write_capture(path, "only .gif and .webp");
        return nullptr;
    }
    // Created or emptied as any output is (file_commit/output_file.h), readable by all as any
    // file the user makes.
    std::string why;
    const int fd = file_commit::open_output(path.string(), why);
    if (fd < 0) {
        error = cannot_write_capture(path, why);
        return nullptr;
    }
    auto writer = moving_picture::Writer::start(*format, fd, capture_shape(), error);
    if (!writer) {
        ::close(fd);
        error = cannot_write_capture(path, error);
        return nullptr;
    }
    auto capture = std::make_unique<Capture>(path, fd, std::move(writer));
    // add has already put the file name into the error, so it is not wrapped again. The descriptor
    // now belongs to the capture, whose destructor closes it on this return.
    if (!capture->add(t_ns, frame, error)) return nullptr;
    return capture;
}

std::unique_ptr<Capture> Capture::start_frames(const std::filesystem::path& name, CaptureFrameSink& sink,
                                               std::uint64_t t_ns, const pc::Frame& frame, std::string& error) {
    auto writer = moving_picture::start_gif_frames(capture_shape(), sink, error);
    if (!writer) {
        error = cannot_write_capture(name, error);
        return nullptr;
    }
    // With -1 for the descriptor, finish and the destructor have no file to close.
    auto capture = std::make_unique<Capture>(name, -1, std::move(writer));
    if (!capture->add(t_ns, frame, error)) return nullptr;
    return capture;
}

bool Capture::add(std::uint64_t t_ns, const pc::Frame& frame, std::string& error) {
    render_capture_frame(frame, rendered_);
    if (writer_->add(t_ns, std::span<const std::uint32_t>(rendered_), error)) return true;
    error = cannot_write_capture(path_, error);
    return false;
}

bool Capture::finish(std::uint64_t t_ns, std::string& error) {
    bool ok = writer_->finish(t_ns, error);
    writer_.reset();
    const int fd = fd_;
    fd_ = -1;
    // The file is closed even when the writer failed, but a close error is reported only if the
    // writer succeeded, so the first cause is the one the user sees.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) error = cannot_write_capture(path_, error);
    return ok;
}

}  // namespace host_kit
