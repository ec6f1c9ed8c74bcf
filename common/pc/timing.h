#pragma once
// VGA mode 0x13 timing: a 25.175 MHz dot clock, 800 dots a line, 449 lines a frame (70.086 Hz).
// A frame starts with its vertical retrace pulse, two lines long.

#include <cstdint>

namespace pc {

inline constexpr std::uint64_t dots_per_line = 800;
inline constexpr std::uint64_t lines_per_frame = 449;
inline constexpr std::uint64_t dots_per_frame = dots_per_line * lines_per_frame;
inline constexpr std::uint64_t retrace_dots = 2 * dots_per_line;
// 25.175 MHz is 1007 dots every 40000 ns.
inline constexpr std::uint64_t dot_ns_num = 40000;
inline constexpr std::uint64_t dot_ns_den = 1007;

constexpr std::uint64_t dots_at(std::uint64_t t_ns) { return t_ns * dot_ns_den / dot_ns_num; }
// The first nanosecond at or after the given dot.
constexpr std::uint64_t ns_at_dot(std::uint64_t dot) {
    return (dot * dot_ns_num + dot_ns_den - 1) / dot_ns_den;
}
constexpr std::uint64_t frame_at(std::uint64_t t_ns) { return dots_at(t_ns) / dots_per_frame; }
constexpr std::uint64_t frame_start_ns(std::uint64_t frame) { return ns_at_dot(frame * dots_per_frame); }
constexpr bool in_retrace(std::uint64_t t_ns) { return dots_at(t_ns) % dots_per_frame < retrace_dots; }

inline constexpr double refresh_hz = 25'175'000.0 / dots_per_frame;

}  // namespace pc
