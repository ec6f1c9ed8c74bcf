// The editor's icon: one object of a .std file as a square PNG, each pixel of the object a
// SIZE/16 square block in its default-palette colour. Colour 0 becomes transparent, so the
// object stands on whatever the desktop shows.
//
// Usage: objicon FILE.std OBJECT SIZE OUT.png     (OBJECT 0..99, SIZE a multiple of 16)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "pc/video.h"
#include "png_files.h"

namespace {

constexpr int object_side = 16;
constexpr int object_bytes = object_side * object_side;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: objicon FILE.std OBJECT SIZE OUT.png\n");
        return 2;
    }
    const int object = std::atoi(argv[2]);
    const int size = std::atoi(argv[3]);
    if (object < 0 || object > 99 || size < object_side || size % object_side != 0) {
        std::fprintf(stderr, "objicon: OBJECT must be 0..99 and SIZE a multiple of 16\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "objicon: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t start = static_cast<std::size_t>(object) * object_bytes;
    if (file.size() < start + object_bytes) {
        std::fprintf(stderr, "objicon: %s holds no object %d\n", argv[1], object);
        return 1;
    }

    const auto& dac = pc::default_palette_dac();
    const int block = size / object_side;
    docs::Picture icon = docs::blank_picture(size, size, 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const auto colour = static_cast<std::uint8_t>(file[start + (y / block) * object_side + x / block]);
            std::uint8_t* p = icon.at(x, y);
            p[0] = pc::dac_to_8bit(dac[colour].r);
            p[1] = pc::dac_to_8bit(dac[colour].g);
            p[2] = pc::dac_to_8bit(dac[colour].b);
            p[3] = colour == 0 ? 0 : 255;
        }
    }
    if (!docs::write_png(argv[4], icon)) {
        std::fprintf(stderr, "objicon: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
