/*
 * Makes a repeatable set of 100 objects and turns it into the bytes of the .std, .inf and .dat
 * files. Pixels and flags are put into a fresh bank, whose image methods then give the file bytes,
 * so the fixtures share the model's layout. Flags are passed in apart from the pixels, which lets
 * a test make the two disagree.
 */
#include "bank_fixture.h"

#include <algorithm>

#include "pc/video.h"

namespace pixsheet_test {

Objects sample_objects() {
    Objects objects{};
    for (int k = 0; k < 100; ++k) {
        if (k % 9 == 4) continue;  // empty
        // 11 is odd, so i * 11 runs through 256 different values modulo 256 and such an object
        // holds each index exactly once.
        for (int i = 0; i < 256; ++i) objects[k][i] = static_cast<std::uint8_t>(k * 37 + i * 11);
    }
    objects[1].fill(0);
    objects[1][255] = 1;
    objects[2].fill(0);
    objects[2][0] = 200;
    return objects;
}

bool has_pixels(const Object& object) {
    return std::any_of(object.begin(), object.end(), [](auto v) { return v != 0; });
}

namespace {

bankfile::Bank bank_of(const Objects& objects, const std::array<bool, 100>& flags) {
    bankfile::Bank bank = bankfile::Bank::fresh();
    for (int k = 0; k < 100; ++k) {
        bank.records[k].pixels = objects[k];
        bank.records[k].flag = flags[k] ? 1 : 0;
    }
    return bank;
}

}  // namespace

std::vector<std::uint8_t> std_bytes(const Objects& objects) { return bank_of(objects, {}).std_image(); }

std::vector<std::uint8_t> inf_bytes(const Objects& objects, const std::array<bool, 100>& flags) {
    return bank_of(objects, flags).inf_image();
}

std::array<bool, 100> flags_by_pixels(const Objects& objects) {
    std::array<bool, 100> flags{};
    for (int k = 0; k < 100; ++k) flags[k] = has_pixels(objects[k]);
    return flags;
}

std::vector<std::uint8_t> dat_bytes(const std::array<bool, 100>& flags) {
    bankfile::Bank bank = bankfile::Bank::fresh();
    // Row r covers objects r * 10 to r * 10 + 9, so objcount lies between 0 and 10.
    for (int r = 0; r < 10; ++r)
        bank.rows[r].objcount = static_cast<std::int16_t>(std::count(flags.begin() + r * 10, flags.begin() + r * 10 + 10, true));
    bank.point_slots();
    return bank.dat_image();
}

const std::vector<pixels::Rgb>& vga_palette() {
    static const std::vector<pixels::Rgb> palette = [] {
        std::vector<pixels::Rgb> p;
        for (const auto& c : pc::default_palette_dac())
            p.push_back({pc::dac_to_8bit(c.r), pc::dac_to_8bit(c.g), pc::dac_to_8bit(c.b)});
        return p;
    }();
    return palette;
}

}  // namespace pixsheet_test
