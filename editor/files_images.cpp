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

// The .map's bytes one at a time: from memory, or from a stream without holding it.
struct SpanBytes {
    std::span<const std::uint8_t> text;
    std::size_t at = 0;
    int peek() const { return at < text.size() ? text[at] : EOF; }
    void take() { ++at; }
};

struct StreamBytes {
    std::FILE* stream;
    int next = std::fgetc(stream);
    int peek() const { return next; }
    void take() { next = std::fgetc(stream); }
};

// As "%d" of the DOS library: blanks first, an optional sign, then digits. False where the
// text holds no number; the value wraps to 16 bits as the DOS int did.
template <typename Bytes>
bool scan_int(Bytes& bytes, std::int16_t& value) {
    while (bytes.peek() != EOF && std::isspace(bytes.peek())) bytes.take();
    const bool negative = bytes.peek() == '-';
    if (bytes.peek() == '-' || bytes.peek() == '+') bytes.take();
    if (bytes.peek() == EOF || !std::isdigit(bytes.peek())) return false;
    std::uint16_t magnitude = 0;
    for (; bytes.peek() != EOF && std::isdigit(bytes.peek()); bytes.take())
        magnitude = static_cast<std::uint16_t>(magnitude * 10 + (bytes.peek() - '0'));
    value = static_cast<std::int16_t>(negative ? -magnitude : magnitude);
    return true;
}

template <typename Bytes>
void read_map(Bytes& bytes) {
    for (int y = 0; y < map_side; ++y)
        for (int x = 0; x < map_side; ++x)
            if (!scan_int(bytes, layarr[x][y])) return;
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
    SpanBytes bytes{text};
    read_map(bytes);
}

void read_map_stream(std::FILE* stream) {
    StreamBytes bytes{stream};
    read_map(bytes);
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
