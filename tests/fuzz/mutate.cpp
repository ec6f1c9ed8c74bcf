/*
 * Makes each new fuzz input by copying a seed or an earlier mutant and changing it one to four
 * times. Both the choice of base and the changes draw from one random generator, so adding,
 * dropping or reordering a draw alters every input that follows for a given seed. Finished mutants
 * go into a small pool, which lets changes pile up over many calls.
 */
#include "mutate.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace fuzzing {

namespace {

constexpr std::size_t max_input = 1 << 17;

constexpr std::array<std::uint8_t, 14> interesting_bytes = {0, 1, 0x7F, 0x80, 0xFF, ' ', '\n', '\r', '\t',
                                                            '-', '+', '0', '9', 'a'};
// Stored low byte first by the 16-bit case: 272 is 0x0110 and goes in as 0x10, 0x01.
constexpr std::array<std::int16_t, 12> interesting_words = {0, 1, 2, -1, -2, 9, 10, 99, 100, 272, 32767, -32768};
// Numbers as the .map text writes them, and some it never does.
constexpr std::array<std::string_view, 14> interesting_numbers = {
    "-1", "0", "9", "99", "100", "-2", "-32768", "32767", "32768", "65536", "65593", "99999999999", "--1", "1e3"};

}  // namespace

Bytes Mutator::next() {
    // One time in four an earlier mutant is the base, once there is one. The seed list must not be
    // empty: below(0) gives 0, which would index past its end.
    Bytes b = !recent_.empty() && below(4) == 0 ? recent_[below(recent_.size())] : seeds_[below(seeds_.size())];
    const std::size_t changes = 1 + below(4);
    for (std::size_t i = 0; i < changes; ++i) mutate_once(b);
    // Cut only after all changes, so a mutant may pass the limit for a while, but neither the
    // result nor the pool does.
    if (b.size() > max_input) b.resize(max_input);
    // The pool fills to 16, then each new mutant replaces a random one.
    if (recent_.size() < 16)
        recent_.push_back(b);
    else
        recent_[below(recent_.size())] = b;
    return b;
}

void Mutator::mutate_once(Bytes& b) {
    // An insertion point from 0 to the size inclusive, so text can also go at the very end or into
    // an empty input.
    const auto at = [&] { return below(b.size() + 1); };
    switch (below(10)) {
        case 0:  // flip a bit
            if (!b.empty()) b[below(b.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 1:  // any byte
            if (!b.empty()) b[below(b.size())] = static_cast<std::uint8_t>(below(256));
            break;
        case 2:  // a byte that means something to the readers
            if (!b.empty()) b[below(b.size())] = interesting_bytes[below(interesting_bytes.size())];
            break;
        case 3: {  // a 16-bit field
            if (b.size() < 2) break;
            // Stops one short of the last byte, since the word also writes i + 1.
            const std::size_t i = below(b.size() - 1);
            const auto w = static_cast<std::uint16_t>(interesting_words[below(interesting_words.size())]);
            b[i] = static_cast<std::uint8_t>(w);
            b[i + 1] = static_cast<std::uint8_t>(w >> 8);
            break;
        }
        case 4: {  // a number's text in place of a few bytes
            const std::string_view n = interesting_numbers[below(interesting_numbers.size())];
            const std::size_t i = at();
            // Takes out 0 to 5 bytes, fewer near the end, so the number may also be purely
            // inserted.
            const std::size_t gone = std::min(b.size() - i, below(6));
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(i), b.begin() + static_cast<std::ptrdiff_t>(i + gone));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(i), n.begin(), n.end());
            break;
        }
        case 5: {  // cut the input short
            b.resize(below(b.size() + 1));
            break;
        }
        case 6: {  // take out a run
            const std::size_t i = at();
            const std::size_t gone = std::min(b.size() - i, 1 + below(64));
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(i), b.begin() + static_cast<std::ptrdiff_t>(i + gone));
            break;
        }
        case 7: {  // put in random bytes
            const std::size_t i = at();
            Bytes extra(1 + below(16));
            for (auto& e : extra) e = static_cast<std::uint8_t>(below(256));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(i), extra.begin(), extra.end());
            break;
        }
        case 8: {  // repeat a run
            if (b.empty()) break;
            const std::size_t i = below(b.size());
            const std::size_t n = std::min(b.size() - i, 1 + below(300));
            // A copy, because a vector cannot insert a range of its own elements.
            const Bytes run(b.begin() + static_cast<std::ptrdiff_t>(i), b.begin() + static_cast<std::ptrdiff_t>(i + n));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at()), run.begin(), run.end());
            break;
        }
        default: {  // splice in a run of another seed
            const Bytes& other = seeds_[below(seeds_.size())];
            if (other.empty()) break;
            const std::size_t i = below(other.size());
            const std::size_t n = std::min(other.size() - i, 1 + below(512));
            const std::size_t to = at();
            // Overwrites what is there and grows past the end: with 100 bytes, to = 90 and n = 30,
            // 10 go and 30 come, making 120.
            const std::size_t over = std::min(b.size() - to, n);
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(to), b.begin() + static_cast<std::ptrdiff_t>(to + over));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(to), other.begin() + static_cast<std::ptrdiff_t>(i),
                     other.begin() + static_cast<std::ptrdiff_t>(i + n));
            break;
        }
    }
}

}  // namespace fuzzing
