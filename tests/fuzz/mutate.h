#pragma once
// Deterministic mutations of seed inputs, for replaying a fuzz target without libFuzzer: the same
// seed gives the same inputs on every machine, so a failure found here is found again.

#include <cstdint>
#include <random>
#include <vector>

namespace fuzzing {

using Bytes = std::vector<std::uint8_t>;

class Mutator {
public:
    explicit Mutator(std::uint32_t seed, std::vector<Bytes> seeds) : random_(seed), seeds_(std::move(seeds)) {}

    // A new input: a seed (or an earlier mutant) changed in one to four places.
    Bytes next();

private:
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    void mutate_once(Bytes& b);

    std::mt19937 random_;
    std::vector<Bytes> seeds_;
    std::vector<Bytes> recent_;  // a few mutants to build on
};

}  // namespace fuzzing
