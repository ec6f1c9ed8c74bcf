// Shows a screenshot as a VGA monitor showed it: whatever the picture's size (320 x 200 in
// graphics mode, 640 x 400 in text mode), it filled a 4:3 screen. Each output pixel is the
// average of the source area it covers, so whole-number factors (320 x 200 to 1600 x 1200 is
// 5 x 6) copy pixels exactly and the others blur only where a source pixel is split.
//
// Usage: shotscale IN.png OUT.png [WIDTH]     (the height is 3/4 of WIDTH, 1600 by default)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "png_files.h"

namespace {

struct Share {
    int source;
    double weight;
};

// For each output position, the source positions it covers and how much of each.
std::vector<std::vector<Share>> shares(int source_size, int output_size) {
    std::vector<std::vector<Share>> all(static_cast<std::size_t>(output_size));
    const double step = static_cast<double>(source_size) / output_size;
    for (int o = 0; o < output_size; ++o) {
        const double from = o * step;
        const double to = from + step;
        for (int s = static_cast<int>(std::floor(from)); s < source_size && s < to; ++s) {
            const double covered = std::min(to, s + 1.0) - std::max(from, static_cast<double>(s));
            if (covered > 1e-9) all[o].push_back({s, covered / step});
        }
    }
    return all;
}

docs::Picture scale(const docs::Picture& in, int width, int height) {
    const auto across = shares(in.width, width);
    const auto down = shares(in.height, height);
    docs::Picture out = docs::blank_picture(width, height, 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            for (const Share& v : down[y]) {
                for (const Share& h : across[x]) {
                    const std::uint8_t* p = in.at(h.source, v.source);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * h.weight * v.weight;
                }
            }
            std::uint8_t* q = out.at(x, y);
            for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(std::lround(std::min(sum[c], 255.0)));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: shotscale IN.png OUT.png [WIDTH]\n");
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[3]) : 1600;
    if (width < 4 || width % 4 != 0) {
        std::fprintf(stderr, "shotscale: WIDTH must be a positive multiple of 4\n");
        return 2;
    }
    const auto in = docs::read_rgb(argv[1]);
    if (!in) {
        std::fprintf(stderr, "shotscale: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!docs::write_png(argv[2], scale(*in, width, width * 3 / 4))) {
        std::fprintf(stderr, "shotscale: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
