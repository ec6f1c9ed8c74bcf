/*
 * Copies text for display, passing printable ASCII and well-formed UTF-8 through and spelling out
 * every other byte in hex. for_terminal walks the bytes once and asks sequence_length about those
 * from 0x80 up.
 */
#include "terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace pixsheet {

namespace {

// The length of the UTF-8 sequence at `at`, 0 when it is none (a stray byte, an overlong or
// cut-short sequence, a surrogate, past U+10FFFF).
std::size_t sequence_length(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t n = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) n = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4, code = lead & 0x07;
    else return 0;
    // Checked before any following byte is read; `at` is inside the text, so the subtraction
    // cannot wrap.
    if (s.size() - at < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // The smallest code each length may carry, indexed by n: E0 80 80 decodes to 0, below 0x800,
    // and is refused as overlong.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code >= 0x80 && code <= 0x9F) return 0;  // C1 controls: CSI is 0x9B
    return n;
}

}  // namespace

std::string for_terminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        if (const std::size_t n = c >= 0x80 ? sequence_length(text, at) : 0; n != 0) {
            out.append(text.substr(at, n));
            at += n;
            continue;
        }
        // Only one byte is consumed, so a refused sequence is tried again from its next byte: C2
        // 9B comes out as \xC2\x9B.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", c);
        out += escape;
        ++at;
    }
    return out;
}

}  // namespace pixsheet
