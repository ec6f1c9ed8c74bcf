#include "moving_picture/gif_delays.h"

#include <algorithm>

#include "moving_picture/formats.h"

namespace moving_picture {

std::optional<std::uint64_t> GifDelays::change(std::uint64_t t_ns) const {
    const std::uint64_t delay = rounded(t_ns, ns_per_cs) - written_cs_;
    if (delay < gif_shortest_delay_cs) return std::nullopt;
    return delay;
}

std::vector<std::uint64_t> GifDelays::end(std::uint64_t t_ns) const {
    // The last frame cannot give its time to a next one: it takes the delay that leaves the sum
    // nearest the end, at least the shortest, or it is left out when that is nearer.
    const std::uint64_t written_ns = written_cs_ * ns_per_cs;
    const std::uint64_t left_ns = t_ns > written_ns ? t_ns - written_ns : 0;
    const std::uint64_t shortest_ns = gif_shortest_delay_cs * ns_per_cs;
    const bool left_out = written_cs_ > 0 && left_ns < shortest_ns && left_ns < shortest_ns - left_ns;
    const std::uint64_t delay = std::max<std::uint64_t>(gif_shortest_delay_cs, rounded(left_ns, ns_per_cs));
    // A picture that never changed: one frame would be taken for a still picture, which viewers
    // show without its time. The same picture again carries the end.
    if (written_cs_ == 0 && delay >= 2 * gif_shortest_delay_cs) return {delay - gif_shortest_delay_cs, gif_shortest_delay_cs};
    if (left_out) return {};
    return {delay};
}

}  // namespace moving_picture
