// Fuzz target: anim's reader of mirx1.std, and the tile screen drawn from what it read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "anim/anim.h"
#include "std_reader.h"

namespace {

bool set_up() {
    fuzzing::machine().set_mode(pc::VideoMode::graphics320x200);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static makes the set-up run on the first input only.
    static const bool ready = set_up();
    (void)ready;
    // Must come before the file is written, as its bare name is resolved in the current directory.
    const fuzzing::InScratchDirectory here;
    const std::span<const std::uint8_t> file(data, size);
    fuzzing::put_std_file("mirx1.std", file);
    // The objects outlive a call, so the last input's pixels must go first.
    std::memset(fshp, 0, sizeof fshp);
    fileread();
    for (std::size_t k = 0; k < 100; ++k)
        for (std::size_t i = 0; i < 256; ++i) {
            // An empty input leaves no file, and the zeros must stay. With 300 bytes, object 1 has
            // file bytes up to i = 43 and 255 from i = 44.
            const std::uint8_t want = size == 0 ? 0 : fuzzing::expected_std_pixel(file, k, i);
            fuzzing::check(fshp[k].shp[i] == want, "object k holds block k of the file, 255 past its end");
        }
    draw_screen();
    // Tile row 0, column 4 shows object 0; row 0, column 13 object 28.
    const auto& frame = fuzzing::machine().video().pixels();
    // Tiles are 16 pixels wide: 4 * 16 = 64 and 13 * 16 = 208.
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) {
            fuzzing::check(frame[320 * i + 64 + k] == fshp[0].shp[16 * i + k], "a code-2 tile shows object 0");
            fuzzing::check(frame[320 * i + 208 + k] == fshp[28].shp[16 * i + k], "a code-3 tile shows object 28");
        }
    // Run without a check on their result.
    copyfromltor();
    copypage();
    return 0;
}
