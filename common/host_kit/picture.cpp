#include "host_kit/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/render.h"

namespace host_kit {

namespace {

constexpr int linear_steps = 4096;

double srgb_to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double linear_to_srgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

struct LightTables {
    std::array<std::uint16_t, 256> to_linear{};  // 0 .. linear_steps - 1
    std::array<std::uint8_t, linear_steps> to_srgb{};
    LightTables() {
        for (int i = 0; i < 256; ++i)
            to_linear[i] = static_cast<std::uint16_t>(std::lround(srgb_to_linear(i / 255.0) * (linear_steps - 1)));
        for (int i = 0; i < linear_steps; ++i)
            to_srgb[i] = static_cast<std::uint8_t>(std::lround(linear_to_srgb(double(i) / (linear_steps - 1)) * 255));
    }
};

const LightTables& tables() {
    static const LightTables t;
    return t;
}

std::uint64_t hash_bytes(std::uint64_t h, const void* data, std::size_t n) {
    // 64-bit FNV-1a over 8-byte words, with a final mix: fast enough for 64000 bytes a frame.
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

std::uint64_t content_hash(const FrameCopy& f) {
    std::uint64_t h = 0xCBF29CE484222325ull ^ static_cast<std::uint64_t>(f.mode);
    if (f.mode == pc::VideoMode::graphics320x200) {
        h = hash_bytes(h, f.pixels.data(), f.pixels.size());
        h = hash_bytes(h, f.palette.data(), f.palette.size() * sizeof(pixels::Rgb));
    } else {
        h = hash_bytes(h, f.text.data(), f.text.size());
    }
    return h ^ (h >> 31);
}

}  // namespace

std::uint32_t blend_pixels(std::uint32_t a, std::uint32_t b) {
    if (a == b) return a;
    const LightTables& t = tables();
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int sum = t.to_linear[(a >> shift) & 0xFF] + t.to_linear[(b >> shift) & 0xFF];
        out |= std::uint32_t{t.to_srgb[(sum + 1) / 2]} << shift;
    }
    return out;
}

namespace {

// Whether the copy shows what the frame shows. The generation says so for a frame nobody has
// written since; a program that writes the same again (the editor prints its status lines on
// every pass, and its cursor comes back every other frame) is found out by the bytes, which
// costs a tenth of copying and hashing them again.
bool shows(FrameCopy& copy, const pc::Frame& frame) {
    if (copy.mode != frame.mode) return false;
    if (copy.generation == frame.generation) return true;
    const bool same = frame.mode == pc::VideoMode::graphics320x200
                          ? std::equal(frame.pixels.begin(), frame.pixels.end(), copy.pixels.begin()) &&
                                std::equal(frame.palette.begin(), frame.palette.end(), copy.palette.begin())
                          : std::equal(frame.text.begin(), frame.text.end(), copy.text.begin());
    if (same) copy.generation = frame.generation;
    return same;
}

void capture(FrameCopy& copy, const pc::Frame& frame) {
    copy.mode = frame.mode;
    copy.generation = frame.generation;
    if (frame.mode == pc::VideoMode::graphics320x200) {
        std::copy(frame.pixels.begin(), frame.pixels.end(), copy.pixels.begin());
        std::copy(frame.palette.begin(), frame.palette.end(), copy.palette.begin());
    } else {
        std::copy(frame.text.begin(), frame.text.end(), copy.text.begin());
    }
    copy.content = content_hash(copy);
}

}  // namespace

void Picture::add(std::uint64_t index, const pc::Frame& frame) {
    // A frame that follows the newest one pushes it back; after a gap (the program ran through
    // frames without waiting) the frame before is taken to have shown the same. The two copies
    // trade places rather than being copied: at rest the same two pictures come and go.
    const bool follows = count_ > 0 && index == last_index_ + 1;
    FrameCopy& newest = frames_[newest_];
    FrameCopy& other = frames_[1 - newest_];
    if (count_ == 0) {
        capture(newest, frame);
        other = newest;
    } else if (follows && shows(other, frame)) {
        // The one before last again (a blinking cursor; a still picture is in both): the last
        // becomes the one before.
        newest_ = 1 - newest_;
    } else if (shows(newest, frame)) {
        if (other.content != newest.content) other = newest;  // still: both frames are this one
    } else {
        capture(other, frame);
        newest_ = 1 - newest_;
        if (!follows) frames_[1 - newest_] = frames_[newest_];
    }
    count_ = std::min(count_ + 1, 2);
    last_index_ = index;
}

Picture::Identity Picture::identity() const {
    const std::uint64_t a = latest().content;
    const std::uint64_t b = previous().mode == latest().mode ? previous().content : a;
    return {std::min(a, b), std::max(a, b)};
}

void Picture::compose(pixels::Image& out) const {
    pc::render(latest().frame(), out);
    const FrameCopy& before = previous();
    if (before.mode != latest().mode || before.content == latest().content) return;
    pc::render(before.frame(), scratch_);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = blend_pixels(out.pixels[i], scratch_.pixels[i]);
}

}  // namespace host_kit
