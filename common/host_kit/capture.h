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

#include "pc/frame.h"

namespace host_kit {

inline constexpr int capture_width = 640;
inline constexpr int capture_height = 400;
// GIF's pixel aspect byte for the 5:6 pixel of a 640 x 400 picture on a 4:3 screen:
// (38 + 15) / 64 = 0.83 (WebP has no such field).
inline constexpr std::uint8_t gif_aspect_byte = 38;
// Browsers show a GIF frame shorter than 2 hundredths for a tenth of a second instead.
inline constexpr int gif_shortest_delay_cs = 2;

class Capture {
public:
    // Creates `path` (.gif or .webp) and takes `frame`, the picture as it stands at `t_ns`, as
    // its first frame. Nothing, and `error` set to a line for the user, when it cannot.
    static std::unique_ptr<Capture> start(const std::filesystem::path& path, std::uint64_t t_ns, const pc::Frame& frame,
                                          std::string& error);
    virtual ~Capture() = default;

    // The frame that starts at `t_ns` (not before the one before). False, with `error` set,
    // once the file cannot be written.
    virtual bool add(std::uint64_t t_ns, const pc::Frame& frame, std::string& error) = 0;
    // Ends the picture at `t_ns` and closes the file. False, with `error` set, when it failed.
    virtual bool finish(std::uint64_t t_ns, std::string& error) = 0;

    const std::filesystem::path& path() const { return path_; }

protected:
    explicit Capture(std::filesystem::path path) : path_(std::move(path)) {}

private:
    std::filesystem::path path_;
};

// The run has ended at `t_ns` with the screen `last`, which no frame boundary may have shown
// yet (a program that switches back to text mode and ends at once): it is shown from the next
// boundary for one frame, and the capture ends there.
bool end_of_run(Capture& capture, std::uint64_t t_ns, const pc::Frame& last, std::string& error);

// The frame at capture size, each pixel 0x00RRGGBB.
void render_capture_frame(const pc::Frame& frame, std::vector<std::uint32_t>& out);

}  // namespace host_kit
