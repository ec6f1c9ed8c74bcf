#pragma once
// Moving pictures: animated GIF (giflib) and WebP (libwebp's animation encoder), written from a
// run of frames that each start at a time of the caller's clock. The captures of the hosts and
// pixsheet's animations both go through here; nothing of the emulated PC or of a host is in it.
//
// Time is kept as a viewer shows it: a frame equal to the one before adds only time, and the
// delays are counted from the picture's start in the format's own unit (GIF hundredths, WebP
// milliseconds), so that their sum never strays from the caller's clock by more than half of
// one. A picture that never changes still lasts as long as it was given.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moving_picture {

enum class Format { gif, webp };

// By the file's extension, .gif or .webp; none for any other.
std::optional<Format> format_for(const std::filesystem::path& path);

// GIF's pixel aspect byte a says that a pixel is (a + 15) / 64 as wide as it is high; 38 gives
// 0.83, the nearest to the 5:6 pixel of mode 0x13 on a 4:3 screen. WebP has no such field.
inline constexpr std::uint8_t gif_aspect_5_6 = 38;
// Browsers show a GIF frame shorter than 2 hundredths for a tenth of a second instead.
inline constexpr int gif_shortest_delay_cs = 2;

struct Shape {
    int width = 0;
    int height = 0;
    std::uint8_t gif_aspect_byte = 0;  // 0: the file says nothing of the pixels' shape
    // Frames of palette indices are shown in these 256 colours (0x00RRGGBB); with no palette
    // the frames are colours themselves. A GIF takes the palette as its global colour
    // table and each frame whole; a frame of colours is written as the rectangle that changed,
    // with a colour table of its own.
    std::vector<std::uint32_t> palette;
    // With a palette: the index that shows what lies behind the picture.
    std::optional<std::uint8_t> transparent;
};

// Errors are the reason alone, without the file's name ("No space left on device").
class Writer {
public:
    // Writes to the open descriptor `fd`, which stays open and the caller's to close. Nothing,
    // with `error` set, when the format cannot start.
    static std::unique_ptr<Writer> start(Format format, int fd, Shape shape, std::string& error);
    virtual ~Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The frame shown from `t_ns` on, width x height pixels row by row: colours (0x00RRGGBB)
    // when the shape has no palette, else palette indices. The first frame starts the picture;
    // a later one may not start before the one before it.
    bool add(std::uint64_t t_ns, std::span<const std::uint32_t> colours, std::string& error);
    bool add(std::uint64_t t_ns, std::span<const std::uint8_t> indices, std::string& error);
    // Ends the picture at `t_ns` and writes what is left; the descriptor may be closed then.
    bool finish(std::uint64_t t_ns, std::string& error);

protected:
    explicit Writer(Shape shape) : shape_(std::move(shape)) {}
    const Shape& shape() const { return shape_; }
    // The frame shown now: the latest one given.
    const std::vector<std::uint32_t>& shown() const { return shown_; }

    // The frame shown now ends at `t_ns` (counted from the first frame), and a different one
    // follows; or the picture ends there.
    virtual bool change(std::uint64_t t_ns, std::string& error) = 0;
    virtual bool end(std::uint64_t t_ns, std::string& error) = 0;

private:
    template <typename Pixel>
    bool add_pixels(std::uint64_t t_ns, std::span<const Pixel> pixels, std::string& error);

    Shape shape_;
    bool started_ = false;
    bool finished_ = false;
    std::uint64_t start_ns_ = 0;
    std::uint64_t latest_ns_ = 0;
    std::vector<std::uint32_t> shown_;
};

// A GIF's frames handed over one by one instead of written, each with the delay it shows for:
// for a platform whose own encoder writes the bytes (the page's). The frames and delays are
// those of a .gif written here (gif_delays.h).
class GifFrameSink {
public:
    virtual ~GifFrameSink() = default;
    // The frame, as Writer::add took it, shown for `delay_cs` hundredths.
    virtual bool frame(std::span<const std::uint32_t> pixels, int delay_cs, std::string& error) = 0;
    // The picture is whole.
    virtual bool end(std::string& error) = 0;
};
// A writer that hands its frames to `sink`, which must outlive it.
std::unique_ptr<Writer> start_gif_frames(Shape shape, GifFrameSink& sink, std::string& error);

// One picture without time (no loop, no delay), for a GIF that has nothing to move.
bool write_still_gif(int fd, const Shape& shape, std::span<const std::uint8_t> indices, std::string& error);

}  // namespace moving_picture
