// The byte images of the data files. All of them are little-endian, as the bank is in memory.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "files.h"
#include "pixane.h"

namespace {

constexpr int rows = 10;
constexpr int positions = 10;
constexpr int map_side = 100;
constexpr std::size_t pixel_bytes = 256;

template <typename T>
void append_bytes(file_bytes& out, const T& value) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), first, first + sizeof(T));
}

// As "%d" of the DOS library: blanks first, an optional sign, then digits. False where the
// text holds no number; the value wraps to 16 bits as the DOS int did.
bool scan_int(std::span<const std::uint8_t> text, std::size_t& at, std::int16_t& value) {
    while (at < text.size() && std::isspace(text[at])) ++at;
    std::size_t i = at;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i >= text.size() || !std::isdigit(text[i])) return false;
    std::uint16_t magnitude = 0;
    for (; i < text.size() && std::isdigit(text[i]); ++i)
        magnitude = static_cast<std::uint16_t>(magnitude * 10 + (text[i] - '0'));
    value = static_cast<std::int16_t>(negative ? -magnitude : magnitude);
    at = i;
    return true;
}

}  // namespace

file_bytes map_text() {
    file_bytes text;
    text.reserve(map_side * map_side * 3);
    char digits[8];
    for (int y = 0; y < map_side; ++y) {
        for (int x = 0; x < map_side; ++x) {
            const auto end = std::to_chars(digits, digits + sizeof digits, layarr[x][y]).ptr;
            text.insert(text.end(), digits, end);
            text.push_back('\n');
        }
    }
    return text;
}

file_bytes std_image() {
    file_bytes image;
    image.reserve(rows * positions * pixel_bytes);
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < positions; ++s) {
            const fshape& record = objrec(r, s);
            image.insert(image.end(), record.shp, record.shp + pixel_bytes);
        }
    return image;
}

file_bytes inf_image() {
    file_bytes image;
    image.reserve(bank_bytes);
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < positions; ++s) append_bytes(image, objrec(r, s));
    return image;
}

file_bytes dat_image() {
    file_bytes image;
    image.reserve(sizeof animobjects);
    append_bytes(image, animobjects);
    return image;
}

void read_map_text(std::span<const std::uint8_t> text) {
    std::size_t at = 0;
    for (int y = 0; y < map_side; ++y)
        for (int x = 0; x < map_side; ++x)
            if (!scan_int(text, at, layarr[x][y])) return;
}

void read_dat_image(std::span<const std::uint8_t> image) {
    if (!image.empty()) std::memcpy(animobjects, image.data(), std::min(image.size(), sizeof animobjects));
    // The addresses in the file belonged to the editor that wrote it.
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < positions; ++s) pointslot(r, s);
}

void read_inf_image(std::span<const std::uint8_t> image) {
    std::size_t at = 0;
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < positions; ++s) {
            if (at >= image.size()) return;
            const std::size_t n = std::min(image.size() - at, sizeof(fshape));
            std::memcpy(&objrec(r, s), image.data() + at, n);
            at += n;
        }
}
