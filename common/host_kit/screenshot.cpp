/*
 * save_screenshot looks for the first unused numbered name, opens it and writes the frame there,
 * returning the path only when both the writing and the closing succeeded. Frames in 320 x 200
 * graphics mode go out with their own pixels and palette; other modes are first rendered to an
 * image.
 */
#include "host_kit/screenshot.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "file_commit/output_file.h"
#include "pc/render.h"
#include "png/png_writer.h"

namespace host_kit {

namespace {
constexpr int last_number = 9999;
}  // namespace

bool write_frame_png(std::FILE* stream, const pc::Frame& frame) {
    if (frame.mode == pc::VideoMode::graphics320x200)
        return pngio::write_indexed(stream, pc::graphics_width, pc::graphics_height, frame.pixels, frame.palette, true);
    pixels::Image image;
    pc::render(frame, image);
    return pngio::write_rgb(stream, image);
}

std::optional<std::filesystem::path> first_free_screenshot(const std::filesystem::path& dir, std::string_view program) {
    return first_free_name(dir, program, ".png");
}

std::optional<std::filesystem::path> first_free_name(const std::filesystem::path& dir, std::string_view program,
                                                     std::string_view ext) {
    for (int n = 1; n <= last_number; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "-%04d", n);
        std::filesystem::path candidate = dir / (std::string(program) + name + std::string(ext));
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as a
        // taken name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> save_screenshot(const std::filesystem::path& dir, std::string_view program,
                                                     const pc::Frame& frame) {
    auto path = first_free_screenshot(dir, program);
    if (!path) return std::nullopt;
    std::string why;
    std::FILE* stream = file_commit::fopen_output(path->string(), why);
    if (stream == nullptr) return std::nullopt;
    const bool written = write_frame_png(stream, frame);
    // fclose stands first so that the stream is closed even after a failed write. It also flushes
    // the last buffered bytes, so a full disk may show only here.
    if (std::fclose(stream) != 0 || !written) return std::nullopt;
    return path;
}

}  // namespace host_kit
