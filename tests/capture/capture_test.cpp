// Captures of headless runs, decoded again: GIF with giflib, WebP with libwebp's demuxer and
// animation decoder. What they show is held against the machine's frames (dumps and shots at
// frame boundaries) and their timing against the machine's clock.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <algorithm>
#include <array>

#include "host_kit/capture.h"
#include "moving_picture/moving_picture.h"
#include "pc/render.h"
#include "pc/timing.h"
#include "png/png_reader.h"
#include "support/files.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

constexpr int width = 640, height = 400;
constexpr std::uint64_t ms_ns = 1'000'000;

// One picture of a capture as a viewer shows it, 0x00RRGGBB, and until when (ms from the start).
struct Shown {
    std::vector<std::uint32_t> pixels;
    std::uint64_t until_ms = 0;
};

struct Gif {
    int aspect_byte = -1;
    std::vector<Shown> frames;
    std::vector<int> delays_cs;
};

Gif decode_gif(const fs::path& path) {
    Gif out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << path << ": " << GifErrorString(gif ? gif->Error : error);
        if (gif) DGifCloseFile(gif, &error);
        return out;
    }
    EXPECT_EQ(gif->SWidth, width);
    EXPECT_EQ(gif->SHeight, height);
    out.aspect_byte = gif->AspectByte;
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width) * height, 0);
    std::uint64_t cs = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        EXPECT_NE(map, nullptr);
        if (!map) break;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
                canvas[static_cast<std::size_t>(d.Top + y) * width + d.Left + x] =
                    (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
            }
        GraphicsControlBlock gcb{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        out.delays_cs.push_back(gcb.DelayTime);
        cs += static_cast<std::uint64_t>(gcb.DelayTime);
        out.frames.push_back({canvas, cs * 10});
    }
    DGifCloseFile(gif, &error);
    return out;
}

struct Webp {
    int frame_count = 0;
    std::vector<int> durations_ms;  // as the container gives them
    std::vector<Shown> frames;      // as the animation decoder composes them
};

Webp decode_webp(const fs::path& path) {
    const testing_support::Bytes bytes = testing_support::read_file(path);
    WebPData data{bytes.data(), bytes.size()};
    Webp out;
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr) {
        ADD_FAILURE() << path << " is no WebP file";
        return out;
    }
    EXPECT_EQ(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH), static_cast<std::uint32_t>(width));
    EXPECT_EQ(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT), static_cast<std::uint32_t>(height));
    EXPECT_NE(WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG, 0u);
    out.frame_count = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT));
    WebPIterator it;
    if (WebPDemuxGetFrame(demux, 1, &it)) {
        do out.durations_ms.push_back(it.duration);
        while (WebPDemuxNextFrame(&it));
        WebPDemuxReleaseIterator(&it);
    }
    WebPDemuxDelete(demux);

    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    EXPECT_NE(decoder, nullptr);
    while (decoder && WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) break;
        Shown s;
        s.pixels.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < s.pixels.size(); ++i)
            s.pixels[i] = (std::uint32_t{rgba[4 * i]} << 16) | (std::uint32_t{rgba[4 * i + 1]} << 8) | rgba[4 * i + 2];
        s.until_ms = static_cast<std::uint64_t>(timestamp);
        out.frames.push_back(std::move(s));
    }
    if (decoder) WebPAnimDecoderDelete(decoder);
    return out;
}

// A graphics-mode dump with the palette of a shot, at capture size (pixels doubled).
std::vector<std::uint32_t> graphics_picture(const std::vector<std::uint8_t>& dump, const pngio::Picture& shot) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    EXPECT_EQ(dump.size(), 64000u);
    if (dump.size() != 64000u) return out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t i = dump[static_cast<std::size_t>(y / 2) * 320 + x / 2];
            const pixels::Rgb c = shot.palette.at(i);
            out[static_cast<std::size_t>(y) * width + x] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        }
    return out;
}

// A shot of the text screen (red, green, blue, alpha).
std::vector<std::uint32_t> rgb_picture(const pngio::Picture& shot) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i + 3 < shot.pixels.size(); i += 4)
        out.push_back((std::uint32_t{shot.pixels[i]} << 16) | (std::uint32_t{shot.pixels[i + 1]} << 8) | shot.pixels[i + 2]);
    return out;
}

// The picture shown at `ms`.
const Shown* shown_at(const std::vector<Shown>& frames, std::uint64_t ms) {
    for (const Shown& s : frames)
        if (ms < s.until_ms) return &s;
    return nullptr;
}

testing_support::Run anim_run(const std::string& script) {
    const fs::path dir = testing_support::fresh_dir();
    for (const char* ext : {".std", ".map", ".inf", ".dat"})
        fs::copy_file(testing_support::build_dir() / "samples" / (std::string("mirx1") + ext), dir / (std::string("mirx1") + ext));
    return testing_support::run_script("anim", script, dir);
}

// anim: captured from the start for 140 frames (two seconds), with dumps of the frames around
// the middle and the end taken at their boundaries, stopped 2 ms after the last.
const std::string two_seconds =
    "frames 69\ndump a69\nframes 1\ndump a70\nframes 1\ndump a71\nframes 68\ndump b139\nframes 1\ndump b140\n"
    "shot palette.png\ncapture stop\nkey Space\n";
const std::uint64_t two_seconds_end_ns = pc::frame_start_ns(140) + 2 * ms_ns;

bool one_of(const std::vector<std::uint32_t>& shown, const std::vector<std::vector<std::uint32_t>>& frames) {
    return std::find(frames.begin(), frames.end(), shown) != frames.end();
}

}  // namespace

TEST(Capture, GifOfAnimKeepsTheMachinesTimeAndFrames) {
    const auto run = anim_run("capture anim.gif\n" + two_seconds);
    ASSERT_EQ(run.status, 0) << run.err;
    const Gif gif = decode_gif(run.dir / "anim.gif");
    ASSERT_FALSE(gif.frames.empty());
    EXPECT_EQ(gif.aspect_byte, 38);  // (38 + 15) / 64: the 5:6 pixel

    // No delay under 2 hundredths; anim moves every frame (14.3 ms), so a frame gives its time
    // to the next one only where the 2 hundredths demand it: no delay is longer than 3.
    int sum_cs = 0;
    for (int d : gif.delays_cs) {
        EXPECT_GE(d, 2);
        EXPECT_LE(d, 3);
        sum_cs += d;
    }
    const double end_ms = static_cast<double>(two_seconds_end_ns) / 1e6;
    EXPECT_NEAR(sum_cs * 10.0, end_ms, 10.0);
    EXPECT_GE(gif.frames.size(), static_cast<std::size_t>(end_ms / 30));

    // What it shows at a frame's time is that frame of the machine's, or, where one was merged
    // into the next, a neighbour.
    const auto palette = pngio::read_png_file(run.dir / "palette.png");
    ASSERT_TRUE(palette.ok) << palette.error;
    auto dump = [&](const char* name) { return graphics_picture(run.file(name), palette); };
    const Shown* middle = shown_at(gif.frames, pc::frame_start_ns(70) / ms_ns + 1);
    ASSERT_NE(middle, nullptr);
    EXPECT_TRUE(one_of(middle->pixels, {dump("a69"), dump("a70"), dump("a71")}));
    EXPECT_TRUE(one_of(gif.frames.back().pixels, {dump("b139"), dump("b140")}));
    EXPECT_NE(dump("a70"), dump("b140"));
}

TEST(Capture, WebpOfAnimHasEveryFrameInMilliseconds) {
    const auto run = anim_run("capture anim.webp\n" + two_seconds);
    ASSERT_EQ(run.status, 0) << run.err;
    const Webp webp = decode_webp(run.dir / "anim.webp");
    ASSERT_EQ(webp.durations_ms.size(), static_cast<std::size_t>(webp.frame_count));
    ASSERT_EQ(webp.frames.size(), static_cast<std::size_t>(webp.frame_count));
    // Every frame of the two seconds is there: each lasts one frame of the machine's, 14 or
    // 15 ms as the milliseconds fall, but the first (the picture at the start, which the first
    // frame does not change) and the last, cut by the stop.
    std::string durations;
    for (int d : webp.durations_ms) durations += std::to_string(d) + " ";
    EXPECT_GE(webp.frame_count, 139) << durations;
    int sum_ms = 0;
    for (std::size_t i = 0; i < webp.durations_ms.size(); ++i) {
        if (i > 0 && i + 1 < webp.durations_ms.size()) {
            EXPECT_TRUE(webp.durations_ms[i] == 14 || webp.durations_ms[i] == 15) << i << ": " << durations;
        }
        sum_ms += webp.durations_ms[i];
    }
    EXPECT_EQ(static_cast<std::uint64_t>(sum_ms), (two_seconds_end_ns + ms_ns / 2) / ms_ns);

    const auto palette = pngio::read_png_file(run.dir / "palette.png");
    ASSERT_TRUE(palette.ok) << palette.error;
    const Shown* middle = shown_at(webp.frames, pc::frame_start_ns(70) / ms_ns + 1);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->pixels, graphics_picture(run.file("a70"), palette));
    EXPECT_EQ(webp.frames.back().pixels, graphics_picture(run.file("b140"), palette));
}

TEST(Capture, FollowsTheEditorFromTextModeIntoGraphicsAndBack) {
    // The banner, the editor, the quit question, "Exit": the run ends in text mode, and the
    // capture with the screen the editor left.
    const std::string script =
        "capture session.webp\nframes 3\nshot banner.png\nkey Space\nwait 300\nframes 1\ndump editor\nshot editor.png\n"
        "wait 100\nkey Esc\nwait 100\nkey y\n";
    const auto run = testing_support::run_script("pixane", script);
    ASSERT_EQ(run.status, 0) << run.err;
    const Webp webp = decode_webp(run.dir / "session.webp");
    ASSERT_GE(webp.frames.size(), 3u);

    const auto banner = pngio::read_png_file(run.dir / "banner.png");
    const auto editor = pngio::read_png_file(run.dir / "editor.png");
    ASSERT_TRUE(banner.ok && editor.ok) << banner.error << editor.error;
    ASSERT_EQ(banner.width, 640);
    const auto banner_picture = rgb_picture(banner);
    const auto editor_picture = graphics_picture(run.file("editor"), editor);
    bool banner_shown = false, editor_shown = false;
    for (const Shown& s : webp.frames) {
        banner_shown = banner_shown || s.pixels == banner_picture;
        editor_shown = editor_shown || s.pixels == editor_picture;
    }
    EXPECT_TRUE(banner_shown);
    EXPECT_TRUE(editor_shown);

    // The last picture is the text screen "Exit" went to: text colours only, and not black.
    const Shown& last = webp.frames.back();
    EXPECT_NE(last.pixels, banner_picture);
    EXPECT_NE(last.pixels, editor_picture);
    std::vector<std::uint32_t> text_colours;
    for (int i = 0; i < 16; ++i) {
        const pixels::Rgb c = pc::text_colour(i);
        text_colours.push_back((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
    }
    bool only_text_colours = true, lit = false;
    for (std::uint32_t p : last.pixels) {
        only_text_colours = only_text_colours && std::find(text_colours.begin(), text_colours.end(), p) != text_colours.end();
        lit = lit || p != 0;
    }
    EXPECT_TRUE(only_text_colours);
    EXPECT_TRUE(lit);
}

TEST(Capture, AFileThatCannotBeWrittenStopsTheRunWithStatus2) {
    const fs::path dir = testing_support::fresh_dir();
    fs::create_directories(dir / "taken.gif");
    fs::create_directories(dir / "taken.webp");
    for (const std::string target : {"taken.gif", "taken.webp", "no/such/dir/a.gif", "no/such/dir/a.webp"}) {
        const auto run = testing_support::run_script("pixane", "capture " + target + "\nwait 500\nkey Space\n", dir);
        EXPECT_EQ(run.status, 2) << target;
        EXPECT_NE(run.err.find(target + ": cannot write the capture"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // A capture that is neither is refused with the script, before the program starts.
    const auto run = testing_support::run_script("pixane", "capture film.avi\n", dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(":1: 'capture' writes a .gif or a .webp file"), std::string::npos) << run.err;
}

// A picture that lasts less than the file can tell (the start of a capture just before a frame
// boundary) gives way to the one after it.
TEST(Capture, OfTwoPicturesWithinOneTickTheLaterStays) {
    std::array<std::uint8_t, pc::frame_bytes> black{}, red{};
    red.fill(1);
    const std::array<std::uint8_t, pc::text_bytes> text{};
    std::array<pixels::Rgb, 256> palette{};
    palette[1] = {255, 0, 0};
    const pc::Frame dark{pc::VideoMode::graphics320x200, black, text, palette, 1};
    const pc::Frame lit{pc::VideoMode::graphics320x200, red, text, palette, 2};
    std::vector<std::uint32_t> dark_picture, lit_picture;
    host_kit::render_capture_frame(dark, dark_picture);
    host_kit::render_capture_frame(lit, lit_picture);

    const fs::path dir = testing_support::fresh_dir();
    for (const std::string name : {"tick.gif", "tick.webp"}) {
        std::string error;
        auto capture = host_kit::Capture::start(dir / name, 0, dark, error);
        ASSERT_TRUE(capture) << error;
        // Lit 0.3 ms on, dark again three frames later, to the end at 100 ms.
        ASSERT_TRUE(capture->add(300'000, lit, error)) << error;
        ASSERT_TRUE(capture->add(pc::frame_start_ns(3), dark, error)) << error;
        ASSERT_TRUE(capture->finish(100 * ms_ns, error)) << error;
        capture.reset();
        const std::vector<Shown> frames = name.ends_with(".gif") ? decode_gif(dir / name).frames : decode_webp(dir / name).frames;
        ASSERT_EQ(frames.size(), 2u) << name;
        EXPECT_EQ(frames[0].pixels, lit_picture) << name;
        EXPECT_EQ(frames[1].pixels, dark_picture) << name;
        EXPECT_EQ(frames[1].until_ms, 100u) << name;
    }
}

// The page writes a capture's bytes with an encoder of its own; the frames and delays it is handed
// are those of the .gif written here, whatever the frames' times.
TEST(Capture, FramesHandedOverAreThoseOfTheGif) {
    std::array<std::uint8_t, pc::frame_bytes> black{}, red{};
    red.fill(1);
    const std::array<std::uint8_t, pc::text_bytes> text{};
    std::array<pixels::Rgb, 256> palette{};
    palette[1] = {255, 0, 0};
    const pc::Frame frames[] = {{pc::VideoMode::graphics320x200, black, text, palette, 1},
                                {pc::VideoMode::graphics320x200, red, text, palette, 2}};
    struct Case {
        const char* what;
        std::vector<std::uint64_t> changes_ns;  // from 0 on, the frames alternate
        std::uint64_t end_ns;
    };
    const Case cases[] = {
        {"a picture too short to show", {0, 300'000, pc::frame_start_ns(3)}, 100 * ms_ns},
        {"a picture that never changes", {0}, 1001 * ms_ns},
        {"a last picture too short to show", {0, 100 * ms_ns}, 104 * ms_ns},
        {"a change every frame", {0, pc::frame_start_ns(1), pc::frame_start_ns(2), pc::frame_start_ns(3),
                                  pc::frame_start_ns(4), pc::frame_start_ns(5), pc::frame_start_ns(6)},
         pc::frame_start_ns(7)},
    };
    struct Sink final : moving_picture::GifFrameSink {
        std::vector<std::vector<std::uint32_t>> pictures;
        std::vector<int> delays_cs;
        bool ended = false;
        bool frame(std::span<const std::uint32_t> pixels, int delay_cs, std::string&) override {
            pictures.emplace_back(pixels.begin(), pixels.end());
            delays_cs.push_back(delay_cs);
            return true;
        }
        bool end(std::string&) override { return ended = true; }
    };
    const fs::path dir = testing_support::fresh_dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        Sink sink;
        auto file = host_kit::Capture::start(dir / "case.gif", 0, frames[0], error);
        auto handed = host_kit::Capture::start_frames("case.gif", sink, 0, frames[0], error);
        ASSERT_TRUE(file && handed) << error;
        for (std::size_t i = 1; i < c.changes_ns.size(); ++i) {
            ASSERT_TRUE(file->add(c.changes_ns[i], frames[i % 2], error)) << error;
            ASSERT_TRUE(handed->add(c.changes_ns[i], frames[i % 2], error)) << error;
        }
        ASSERT_TRUE(file->finish(c.end_ns, error)) << error;
        ASSERT_TRUE(handed->finish(c.end_ns, error)) << error;
        file.reset();
        const Gif gif = decode_gif(dir / "case.gif");
        EXPECT_TRUE(sink.ended);
        EXPECT_EQ(sink.delays_cs, gif.delays_cs);
        ASSERT_EQ(sink.pictures.size(), gif.frames.size());
        for (std::size_t i = 0; i < gif.frames.size(); ++i) EXPECT_EQ(sink.pictures[i], gif.frames[i].pixels) << i;
    }
}

// num's first prompt stands still for as long as it waits for a key: the capture of it is one
// picture, which still lasts the time it was captured for. A file of one frame would be a still
// picture, which says nothing of time: both formats show the same picture twice.
TEST(Capture, AScreenThatDoesNotChangeKeepsItsTime) {
    const std::string held = "frames 10\ncapture still.EXT\nwait 1000\ncapture stop\ndump prompt\nshot prompt.png\nkey Space\nwait 20000\nkey Space\n";
    const auto run_with = [&](const std::string& ext) {
        std::string script = held;
        script.replace(script.find("EXT"), 3, ext);
        return testing_support::run_script("num", script);
    };
    // The capture starts at frame 10 and stops 1001 ms later: 1 ms for its own line, then the wait.
    const auto webp_run = run_with("webp");
    ASSERT_EQ(webp_run.status, 0) << webp_run.err;
    const auto prompt = pngio::read_png_file(webp_run.dir / "prompt.png");
    ASSERT_TRUE(prompt.ok) << prompt.error;
    const Webp webp = decode_webp(webp_run.dir / "still.webp");
    ASSERT_EQ(webp.frame_count, 2);
    EXPECT_EQ(webp.durations_ms[0] + webp.durations_ms[1], 1001);
    EXPECT_GT(webp.durations_ms[1], 10) << "browsers slow a frame of 10 ms or less";
    ASSERT_EQ(webp.frames.size(), 2u);
    EXPECT_EQ(webp.frames[0].pixels, graphics_picture(webp_run.file("prompt"), prompt));
    EXPECT_EQ(webp.frames[1].pixels, webp.frames[0].pixels);

    const auto gif_run = run_with("gif");
    ASSERT_EQ(gif_run.status, 0) << gif_run.err;
    const Gif gif = decode_gif(gif_run.dir / "still.gif");
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.delays_cs[0] + gif.delays_cs[1], 100);
    EXPECT_GE(gif.delays_cs[1], 2);
    EXPECT_EQ(gif.frames[0].pixels, gif.frames[1].pixels);
    EXPECT_EQ(gif.frames[0].pixels, webp.frames[0].pixels) << "the same picture in both";
}
