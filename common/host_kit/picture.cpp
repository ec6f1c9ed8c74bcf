#include "host_kit/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
        h = hash_bytes(h, f.palette.data(), f.palette.size() * sizeof(pc::Rgb));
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

bool holds(const FrameCopy& copy, const pc::Frame& frame) {
    return copy.generation == frame.generation && copy.mode == frame.mode;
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
    // frames without waiting) the frame before is taken to have shown the same.
    const bool follows = count_ > 0 && index == last_index_ + 1;
    if (follows) newest_ = 1 - newest_;
    FrameCopy& newest = frames_[newest_];
    FrameCopy& before = frames_[1 - newest_];
    if (count_ == 0 || !holds(newest, frame)) {
        if (count_ > 0 && holds(before, frame))
            newest = before;
        else
            capture(newest, frame);
    }
    if (!follows && !holds(before, frame)) before = newest;
    count_ = std::min(count_ + 1, 2);
    last_index_ = index;
}

Picture::Key Picture::key() const {
    const std::uint64_t a = latest().content;
    const std::uint64_t b = previous().mode == latest().mode ? previous().content : a;
    return {std::min(a, b), std::max(a, b)};
}

void Picture::compose(pc::Image& out) const {
    pc::render(latest().frame(), out);
    const FrameCopy& before = previous();
    if (before.mode != latest().mode || before.content == latest().content) return;
    pc::render(before.frame(), scratch_);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = blend_pixels(out.pixels[i], scratch_.pixels[i]);
}

}  // namespace host_kit
