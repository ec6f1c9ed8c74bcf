// Replays a fuzz target without libFuzzer: every file of the seed corpus, then a number of
// deterministic mutations of them. A crash, a sanitizer report or a failed property ends the
// run; the input that did it is written to replay-failure.bin first, ready for the real fuzzer.
//
//   fuzz_NAME_replay [-runs=N] [-seed=S] CORPUS_DIR_OR_FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "mutate.h"
#include "support/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::filesystem::path failure_path;

void run_one(const fuzzing::Bytes& input) {
    // Kept before the run: if the target crashes, this is the input that did it.
    std::ofstream(failure_path, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), input.size());
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 2000;
    std::uint32_t seed = 20240601;
    std::vector<fuzzing::Bytes> seeds;
    failure_path = std::filesystem::absolute("replay-failure.bin");
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("-runs=")) {
            runs = std::strtol(argv[i] + 6, nullptr, 10);
        } else if (arg.starts_with("-seed=")) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i] + 6, nullptr, 10));
        } else if (std::filesystem::is_directory(arg)) {
            // In name order, so that the mutations are the same wherever the corpus lies.
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) seeds.push_back(testing_support::read_file(file));
        } else if (std::filesystem::is_regular_file(arg)) {
            seeds.push_back(testing_support::read_file(arg));
        } else {
            std::fprintf(stderr, "%s: no such corpus\n", argv[i]);
            return 2;
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed inputs\n");
        return 2;
    }
    for (const auto& s : seeds) run_one(s);
    fuzzing::Mutator mutator(seed, seeds);
    for (long n = 0; n < runs; ++n) run_one(mutator.next());
    std::filesystem::remove(failure_path);
    std::printf("%zu seeds and %ld mutations, no failure\n", seeds.size(), runs);
    return 0;
}
