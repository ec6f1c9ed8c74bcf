/*
 * Decodes a tile layer's text into exactly as many 32-bit gids as the caller expects. CSV is
 * parsed straight into numbers; base64 becomes bytes, passes through zlib or zstd if a compression
 * is given, and is then put together as little-endian words. The decompressors write to a buffer
 * one byte larger than the layer, so memory for their output follows the layer's size and not what
 * the stream unpacks to.
 */
#include "layer_data.h"

#include <zlib.h>
#include <zstd.h>

#include <array>
#include <charconv>
#include <memory>
#include <string>

#include "errors.h"

namespace pixsheet {

namespace {

constexpr std::size_t gid_bytes = 4;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string tiles(std::size_t n) { return std::to_string(n) + (n == 1 ? " tile" : " tiles"); }

[[noreturn]] void wrong_count(std::size_t found, std::size_t count) {
    throw InputError("the layer data holds " + tiles(found) + "; the layer has " + tiles(count));
}

// Gives only the limit: csv_gids and the decompressors stop at the excess without learning the
// full count.
[[noreturn]] void too_long(std::size_t count) {
    throw InputError("the layer data holds more than the layer's " + tiles(count));
}

// Value of each base64 character, -1 for those outside the alphabet. It is indexed through
// unsigned char, since a plain char may be negative.
constexpr std::array<std::int8_t, 256> base64_values = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return values;
}();

// Each character adds 6 bits at the low end, and a byte is taken off the top once 8 are held: "QQ"
// is 16 and 16, which gives byte 65 with 4 bits left over. Bits already used stay in `bits` and
// are cut off by the cast to a byte.
std::vector<std::uint8_t> from_base64(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t padding = 0;
    for (const char c : text) {
        if (is_blank(c)) continue;
        // Padding is only counted: it may be missing, but a character after it or a third '=' is
        // refused.
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = base64_values[static_cast<unsigned char>(c)];
        if (value < 0 || padding > 0) throw InputError("the layer data is not base64");
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> held));
        }
    }
    // Left-over bits are the padding of the last group; a whole character left over is not.
    if (held >= 6 || padding > 2) throw InputError("the layer data is not base64");
    return bytes;
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& packed, LayerCompression kind, std::size_t count) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header instead of its own.
    const int window_bits = kind == LayerCompression::gzip ? 16 + MAX_WBITS : MAX_WBITS;
    if (inflateInit2(&stream, window_bits) != Z_OK) throw InputError("out of memory");
    // Frees the inflate state on the throwing paths as well.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&stream, inflateEnd);
    // One byte more than the layer needs, to tell a stream that holds too much.
    std::vector<std::uint8_t> out(count * gid_bytes + 1);
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // All input and all room were given in one call, so anything but the stream's end is an error,
    // and a full buffer marks the one that is too long. For 2 tiles the buffer has 9 bytes; a
    // stream that ends at exactly 9 gets past here and is refused by its size in base64_gids.
    if (result != Z_STREAM_END) {
        if (stream.avail_out == 0) too_long(count);
        throw InputError(std::string("the layer data is not ") + (kind == LayerCompression::gzip ? "gzip" : "zlib") +
                         " data (" + (stream.msg ? stream.msg : "cut short") + ")");
    }
    out.resize(stream.total_out);
    return out;
}

std::vector<std::uint8_t> unzstd(const std::vector<std::uint8_t>& packed, std::size_t count) {
    const std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!context) throw InputError("out of memory");
    std::vector<std::uint8_t> out(count * gid_bytes + 1);
    ZSTD_inBuffer in{packed.data(), packed.size(), 0};
    ZSTD_outBuffer to{out.data(), out.size(), 0};
    // zstd returns 0 once a frame is complete. Starting at 1 makes empty input enter the loop and
    // be reported as cut short.
    std::size_t left = 1;
    while (in.pos < in.size || left != 0) {
        const std::size_t before_in = in.pos, before_out = to.pos;
        left = ZSTD_decompressStream(context.get(), &to, &in);
        if (ZSTD_isError(left))
            throw InputError(std::string("the layer data is not zstd data (") + ZSTD_getErrorName(left) + ")");
        // A full buffer is already one byte more than the layer takes.
        if (to.pos == to.size) too_long(count);
        // A call that neither reads nor writes would repeat for ever; with a frame still open, the
        // data ended too early.
        if (in.pos == before_in && to.pos == before_out) {
            if (left != 0) throw InputError("the layer data is not zstd data (cut short)");
            break;
        }
    }
    out.resize(to.pos);
    return out;
}

}  // namespace

LayerCompression layer_compression(std::string_view name) {
    if (name.empty()) return LayerCompression::none;
    if (name == "zlib") return LayerCompression::zlib;
    if (name == "gzip") return LayerCompression::gzip;
    if (name == "zstd") return LayerCompression::zstd;
    throw InputError("layer data compressed with '" + std::string(name) +
                     "', which pixsheet cannot read (zlib, gzip and zstd it can)");
}

// Takes gids and commas in turn with blanks between them. A comma after the last gid is accepted,
// so "1,2," holds two, but "1,,2" is refused, as are a minus sign and a number beyond 32 bits.
std::vector<std::uint32_t> csv_gids(std::string_view text, std::size_t count) {
    std::vector<std::uint32_t> gids;
    gids.reserve(count);
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto skip_blanks = [&] {
        while (p != end && is_blank(*p)) ++p;
    };
    skip_blanks();
    while (p != end) {
        std::uint32_t gid = 0;
        const auto [next, ec] = std::from_chars(p, end, gid);
        if (ec != std::errc{}) throw InputError("the layer's CSV data holds something other than a gid after " + tiles(gids.size()));
        if (gids.size() == count) too_long(count);
        gids.push_back(gid);
        p = next;
        skip_blanks();
        if (p == end) break;
        if (*p != ',') throw InputError("the layer's CSV data holds something other than a gid after " + tiles(gids.size()));
        ++p;
        skip_blanks();
    }
    if (gids.size() != count) wrong_count(gids.size(), count);
    return gids;
}

std::vector<std::uint32_t> base64_gids(std::string_view text, LayerCompression compression, std::size_t count) {
    std::vector<std::uint8_t> bytes = from_base64(text);
    switch (compression) {
        case LayerCompression::none: break;
        case LayerCompression::zlib:
        case LayerCompression::gzip: bytes = inflated(bytes, compression, count); break;
        case LayerCompression::zstd: bytes = unzstd(bytes, count); break;
    }
    // The order picks the message: for 2 tiles, 9 bytes are too many, 7 are not whole gids, and 4
    // are reported as 1 tile.
    if (bytes.size() > count * gid_bytes) too_long(count);
    if (bytes.size() % gid_bytes != 0)
        throw InputError("the layer data holds " + std::to_string(bytes.size()) + " bytes, not whole 32-bit gids");
    if (bytes.size() != count * gid_bytes) wrong_count(bytes.size() / gid_bytes, count);
    std::vector<std::uint32_t> gids(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* b = &bytes[i * gid_bytes];
        // Put together by shifts, so the host's byte order does not matter: bytes 1, 2, 0, 0 give
        // 513. Each byte is widened first, so that the top one is not shifted into an int's sign
        // bit.
        gids[i] = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
    }
    return gids;
}

}  // namespace pixsheet
