/*
 * Reduces a picture to one line, its hash and its byte count, and compares that line with the
 * pinned file. With PIXANE_REPIN set to exactly "1" the line is written instead and nothing is
 * compared.
 */
#include "support/pinned.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace testing_support {

namespace {

std::filesystem::path pin_file(const std::string& name) { return data_file("pinned/" + name + ".hash"); }

}  // namespace

std::string picture_hash(const Bytes& bytes) {
    std::uint64_t h = 0xcbf29ce484222325u;
    // Xor before multiply is the 1a order, and the product wraps at 64 bits; changing either would
    // invalidate the stored pins.
    for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3u;
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    // Filled from the last digit back, so leading zeros stay: 0x2f gives fourteen zeros, then 2f.
    for (int i = 15; i >= 0; --i, h >>= 4) hex[static_cast<std::size_t>(i)] = digits[h & 0xF];
    return hex;
}

void expect_pinned(const std::string& name, const Bytes& bytes) {
    const std::string now = picture_hash(bytes) + " " + std::to_string(bytes.size()) + "\n";
    const char* repin = std::getenv("PIXANE_REPIN");
    if (repin != nullptr && std::strcmp(repin, "1") == 0) {
        std::filesystem::create_directories(pin_file(name).parent_path());
        EXPECT_TRUE(write_file(pin_file(name), now)) << "cannot write " << pin_file(name);
        return;
    }
    const std::string pinned = text_file(pin_file(name));
    EXPECT_EQ(now, pinned) << "the picture \"" << name << "\" is not the one pinned in " << pin_file(name)
                           << (pinned.empty() ? " (there is none yet)" : "")
                           << "; if the change is meant: PIXANE_REPIN=1 ctest -R <this test>, then commit the file";
}

}  // namespace testing_support
