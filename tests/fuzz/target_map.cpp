// Fuzz target: the .map reader, and the layout window drawn from the map it read. Whatever the
// text, every cell shows its object or nothing, and the current object stays in the bank.
#include <cstddef>
#include <cstdint>
#include <span>

#include "files.h"
#include "fuzz_machine.h"
#include "pixane.h"

namespace {

// Every object gets pixels of its own, none of them 0, so an empty cell cannot pass for one.
std::uint8_t object_pixel(int object, int i) { return static_cast<std::uint8_t>(1 + (object * 37 + i) % 255); }

bool set_up() {
    fuzzing::machine().set_mode(pc::VideoMode::graphics320x200);
    initarray();
    for (int k = 0; k < 100; ++k)
        for (int i = 0; i < 256; ++i) objrec(k / 10, k % 10).shp[i] = object_pixel(k, i);
    return true;
}

void fresh_map() {
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) layarr[x][y] = y < 50 ? -1 : 0;
}

// Where the window opens: picked from the input, so that every part of the map gets shown.
void pick_origin(std::span<const std::uint8_t> text) {
    unsigned h = 2166136261u;
    for (std::size_t i = 0; i < text.size() && i < 64; ++i) h = (h ^ text[i]) * 16777619u;
    lox = static_cast<std::int16_t>(h % 81);
    loy = static_cast<std::int16_t>((h >> 8) % 40);
}

void check_window() {
    const auto& frame = fuzzing::machine().video().pixels();
    int expected_object = 0;
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 20; ++c) {
            const int v = layarr[lox + c][loy + r];
            const bool shown = v >= 0 && v <= 99;
            if (shown) expected_object = v;
            for (int i = 0; i < 16; ++i)
                for (int k = 0; k < 16; ++k) {
                    const std::uint8_t got = frame[5120 * r + 16 * c + 320 * i + k];
                    fuzzing::check(got == (shown ? object_pixel(v, 16 * i + k) : 0),
                                   "a cell shows its object, and a cell outside 0..99 shows nothing");
                }
        }
    fuzzing::check(rw >= 0 && rw <= 9 && sp >= 0 && sp <= 9, "the current object stays in the bank");
    fuzzing::check(rw * 10 + sp == expected_object, "the current object is the last object shown");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = set_up();
    (void)ready;
    const std::span<const std::uint8_t> text(data, size);
    fresh_map();
    read_map_text(text);
    pick_origin(text);
    scrollx = 0;
    Current_Screen();
    check_window();
    return 0;
}
