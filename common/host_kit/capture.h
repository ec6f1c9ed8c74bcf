#pragma once
// A moving picture of a run: every frame the machine presents, from the start of the capture to
// its end, written as an animated GIF or WebP (chosen by the file's extension).
//
// Frames are 640 x 400 whatever the mode, so that text mode and graphics share one size (a
// graphics pixel is drawn 2 x 2). Frames equal to the one before add nothing but time. Times
// are the machine's: a capture of a headless run is as exact as one of a window's.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "moving_picture/moving_picture.h"
#include "pc/frame.h"

namespace host_kit {

inline constexpr int capture_width = 640;
inline constexpr int capture_height = 400;
// A GIF's pixel aspect byte for the 5:6 pixel of mode 0x13, which a 640 x 400 picture has too.
inline constexpr std::uint8_t capture_gif_aspect_byte = moving_picture::gif_aspect_5_6;

// Where a capture's frames go for a platform that writes the GIF's bytes itself (the page).
using CaptureFrameSink = moving_picture::GifFrameSink;

// The picture, its timing and its files are the moving-picture writer's (common/moving_picture),
// shared with pixsheet; a capture gives it the machine's frames at capture size and the
// machine's times.
class Capture {
public:
    // Creates `path` (.gif or .webp) and takes `frame`, the picture as it stands at `t_ns`, as
    // its first frame. Nothing, and `error` set to a line for the user, when it cannot.
    static std::unique_ptr<Capture> start(const std::filesystem::path& path, std::uint64_t t_ns, const pc::Frame& frame,
                                          std::string& error);
    // As start, but the GIF's frames go to `sink` (which outlives the capture) rather than to a
    // file: for a platform that writes the bytes itself (the page); `name` is what its file is
    // to be called.
    static std::unique_ptr<Capture> start_frames(const std::filesystem::path& name, CaptureFrameSink& sink,
                                                 std::uint64_t t_ns, const pc::Frame& frame, std::string& error);
    // What start made: the file open on `fd`, which the capture closes (none: -1).
    Capture(std::filesystem::path path, int fd, std::unique_ptr<moving_picture::Writer> writer);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // The frame that starts at `t_ns` (not before the one before). False, with `error` set,
    // once the file cannot be written.
    bool add(std::uint64_t t_ns, const pc::Frame& frame, std::string& error);
    // Ends the picture at `t_ns` and closes the file. False, with `error` set, when it failed.
    bool finish(std::uint64_t t_ns, std::string& error);

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_;
    std::unique_ptr<moving_picture::Writer> writer_;
    std::vector<std::uint32_t> rendered_;
};

// The run has ended at `t_ns` with the screen `last`, which no frame boundary may have shown
// yet (a program that switches back to text mode and ends at once): it is shown from the next
// boundary for one frame, and the capture ends there.
bool end_of_run(Capture& capture, std::uint64_t t_ns, const pc::Frame& last, std::string& error);

// The frame at capture size, each pixel 0x00RRGGBB.
void render_capture_frame(const pc::Frame& frame, std::vector<std::uint32_t>& out);

}  // namespace host_kit
